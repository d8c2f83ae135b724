// The drawing state and the five operations every screen is made of.
#ifndef ORBITRAK_DRAWING_H
#define ORBITRAK_DRAWING_H

#include <SDL.h>
#include <SDL_ttf.h>

// The program-wide drawing slots, empty until filled.
extern SDL_Surface *screen_surface;  // the display; set once by open_media
extern TTF_Font *current_font;       // what draw_text draws with
extern SDL_Surface *satellite_image; // the last loaded satellite picture

// Opens the font file at the given point size; closes the font it replaces.
void select_font(Uint8 size);

// Draws one line of anti-aliased text with its top-left corner at (x, y).
void draw_text(SDL_Surface *target, const char *text, Sint16 x, Sint16 y, Uint8 r, Uint8 g,
               Uint8 b);

// Copies the w x h region at (sx, sy) of image to (dx, dy) on target.
void draw_image_region(SDL_Surface *image, SDL_Surface *target, Sint16 sx, Sint16 sy, Sint16 dx,
                       Sint16 dy, Uint16 w, Uint16 h);

// Fills the whole display with the blue (0, 0, b).
void fill_screen(Uint8 b);

// Loads the satellite picture afresh and keys out its magenta; frees the one it replaces.
void load_satellite_image();

#endif
