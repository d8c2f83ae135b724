// The keyboard stands in for the GP2X's buttons (the key map is in
// keyboard/); Escape and F11 are the desktop's own keys.
#include "desktop.h"
#include "keyboard/key_buttons.h"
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

// While nothing happens the poll sleeps a little each time, so that a screen
// waiting for a key leaves the processor alone. The first empty poll after
// events does not sleep: it is the one that ends a button wait, which then
// answers its key at once. A quit event is the window's close button.
static bool queue_was_empty = false;

int platform_poll_event(SDL_Event *event)
{
    leave_on_pending_signal();
    press_buttons_for_keys(SDL_GetKeyState(NULL));
    take_desktop_keys();
    int taken = SDL_PollEvent(event);
    if (taken && event->type == SDL_QUIT) {
        leave_on_request();
    }
    if (!taken && queue_was_empty) {
        SDL_Delay(idle_poll_milliseconds);
    }
    queue_was_empty = !taken;
    return taken;
}
