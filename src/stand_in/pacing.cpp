// What the stand-ins do with the events that come while a frame is shown.
#include "pacing.h"

#include "buttons.h"
#include "lifecycle.h"

bool take_events_of_the_frame_before(QueueTaker next_event)
{
    bool quit_taken = false;
    SDL_Event event;
    while (next_event(&event)) {
        if (take_input_event(event) == leave_key_down) {
            leave_on_request();
        }
        quit_taken = quit_taken || event.type == SDL_QUIT;
    }
    forget_button_changes();
    return quit_taken;
}
