// How a waiting screen sleeps: on the X connection's descriptor and the
// signal pipe, so that it wakes for an event or a signal and for nothing else.
#include "desktop.h"
#include "stand_in/pacing.h"

#include <SDL.h>
#include <poll.h>

static int watched_descriptor = -1; // -1 where SDL tells none

void watch_window_system()
{
    watched_descriptor = window_system_descriptor();
}

// SDL has just read everything the X connection held, so anything new on it
// comes through the descriptor.
void wait_for_events()
{
    // In fullscreen the classic SDL 1.2 leaves and takes back the screen a
    // while after the focus moves, in whichever pump comes then.
    int timeout = watched_descriptor >= 0 && !in_fullscreen() ? -1 : unwatched_poll_milliseconds;
    if (SDL_NumJoysticks() > 0) {
        timeout = idle_poll_milliseconds;
    }
    struct pollfd watched[2];
    watched[0].fd = signal_descriptor();
    watched[1].fd = watched_descriptor;
    for (int i = 0; i < 2; ++i) {
        watched[i].events = POLLIN;
        watched[i].revents = 0;
    }
    if (poll(watched, 2, timeout) > 0 && (watched[1].revents & POLLIN) != 0) {
        // A held key's repeat comes as a release and a press; SDL tells it
        // from a real release only when the press is there to be read too.
        SDL_Delay(repeat_settle_milliseconds);
    }
}
