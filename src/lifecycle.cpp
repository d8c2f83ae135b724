#include "lifecycle.h"

#include "constants.h"
#include "drawing.h"
#include "platform.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// SDL turns SIGINT and SIGTERM into quit events by pushing them from inside
// its signal handler, which takes the event queue's lock. The button wait
// polls without pause, so the handler often lands while the same thread holds
// that lock and deadlocks. The program ignores quit events anyway, so it
// ignores these signals instead; SDL keeps a disposition it finds set. The
// dispositions the program was started with are handed on to the menu.
static struct sigaction inherited_interrupt;
static struct sigaction inherited_termination;

static void ignore_interrupt_signals()
{
    struct sigaction ignore;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ignore.sa_flags = 0;
    sigaction(SIGINT, &ignore, &inherited_interrupt);
    sigaction(SIGTERM, &ignore, &inherited_termination);
}

static void restore_interrupt_signals()
{
    sigaction(SIGINT, &inherited_interrupt, NULL);
    sigaction(SIGTERM, &inherited_termination, NULL);
}

void open_media()
{
    ignore_interrupt_signals();
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    screen_surface =
        SDL_SetVideoMode(screen_width, screen_height, screen_bits_per_pixel, screen_mode_flags);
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
    SDL_FreeSurface(screen_surface); // SDL keeps its display surface; this changes nothing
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
    chdir(platform_menu_directory);
    // Output to a pipe or file is block-buffered and would die with this image.
    fflush(stdout);
    restore_interrupt_signals();
    execl(platform_menu_program, platform_menu_program, static_cast<char *>(NULL));
}

void stop_program(const char *message, const char *reason)
{
    printf("%s (%s)\n", message, reason);
    return_to_menu();
    exit(EXIT_FAILURE);
}
