// The device seam: the few things that differ between the GP2X and the other
// places the program runs. CMake builds exactly one platform folder into the
// program: gp2x/ (the device), desktop/ (a window on a desktop) or web/ (a
// page in a browser); nothing else knows which one it got.
#ifndef ORBITRAK_PLATFORM_H
#define ORBITRAK_PLATFORM_H

#include <SDL.h>

// Readies the process before any library starts: the desktop mends closed
// standard descriptors, picks SDL's drivers, reads the command line and goes
// to the folder of the program's files. May end the program before anything
// is shown: an answer to a question such as --help, or a bad option. The
// device and the page take no arguments and need nothing readied. Called by
// main first.
void platform_prepare_process(int argc, char **argv);

// How the interrupt and termination signals are taken: ignored on the device,
// a way out on the desktop, none in a browser. Called by open_media before
// SDL starts; restored by return_to_menu, so that the menu gets the
// dispositions the program was started with.
void platform_set_signal_handling();
void platform_restore_signal_handling();

// Opens the display and hands back the 320x240, 32-bit surface the program
// draws on, or NULL with SDL's reason: the device's screen, a window scaled
// by a whole number, or the page's canvas. Called once by open_media.
SDL_Surface *platform_open_display();

// Takes the next event as SDL_PollEvent does; this is where the device's
// buttons come in, as buttons of joystick 0. On the device SDL's port reads
// them; on the desktop and the page keys, clicks, taps and a gamepad stand in
// for them (stand_in/). Called by wait_for_button.
int platform_poll_event(SDL_Event *event);

// Presents a finished screen: on the device at once, on the desktop and the
// page held for one refresh. Called once per frame by the screens.
void platform_present_frame(SDL_Surface *screen);

#endif
