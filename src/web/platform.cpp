// The web page: the program draws straight on the page's canvas, which the
// browser shows whenever the program yields; it yields after each frame and
// while it waits for a key. Keys stand in for the GP2X's buttons as on the
// desktop.
#include "platform.h"
#include "constants.h"
#include "keyboard/key_buttons.h"
#include "lifecycle.h"
#include "web.h"

#include <cstdlib>

// A page has no menu: the hand-back fails, the program ends, and the page
// says that the show has ended.
const char platform_menu_directory[] = "/usr/gp2x";
const char platform_menu_program[] = "/usr/gp2x/gp2xmenu";

// A page passes no arguments.
void platform_read_command_line(int, char **)
{
}

// A browser sends no signals.
void platform_set_signal_handling()
{
}

void platform_restore_signal_handling()
{
}

// The display is the page's canvas, set to the device's size; the page scales
// it up.
SDL_Surface *platform_open_display()
{
    return SDL_SetVideoMode(screen_width, screen_height, screen_bits_per_pixel, screen_mode_flags);
}

void leave_on_request()
{
    return_to_menu();
    exit(EXIT_SUCCESS);
}

// emscripten's SDL declares SDL_GetKeyboardState, not SDL_GetKeyState: the same
// table, indexed by its own SDLK_ values, which the shared key map is compiled with.
static const Uint8 *key_state()
{
    return SDL_GetKeyboardState(NULL);
}

// The key table changes only as events are taken from the queue (or pumped),
// one at a time here, so that a short tap shows as a press and a release.
int platform_poll_event(SDL_Event *event)
{
    if (key_state()[leave_key]) {
        leave_on_request();
    }
    press_buttons_for_keys(key_state());
    int taken = SDL_PollEvent(event);
    if (!taken) {
        emscripten_sleep(idle_poll_milliseconds);
    }
    return taken;
}

static int presented_frames = 0;
static double next_frame_due = 0; // when the next frame is due, in the page's milliseconds

// The frame is already on the page's canvas; the browser paints it while the
// program sleeps out the frame's hold. The holds are counted from one due time
// to the next, so that the browser's late wake-ups do not add up; a frame more
// than a hold late starts the count anew. Between frames the events stay in
// the queue for the next button wait; only the leave key is looked at.
void platform_present_frame(SDL_Surface *screen)
{
    SDL_Flip(screen);
    orbitrak_web_frame_presented(++presented_frames);
    double now = emscripten_get_now();
    if (now - next_frame_due > frame_hold_milliseconds) {
        next_frame_due = now;
    }
    next_frame_due += frame_hold_milliseconds;
    double hold = next_frame_due - now;
    emscripten_sleep(hold > 0 ? static_cast<unsigned int>(hold) : 0);
    SDL_PumpEvents();
    if (key_state()[leave_key]) {
        leave_on_request();
    }
}
