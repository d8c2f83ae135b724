// The device seam: the few things that differ between the GP2X and a desktop.
// CMake builds exactly one of platform_gp2x.cpp and platform_desktop.cpp into
// the program; nothing else knows which one it got.
#ifndef ORBITRAK_PLATFORM_H
#define ORBITRAK_PLATFORM_H

#include <SDL.h>

// Takes the next event from the queue as SDL_PollEvent does; this is where
// the device's buttons come in, as buttons of joystick 0. Called by
// wait_for_button.
int platform_poll_event(SDL_Event *event);

// Presents a finished screen. Called once per frame by the screens.
void platform_present_frame(SDL_Surface *screen);

// The device's menu program, which the program hands back to at the end.
extern const char platform_menu_directory[];
extern const char platform_menu_program[];

#endif
