// A press or release of one of joystick 0's buttons, as SDL's GP2X port
// reports the device's buttons: the event the tests, the test driver and the
// frame benchmark push. Header-only, so that the driver, built on its own
// for ARM too, takes it without a library.
#ifndef ORBITRAK_JOYSTICK_EVENTS_H
#define ORBITRAK_JOYSTICK_EVENTS_H

#include <SDL.h>
#include <cstring>

inline SDL_Event button_event(Uint8 button, bool pressed)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = pressed ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = button;
    event.jbutton.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

#endif
