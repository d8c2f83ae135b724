// The keyboard stands in for the GP2X's buttons (the key map is in
// keyboard/); Escape and F11 are the desktop's own keys.
#include "desktop.h"
#include "key_buttons.h"
#include "platform.h"

static bool fullscreen_key_held = false;

void take_desktop_keys()
{
    const Uint8 *keys = SDL_GetKeyState(NULL);
    if (keys[leave_key]) {
        leave_on_request();
    }
    bool toggle = keys[fullscreen_key] && !fullscreen_key_held;
    fullscreen_key_held = keys[fullscreen_key] != 0;
    if (toggle) {
        toggle_fullscreen();
    }
}

// Sleeps a little whenever the queue is empty, so that a screen waiting for a
// key leaves the processor alone; a key still gets an answer within a few
// milliseconds. A quit event is the window's close button.
int platform_poll_event(SDL_Event *event)
{
    leave_on_pending_signal();
    press_buttons_for_keys(SDL_GetKeyState(NULL));
    take_desktop_keys();
    int taken = SDL_PollEvent(event);
    if (taken && event->type == SDL_QUIT) {
        leave_on_request();
    }
    if (!taken) {
        SDL_Delay(idle_poll_milliseconds);
    }
    return taken;
}
