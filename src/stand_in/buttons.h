// The GP2X's buttons for the platforms that stand in for the device (the
// desktop and the page): keys, mouse buttons and a gamepad's buttons, taken
// event by event, and what the device would see of them.
//
// The device reads its buttons only while a screen waits for one; every
// change since the previous reading becomes one press or release. Here every
// press taken during a wait counts, however short; what happens while the
// device is drawing is seen only as what is still held when the next wait
// reads the buttons: a tap made and released during the show is never seen,
// a key still held when the result screen waits is a press there.
#ifndef ORBITRAK_BUTTONS_H
#define ORBITRAK_BUTTONS_H

#include <SDL.h>

// The keys of the desktop and the page themselves, which press no button.
const SDLKey leave_key = SDLK_ESCAPE;
const SDLKey fullscreen_key = SDLK_F11;

// What an event is to a platform that stands in for the device.
enum InputMeaning {
    not_input,           // anything else: the platform's to act on or to ignore
    button_input,        // a key, mouse button or gamepad button went down or up
    leave_key_down,      // the leave key was pressed
    fullscreen_key_down, // the fullscreen key was pressed
    own_key_up           // the leave or the fullscreen key was released
};

// Takes one event as it comes: a change of a key, a mouse button or joystick
// 0's button changes what is held and waits for the device's next reading.
// Called with every event the platform takes from SDL.
InputMeaning take_input_event(const SDL_Event &event);

// Drops the changes taken while the device was not reading its buttons: only
// what is still held then will be seen. Called after each presented frame.
void forget_button_changes();

// The next press or release as the device reads it, as joystick 0's button
// event: the changes taken since the last reading, in order, then anything
// held or let go unseen meanwhile. False when there is none. Called by the
// platform's poll.
bool next_button_event(SDL_Event *event);

// The GP2X's 19 buttons, numbered as its SDL port reports them on joystick 0.
enum Gp2xButton {
    button_up = 0,
    button_upleft = 1,
    button_left = 2,
    button_downleft = 3,
    button_down = 4,
    button_downright = 5,
    button_right = 6,
    button_upright = 7,
    button_start = 8,
    button_select = 9,
    button_l = 10,
    button_r = 11,
    button_a = 12,
    button_b = 13,
    button_x = 14,
    button_y = 15,
    button_volup = 16,
    button_voldown = 17,
    button_click = 18
};
const int gp2x_button_count = 19;

// A key outside the map, a mouse click and a tap press START, the button that
// starts things on the device.
const Gp2xButton other_input_button = button_start;

// One row of the key map: a key, the button it stands for, and the key's name
// as a keyboard's cap and the program's documents write it.
struct KeyBinding {
    SDLKey key;
    Gp2xButton button;
    const char *name;
};

// The keyboard stand-in for the device's buttons, one row a key (key_map.cpp).
extern const KeyBinding key_map[];
extern const int key_map_size;

// The GP2X buttons that a key and a mouse click press.
Uint8 button_for_key(SDLKey key);
Uint8 button_for_click();

#endif
