// What the program checks of the font and the picture before a library reads
// them: that each is a regular file it can open, a font whose tables all lie
// within the file, a picture of a size the show can use. A library would block
// for good on a FIFO, render nothing from a font cut short and spend seconds
// and gigabytes on a picture that declares a huge size.
#ifndef ORBITRAK_FILE_CHECKS_H
#define ORBITRAK_FILE_CHECKS_H

// Why the font file cannot be used, or NULL when the font library may read it.
const char *font_file_fault(const char *file);

// Why the picture file cannot be used, or NULL when the image library may read it.
const char *picture_file_fault(const char *file);

#endif
