// The keyboard as the GP2X's buttons, for the platforms that have a keyboard.
#ifndef ORBITRAK_KEY_BUTTONS_H
#define ORBITRAK_KEY_BUTTONS_H

#include <SDL.h>

// Compares the keyboard's state (SDL's key state array) with the previous
// reading: every change of a mapped key becomes one press or release of the
// device's button on joystick 0, pushed onto SDL's queue. The key events
// themselves stay in the queue, where the button waits ignore them.
void press_buttons_for_keys(const Uint8 *keys);

#endif
