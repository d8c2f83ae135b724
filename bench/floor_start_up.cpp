// The floor of the program's start-up (bench/floor.h).
#include "floor.h"

#include "constants.h"

#include <SDL_mixer.h>

#include <cstdio>

// SDL_Init comes before the video mode and TTF_Init before the first font. The caller owns the
// returned font and gets the display from SDL_GetVideoSurface, as it is not returned.
TTF_Font *floor_start_up()
{
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    SDL_Surface *screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_JoystickOpen(0);
    TTF_Init();
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 1024);
    TTF_Font *title = TTF_OpenFont(font_file, title_font_size);
    std::puts(console_line);

    const SDL_Color white = {255, 255, 255, 0};
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 255));
    SDL_Surface *line = TTF_RenderText_Blended(title, title_text, white);
    SDL_Rect at = {50, 0, 0, 0};
    SDL_BlitSurface(line, nullptr, screen, &at);
    SDL_FreeSurface(line);
    TTF_Font *small = TTF_OpenFont(font_file, small_font_size);
    TTF_CloseFont(title);
    line = TTF_RenderText_Blended(small, press_text, white);
    // Both coordinates are set again for the second line; a blit reads only x and y of this
    // rectangle and writes the clipped result back into it.
    at.x = 80;
    at.y = 30;
    SDL_BlitSurface(line, nullptr, screen, &at);
    SDL_FreeSurface(line);
    SDL_Flip(screen);
    return small;
}
