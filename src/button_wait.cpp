/*
 * Spins on platform_poll_event, which does any sleeping, until a press has been followed by an
 * empty poll.
 */
#include "button_wait.h"

#include "platform.h"

#include <SDL.h>

void wait_for_button()
{
    SDL_Event event;
    bool pressed = false;
    for (;;) {
        if (platform_poll_event(&event)) {
            if (event.type == SDL_JOYBUTTONDOWN) {
                pressed = true;
            }
        } else if (pressed) {
            return;
        }
    }
}
