// What the desktop platform's files share. The desktop stands in for the
// GP2X in a window of its own: keys, clicks and a gamepad for the buttons
// (input.cpp), the frames scaled into a window or fullscreen (window.cpp),
// the desktop's ways out (leaving.cpp) and the options that set the window up
// (command_line.cpp).
#ifndef ORBITRAK_DESKTOP_H
#define ORBITRAK_DESKTOP_H

#include "constants.h"

#include <SDL.h>

// The window. Its icon is read from the working folder, beside the program's
// other files; without it the window simply has none.
const char window_title[] = "Orbitrak";
const char window_icon_file[] = "orbitrak.png";
const int largest_scale = 8;                   // the most --scale takes
const int default_window_desktop_percent = 90; // of the desktop's width and height
const Colour border_colour = {0, 0, 0};        // around the picture in fullscreen

// Each frame is held for one refresh of a common 60 Hz display, counted from
// its flip, so that the show lasts about as long as on the device.
const long frame_hold_nanoseconds = 1000000000L / 60;

// A screen that waits for a button sleeps this long at each poll that finds the
// queue as empty as the one before.
const Uint32 idle_poll_milliseconds = 10;

// Set by platform_read_command_line before the window opens.
extern int scale_option; // 0: the largest that fits the desktop
extern bool fullscreen_option;

// Switches between the window and fullscreen, showing the current frame again
// at the new size. Called on the fullscreen key.
void toggle_fullscreen();

// Shows the frame on the window again, as it was presented. Called when the
// window system has lost what the window showed, as a window manager may
// while it changes the window's mode.
void show_frame_again();

// Takes the presses and the desktop's own keys from SDL's events from now
// on. Called by platform_open_display before the window opens.
void start_taking_input();

// Acts on what has come since the last look: a signal or the leave key
// leaves, the fullscreen key toggles fullscreen. Called between frames and at
// every poll.
void take_desktop_requests();

// Leaves by the signal that has come, if one has: releases the media, flushes
// standard output and ends the process by that signal. Returns when none has.
void leave_on_pending_signal();

#endif
