/*
 * Loads the font and the satellite picture into program-wide slots, and draws text, picture
 * regions and a plain background with SDL. Both loaders check the file, open it through its
 * library and only then replace what the slot held; a failure goes to stop_program with the file's
 * name and the reason. Text needs an earlier select_font, and fill_screen needs screen_surface
 * set.
 */
#include "drawing.h"

#include "constants.h"
#include "file_checks.h"
#include "lifecycle.h"

#include <SDL_image.h>
#include <string>

SDL_Surface *screen_surface = NULL;
TTF_Font *current_font = NULL;
SDL_Surface *satellite_image = NULL;

void select_font(Uint8 size)
{
    const char *fault = font_file_fault(font_file);
    if (fault != NULL) {
        stop_program((std::string("Cannot open the font ") + font_file).c_str(), fault);
    }
    TTF_Font *font = TTF_OpenFont(font_file, size);
    if (font == NULL) {
        stop_program((std::string("Cannot open the font ") + font_file).c_str(), TTF_GetError());
    }
    fault = font_drawing_fault(font);
    // The reason stays readable after the font is closed, as font_drawing_fault returns text held
    // in static storage.
    if (fault != NULL) {
        TTF_CloseFont(font);
        stop_program((std::string("Cannot draw with the font ") + font_file).c_str(), fault);
    }
    // The old font goes only once the new one has passed both checks; the slot is empty on the
    // first call.
    if (current_font != NULL) {
        TTF_CloseFont(current_font);
    }
    current_font = font;
}

void draw_text(SDL_Surface *target, const char *text, Sint16 x, Sint16 y, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Color colour = {r, g, b, 0};
    SDL_Surface *line = TTF_RenderText_Blended(current_font, text, colour);
    // A damaged font file can open and still fail to give its glyphs.
    if (line == NULL) {
        stop_program((std::string("Cannot draw with the font ") + font_file).c_str(),
                     TTF_GetError());
    }
    // The blit takes its size from the source, so the zero width and height here don't clip the
    // text.
    SDL_Rect destination = {x, y, 0, 0};
    SDL_BlitSurface(line, NULL, target, &destination);
    SDL_FreeSurface(line);
}

// SDL 1.2's blit takes its source through a pointer to non-const.
// cppcheck-suppress constParameterPointer
void draw_image_region(SDL_Surface *image, SDL_Surface *target, Sint16 sx, Sint16 sy, Sint16 dx,
                       Sint16 dy, Uint16 w, Uint16 h)
{
    SDL_Rect source = {sx, sy, w, h};
    SDL_Rect destination = {dx, dy, w, h};
    SDL_BlitSurface(image, &source, target, &destination);
}

void fill_screen(Uint8 b)
{
    SDL_FillRect(screen_surface, NULL, SDL_MapRGB(screen_surface->format, 0, 0, b));
}

void load_satellite_image()
{
    const char *fault = picture_file_fault(satellite_file);
    if (fault != NULL) {
        stop_program((std::string("Cannot load the picture ") + satellite_file).c_str(), fault);
    }
    SDL_Surface *image = IMG_Load(satellite_file);
    if (image == NULL) {
        stop_program((std::string("Cannot load the picture ") + satellite_file).c_str(),
                     IMG_GetError());
    }
    // SDL_FreeSurface accepts NULL, so the first load needs no test.
    SDL_FreeSurface(satellite_image);
    satellite_image = image;
    // The key belongs to the surface, so each fresh load must set it again, mapped to that
    // picture's own pixel format.
    SDL_SetColorKey(satellite_image, SDL_SRCCOLORKEY,
                    SDL_MapRGB(satellite_image->format, satellite_key_colour.r,
                               satellite_key_colour.g, satellite_key_colour.b));
}
