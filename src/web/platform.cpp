// The web page: the program draws straight on the page's canvas, which the
// browser shows whenever the program yields; it yields after each frame and
// while it waits for a button. Keys, clicks and taps on the picture stand in
// for the GP2X's buttons as on the desktop (emscripten's SDL makes a tap a
// click), and so do a gamepad's buttons; F11 is the page's own. The keys are
// the canvas's (the page hands them over while it has the focus).
#include "platform.h"
#include "constants.h"
#include "lifecycle.h"
#include "stand_in/buttons.h"
#include "stand_in/pacing.h"
#include "web.h"

// A page passes no arguments; the files lie in the page's own file system.
void platform_prepare_process(int, char **)
{
}

// A browser sends no signals.
void platform_set_signal_handling()
{
}

void platform_restore_signal_handling()
{
}

// The display is the page's canvas, set to the device's size; the page scales
// it up.
SDL_Surface *platform_open_display()
{
    return SDL_SetVideoMode(screen_width, screen_height, screen_bits_per_pixel, screen_mode_flags);
}

// Takes one event off the queue for the stand-in buttons; the leave key
// leaves. False when the event is none of theirs.
static bool take_input(const SDL_Event &event)
{
    InputMeaning meaning = take_input_event(event);
    if (meaning == leave_key_down) {
        leave_on_request();
    }
    return meaning != not_input;
}

// A browser shows a gamepad to the page only once one of its buttons has
// been pressed, long after the program opened joystick 0 (or found none).
// Joystick 0 is opened as soon as it is there; the buttons that showed it
// are already down, and are taken as pressed. Its buttons are the GP2X's of
// the same numbers, as a pad's on the desktop.
static void open_gamepad_once_shown()
{
    if (SDL_JoystickOpened(0)) {
        return;
    }
    SDL_Joystick *pad = SDL_JoystickOpen(0);
    if (pad == NULL) {
        return;
    }
    for (int button = 0; button < SDL_JoystickNumButtons(pad); ++button) {
        if (SDL_JoystickGetButton(pad, button)) {
            SDL_Event press;
            press.type = SDL_JOYBUTTONDOWN;
            press.jbutton.which = 0;
            press.jbutton.button = static_cast<Uint8>(button);
            press.jbutton.state = SDL_PRESSED;
            take_input(press);
        }
    }
}

// Events come off the queue one at a time, so that a press and its release
// taken in one poll are both seen. The queue (emscripten's) has no limit.
int platform_poll_event(SDL_Event *event)
{
    open_gamepad_once_shown();
    for (;;) {
        if (next_button_event(event)) {
            return 1;
        }
        if (!SDL_PollEvent(event)) {
            emscripten_sleep(idle_poll_milliseconds);
            return 0;
        }
        if (!take_input(*event)) {
            return 1; // the wait ignores it
        }
    }
}

static int presented_frames = 0;
static double next_frame_due = 0; // when the next frame is due, in the page's milliseconds

// The frame is already on the page's canvas; the browser paints it while the
// program sleeps out the frame's hold. The holds are counted from one due time
// to the next, so that the browser's late wake-ups do not add up; a frame more
// than a hold late starts the count anew. What came while the frame before
// was shown is taken off the queue first (emscripten's SDL takes its queue
// only by a poll); what comes while this frame is held is left to a wait that
// follows it (the title's, the result's).
void platform_present_frame(SDL_Surface *screen)
{
    open_gamepad_once_shown();
    take_events_of_the_frame_before(SDL_PollEvent); // a quit here is the page's unload
    SDL_Flip(screen);
    orbitrak_web_frame_presented(++presented_frames);
    double now = emscripten_get_now();
    if (now - next_frame_due > frame_hold_milliseconds) {
        next_frame_due = now;
    }
    next_frame_due += frame_hold_milliseconds;
    double hold = next_frame_due - now;
    emscripten_sleep(hold > 0 ? static_cast<unsigned int>(hold) : 0);
}
