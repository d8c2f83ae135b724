// The floor of the program's frames (bench/floor.h).
#include "floor.h"

#include "constants.h"
#include "search_show.h"

#include <SDL_image.h>

namespace {

const SDL_Color white = {text_colour.r, text_colour.g, text_colour.b, 0};

// State shared by the frame functions. `picture` keeps the last decoded image until the next frame
// replaces it, and `font` is closed and reopened by floor_result_screen, so it must be a font this
// code may close.
struct Floor {
    SDL_Surface *screen = nullptr;
    TTF_Font *font = nullptr;
    SDL_Surface *picture = nullptr;
};

Floor floor_state;

void floor_text(TTF_Font *font, const char *text, Sint16 x, Sint16 y)
{
    SDL_Surface *line = TTF_RenderText_Blended(font, text, white);
    SDL_Rect at = {x, y, 0, 0};
    SDL_BlitSurface(line, nullptr, floor_state.screen, &at);
    SDL_FreeSurface(line);
}

// Decodes the picture anew on each call, so the decoding counts in the cost of every locating and
// found frame.
void floor_show_frame(const char *status, Position satellite)
{
    SDL_Surface *screen = floor_state.screen;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, search_background_blue));
    floor_text(floor_state.font, status, status_text_position.x, status_text_position.y);
    SDL_Surface *picture = IMG_Load(satellite_file);
    // Frees the previous frame's picture; on the first frame this is null, which SDL_FreeSurface
    // ignores.
    SDL_FreeSurface(floor_state.picture);
    floor_state.picture = picture;
    // The colour key belongs to the surface, so each newly loaded picture needs it set before the
    // blit.
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY,
                    SDL_MapRGB(picture->format, satellite_key_colour.r, satellite_key_colour.g,
                               satellite_key_colour.b));
    SDL_Rect from = {0, 0, satellite_width, satellite_height};
    SDL_Rect to = {satellite.x, satellite.y, satellite_width, satellite_height};
    SDL_BlitSurface(picture, &from, screen, &to);
    SDL_Flip(screen);
}

} // namespace

void floor_use(SDL_Surface *screen, TTF_Font *font)
{
    floor_state.screen = screen;
    floor_state.font = font;
}

void floor_locating_frame(int frame)
{
    // The frame number is the x position: frame 5 draws at x = 5, one pixel further right than
    // frame 4.
    Position satellite = {static_cast<Sint16>(frame), locating_satellite_y(frame)};
    floor_show_frame(locating_text, satellite);
}

void floor_found_frame()
{
    floor_show_frame(found_text, found_satellite_position);
}

void floor_result_screen()
{
    SDL_Surface *screen = floor_state.screen;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, result_background_blue));
    TTF_Font *mark = TTF_OpenFont(font_file, mark_font_size);
    // This closes the font given to floor_use, so the caller's pointer to it is dead afterwards.
    // The reopened one below lets further frames follow.
    TTF_CloseFont(floor_state.font);
    floor_text(mark, mark_text, mark_text_position.x, mark_text_position.y);
    floor_state.font = TTF_OpenFont(font_file, small_font_size);
    TTF_CloseFont(mark);
    floor_text(floor_state.font, result_text, result_text_position.x, result_text_position.y);
    SDL_Flip(screen);
}
