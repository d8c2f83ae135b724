// The program's only input.
#ifndef ORBITRAK_BUTTON_WAIT_H
#define ORBITRAK_BUTTON_WAIT_H

// Returns once a joystick button press has been taken from the event queue
// and the queue has then run empty. Every other event is consumed and ignored.
void wait_for_button();

#endif
