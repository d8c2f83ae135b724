// How the platforms that stand in for the device (the desktop and the page)
// pace the program as the device would: each frame held for one refresh, a
// waiting screen that looks for presses often enough, and what happens to
// the presses made while a frame was shown.
#ifndef ORBITRAK_PACING_H
#define ORBITRAK_PACING_H

#include <SDL.h>

// Each frame is held for one refresh of a common 60 Hz display, so that the
// show lasts about as long as on the device.
const double frame_hold_milliseconds = 1000.0 / 60;

// A waiting screen that has nothing to sleep on until a press comes looks
// this often: a gamepad's buttons are read only when it looks, and a browser
// takes its turn only then.
const int idle_poll_milliseconds = 10;

// Takes the next event off SDL's queue as SDL_PollEvent does; 0 when it is
// empty. Each platform's own: the queue is not always taken by a poll.
typedef int (*QueueTaker)(SDL_Event *event);

// Empties SDL's queue with next_event before a frame is presented. While the
// show's frames are shown the device does not read its buttons: the presses
// taken here and before count only if they are still held when a wait reads
// the buttons. The leave key leaves. True when the queue held a quit event,
// whose meaning is the platform's. Called by the platform's present.
bool take_events_of_the_frame_before(QueueTaker next_event);

#endif
