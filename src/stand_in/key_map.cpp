// The key map: which key of a keyboard stands for which of the GP2X's buttons.
#include "buttons.h"

// The keyboard stand-in for the device's buttons.
const KeyBinding key_map[] = {
    {SDLK_UP, button_up, "arrow up"},
    {SDLK_KP7, button_upleft, "keypad 7"},
    {SDLK_LEFT, button_left, "arrow left"},
    {SDLK_KP1, button_downleft, "keypad 1"},
    {SDLK_DOWN, button_down, "arrow down"},
    {SDLK_KP3, button_downright, "keypad 3"},
    {SDLK_RIGHT, button_right, "arrow right"},
    {SDLK_KP9, button_upright, "keypad 9"},
    {SDLK_RETURN, button_start, "Return"},
    {SDLK_RSHIFT, button_select, "right Shift"},
    {SDLK_q, button_l, "q"},
    {SDLK_w, button_r, "w"},
    {SDLK_z, button_a, "z"},
    {SDLK_x, button_b, "x"},
    {SDLK_a, button_x, "a"},
    {SDLK_s, button_y, "s"},
    {SDLK_v, button_volup, "v"},
    {SDLK_b, button_voldown, "b"},
    {SDLK_SPACE, button_click, "Space"},
};
// Counted from the rows, so it follows the table; the extern declarations in buttons.h are what
// make both constants visible to other files.
const int key_map_size = sizeof key_map / sizeof key_map[0];

// The first row with the key wins: SDLK_z gives button_a, 12. A key without a row gives START, 8,
// so no result means "no button"; take_input_event therefore sorts out the leave and fullscreen
// keys before it asks.
Uint8 button_for_key(SDLKey key)
{
    for (int i = 0; i < key_map_size; ++i) {
        if (key_map[i].key == key) {
            return static_cast<Uint8>(key_map[i].button);
        }
    }
    return other_input_button;
}

Uint8 button_for_click()
{
    return other_input_button;
}
