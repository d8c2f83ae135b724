// The key map: which key of a keyboard stands for which of the GP2X's buttons.
#include "buttons.h"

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

struct KeyBinding {
    SDLKey key;
    Gp2xButton button;
};

// The keyboard stand-in for the device's buttons.
static const KeyBinding key_map[] = {
    {SDLK_UP, button_up},         // arrow up
    {SDLK_KP7, button_upleft},    // keypad 7
    {SDLK_LEFT, button_left},     // arrow left
    {SDLK_KP1, button_downleft},  // keypad 1
    {SDLK_DOWN, button_down},     // arrow down
    {SDLK_KP3, button_downright}, // keypad 3
    {SDLK_RIGHT, button_right},   // arrow right
    {SDLK_KP9, button_upright},   // keypad 9
    {SDLK_RETURN, button_start},  // Return
    {SDLK_RSHIFT, button_select}, // right Shift
    {SDLK_q, button_l},           // q
    {SDLK_w, button_r},           // w
    {SDLK_z, button_a},           // z
    {SDLK_x, button_b},           // x
    {SDLK_a, button_x},           // a
    {SDLK_s, button_y},           // s
    {SDLK_v, button_volup},       // v
    {SDLK_b, button_voldown},     // b
    {SDLK_SPACE, button_click},   // Space
};
static const int key_map_size = sizeof key_map / sizeof key_map[0];

// A key outside the map, a mouse click and a tap press START, the button that
// starts things on the device.
static const Gp2xButton any_other_input = button_start;

Uint8 button_for_key(SDLKey key)
{
    for (int i = 0; i < key_map_size; ++i) {
        if (key_map[i].key == key) {
            return static_cast<Uint8>(key_map[i].button);
        }
    }
    return any_other_input;
}

Uint8 button_for_click()
{
    return any_other_input;
}
