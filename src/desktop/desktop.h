// What the desktop platform's files share. The desktop stands in for the
// GP2X in a window of its own: keys, clicks and a gamepad for the buttons
// (input.cpp), the frames scaled into a window or fullscreen (window.cpp, and
// on sdl12-compat by SDL 2's renderer: sdl2_renderer.cpp), the desktop's
// ways out (leaving.cpp) and the options that set the window up
// (command_line.cpp).
#ifndef ORBITRAK_DESKTOP_H
#define ORBITRAK_DESKTOP_H

#include "constants.h"

#include <SDL.h>
#include <cstring>
#include <dlfcn.h>

// The window. Its icon is read from the working folder, beside the program's
// other files; without it the window simply has none.
const char window_title[] = "Orbitrak";
const char window_icon_file[] = "orbitrak.png";
const int largest_scale = 8;                   // the most --scale takes
const int default_window_desktop_percent = 90; // of the desktop's width and height
const Colour border_colour = {0, 0, 0};        // around the picture in fullscreen

// What SDL 2 under sdl12-compat is told to scale the frame and to pick its
// screen (window.cpp): the renderer's scale quality (nearest: every pixel a
// sharp block), the renderer, whether the window's pixels go through OpenGL,
// and whether the X screens are read through XRandR; and the windowed scale
// sdl12-compat makes a mode's window at.
const char sdl2_scale_quality_hint[] = "SDL_RENDER_SCALE_QUALITY";
const char sharp_scale_quality[] = "nearest";
const char sdl2_render_driver_hint[] = "SDL_RENDER_DRIVER";
const char sdl2_render_driver[] = "software";
const char sdl2_framebuffer_acceleration_hint[] = "SDL_FRAMEBUFFER_ACCELERATION";
const char sdl2_xrandr_hint[] = "SDL_VIDEO_X11_XRANDR";
const char sdl12_compat_window_scale_variable[] = "SDL12COMPAT_WINDOW_SCALING";

// An 8-bit screen shows the program's own palette (window.cpp): its blues,
// white text's edges in this many shades over each, and a colour cube of this
// many levels a channel for the picture. Where SDL cannot draw on such a
// screen at all, the line names it.
const int palette_text_shades = 16;
const int palette_cube_levels = 6;
const char few_colours_line[] = "Cannot show the window on the 256-colour screen of the X display";

// The display SDL is held to unless the user names another driver in
// SDL_VIDEODRIVER, and the line that says it cannot be opened.
const char display_driver[] = "x11";
const char no_display_line[] = "Cannot open the X display";
const char lost_display_line[] = "Lost the X display"; // its connection broke while the program ran
const char display_variable[] = "DISPLAY";
// SDL 2's displays that show nothing, which it may fall back to when left to
// pick one: the program then stops with no_display_line.
const char *const invisible_drivers[] = {"offscreen", "dummy"};

// The audio SDL opens unless the user names another driver in
// SDL_AUDIODRIVER: SDL's silent one, which holds no sound device.
const char silent_audio_driver[] = "dummy";

// A screen that waits for a button sleeps until the window system or a signal
// wakes it. Where SDL gives no descriptor to sleep on (a display other than
// X11), and in fullscreen, it looks this often; while a gamepad is open, as
// often as the stand-ins' idle poll (stand_in/pacing.h).
const int unwatched_poll_milliseconds = 100;
const Uint32 repeat_settle_milliseconds = 2; // after the window system wakes it

// After a signal, the orderly release has this long to end the program; then,
// or at a second signal, the signal ends it without.
const long leaving_deadline_microseconds = 900000L;

// Set by platform_prepare_process before the window opens.
extern int scale_option; // 0: the largest that fits the desktop
extern bool fullscreen_option;

// Readies what SDL reads about the window as its video starts: the X screen
// that DISPLAY names. Called by ready_process.
void ready_window();

// True where the SDL 1.2 is sdl12-compat and no X display is named: its SDL 2
// then picks the display (Wayland, a handheld's KMS) itself. Called by
// ready_process before SDL starts.
bool display_left_to_sdl2();

// True where SDL 2's renderer is there to scale the frame (sdl12-compat with
// its SDL 2 loaded), having found the calls for it. Built from
// sdl2_renderer.cpp. Called as the display opens and by ready_window.
bool sdl2_renderer_found();

// Sets a video mode whose frame SDL 2's renderer shows at scale, sharp, in
// a window (or in fullscreen, at the screen's size). Called by the window's
// mode where sdl2_renderer_found.
SDL_Surface *set_mode_scaled_by_sdl2(int width, int height, int bits, Uint32 flags, int scale);

// Holds SDL 2's renderer to whole scales, so that a fullscreen frame is never
// stretched by a fraction. Called after each mode where sdl2_renderer_found.
void keep_renderer_scale_whole();

// Takes a function from a loaded library by name; NULL where it has none.
// C++98 has no conversion from dlsym's object pointer to a function pointer:
// the function's address is copied into one, as bytes.
template <typename Function> void look_up(void *library, const char *name, Function *found)
{
    const void *symbol = dlsym(library, name);
    std::memcpy(static_cast<void *>(found), static_cast<const void *>(&symbol), sizeof *found);
}

// Switches between the window and fullscreen, showing the current frame again
// at the new size. Called on the fullscreen key.
void toggle_fullscreen();

// True while the program shows in fullscreen.
bool in_fullscreen();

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

// The read end of the pipe a leaving signal writes to; -1 where there is none.
int signal_descriptor();

// Learns what to sleep on while a screen waits: the window system's
// connection, where SDL tells it. Called once the window is open.
void watch_window_system();

// The descriptor of SDL's connection to the window system, or -1 where SDL
// tells none. Built from window_system_x11.cpp where SDL has its X11 driver,
// else from window_system_none.cpp. Called by watch_window_system.
int window_system_descriptor();

// From now on, a connection to the window system that breaks (the display
// ends, or stops taking the program's requests) ends the program at once with
// one line naming the display and the reason. Built with
// window_system_descriptor. Called once the window is open.
void leave_when_the_display_is_lost();

// Sleeps until the window system has something, a signal has come, or the
// poll interval has passed. Called by a poll that finds nothing twice in a row.
void wait_for_events();

// Reads the options into scale_option and fullscreen_option; an answer to
// --help or --version, or a bad option, ends the program there
// (command_line.cpp). Called by platform_prepare_process (start_up.cpp).
void read_command_line(int argc, char **argv);

// Leaves by the signal that has come, if one has: releases the media, flushes
// standard output and ends the process by that signal. Returns when none has.
void leave_on_pending_signal();

#endif
