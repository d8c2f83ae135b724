// The desktop's input: keys, mouse clicks and a gamepad stand in for the
// GP2X's buttons (stand_in/), taken as SDL makes their events; Escape and F11
// are the desktop's own keys.
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"
#include "stand_in/buttons.h"

// Set by the event filter, acted on by the poll and between frames: leaving
// and changing the video mode cannot happen while SDL is making events.
static bool leave_requested = false;
static int fullscreen_toggles_requested = 0;

// Every event passes here before it reaches SDL's queue. Presses and the
// desktop's own keys are taken at once and kept out of the queue, so that
// however many come, the queue's 128 places stay free for the close button.
static int SDLCALL take_event_as_it_comes(const SDL_Event *event)
{
    switch (take_input_event(*event)) {
    case not_input:
        return 1;
    case leave_key_down:
        leave_requested = true;
        break;
    case fullscreen_key_down:
        ++fullscreen_toggles_requested;
        break;
    case button_input:
    case own_key_up:
        break;
    }
    return 0;
}

void start_taking_input()
{
    // Nothing in the program looks at the mouse's motion or at a gamepad's
    // sticks; ignored, they cannot fill the queue.
    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_JOYAXISMOTION, SDL_IGNORE);
    SDL_EventState(SDL_JOYBALLMOTION, SDL_IGNORE);
    SDL_EventState(SDL_JOYHATMOTION, SDL_IGNORE);
    SDL_SetEventFilter(take_event_as_it_comes);
}

void take_desktop_requests()
{
    leave_on_pending_signal();
    if (leave_requested) {
        leave_on_request();
    }
    for (; fullscreen_toggles_requested > 0; --fullscreen_toggles_requested) {
        toggle_fullscreen();
    }
}

// While nothing happens the poll sleeps until something comes, so that a
// screen waiting for a button leaves the processor alone. The first empty poll after
// events does not sleep: it is the one that ends a button wait, which then
// answers its press at once. Nor does a poll that has changed the video mode.
// A quit event is the window's close button; an
// expose event asks for the window's picture again.
static bool nothing_was_taken = false;

int platform_poll_event(SDL_Event *event)
{
    int taken = SDL_PollEvent(event); // SDL's pump hands the presses to the filter above
    // Setting a video mode reads the window system's events ahead into SDL's
    // hands, where the wait would not see them: the next poll takes them first.
    const bool mode_changes = fullscreen_toggles_requested > 0;
    take_desktop_requests();
    if (taken && event->type == SDL_QUIT) {
        leave_on_request();
    }
    if (taken && event->type == SDL_VIDEOEXPOSE) {
        show_frame_again();
    }
    if (!taken) {
        taken = next_button_event(event);
    }
    if (!taken && nothing_was_taken && !mode_changes) {
        wait_for_events();
    }
    nothing_was_taken = !taken;
    return taken;
}
