// What the program checks of the font and the picture before a library reads
// them: that each is a regular file it can open, a font whose tables all lie
// within the file and whose glyphs can draw the program's lines, a picture
// that is a whole PNG of a size the show can use. A library would block for
// good on a FIFO, render nothing from a font cut short, write outside the
// line it renders with a font whose glyphs lie far left, hang or crash on a
// GIF, and spend seconds and gigabytes on a picture that declares a huge size.
#ifndef ORBITRAK_FILE_CHECKS_H
#define ORBITRAK_FILE_CHECKS_H

#include <SDL_ttf.h>

// Why the font file cannot be used, or NULL when the font library may read it.
const char *font_file_fault(const char *file);

// Why the opened font cannot draw the program's lines, or NULL when it can:
// checked from its glyphs' metrics, before anything is rendered with it.
const char *font_drawing_fault(TTF_Font *font);

// Why the picture file cannot be used, or NULL when the image library may read it.
const char *picture_file_fault(const char *file);

#endif
