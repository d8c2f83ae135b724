// The key map: which key of a keyboard stands for which of the GP2X's buttons.
#include "key_buttons.h"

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

// Whether each key of the map was down at the previous reading. Like the device's
// own reading of its button register, the first reading is compared against
// every key released.
static bool key_held[key_map_size];

static void push_button_event(Gp2xButton button, bool down)
{
    SDL_Event event;
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&event);
}

void press_buttons_for_keys(const Uint8 *keys)
{
    for (int i = 0; i < key_map_size; ++i) {
        bool down = keys[key_map[i].key] != 0;
        if (down != key_held[i]) {
            key_held[i] = down;
            push_button_event(key_map[i].button, down);
        }
    }
}
