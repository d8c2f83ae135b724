#include "lifecycle.h"

#include "constants.h"
#include "drawing.h"
#include "platform.h"
#include "printable.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void open_media()
{
    platform_set_signal_handling();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    screen_surface = platform_open_display();
    SDL_ShowCursor(SDL_DISABLE);
    if (screen_surface == NULL) {
        stop_program(display_failure_line, SDL_GetError());
    }
    SDL_JoystickOpen(0); // opened only so that its button events are delivered
    TTF_Init();
    Mix_OpenAudio(audio_frequency, audio_format, audio_channels, audio_chunk_size);
    select_font(title_font_size);
    puts(console_line);
}

void show_title_screen()
{
    fill_screen(title_background_blue);
    draw_text(screen_surface, title_text, title_text_position.x, title_text_position.y,
              text_colour.r, text_colour.g, text_colour.b);
    select_font(small_font_size);
    draw_text(screen_surface, press_text, press_text_position.x, press_text_position.y,
              text_colour.r, text_colour.g, text_colour.b);
    platform_present_frame(screen_surface);
}

void release_media()
{
    SDL_FreeSurface(screen_surface); // SDL keeps a display surface of its own; this frees only
                                     // a platform's own drawing surface
    screen_surface = NULL;
    SDL_FreeSurface(satellite_image);
    satellite_image = NULL;
    Mix_CloseAudio();
    if (current_font != NULL) {
        TTF_CloseFont(current_font);
        current_font = NULL;
    }
    TTF_Quit();
}

void return_to_menu()
{
    release_media();
    if (chdir(menu_directory) != 0) {
        // Without its folder there is no menu either: the execl below fails.
    }
    // Output to a pipe or file is block-buffered and would die with this image.
    fflush(stdout);
    platform_restore_signal_handling();
    execl(menu_program, menu_program, static_cast<char *>(NULL));
}

void leave_on_request()
{
    return_to_menu();
    exit(EXIT_SUCCESS);
}

void stop_program(const char *message, const char *reason)
{
    printf("%s (%s)\n", printable(message).c_str(), printable(reason).c_str());
    return_to_menu();
    exit(EXIT_FAILURE);
}
