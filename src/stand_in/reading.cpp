// What the device sees of the keys, clicks and gamepad buttons: each thing
// that can be held down is a source of presses of one GP2X button.
#include "buttons.h"

enum SourceKind { key_source, mouse_source, joystick_source };

struct Source {
    SourceKind kind;
    int code; // the key, or the mouse's or the joystick's button
    bool in_use;
    Uint8 button; // the GP2X button it presses
    bool held;    // down now
    bool seen;    // down as the device last read it
};

struct Change {
    int source;
    bool down;
};

// More keys than a hand holds at once; more changes than a wait takes before
// it ends. A change that finds no room is still read as what is held.
static const int max_sources = 32;
static const int max_changes = 64;

static Source sources[max_sources];
static Change changes[max_changes]; // taken since the last reading, oldest first
static int first_change = 0;
static int change_count = 0;

static bool change_pending_for(int source)
{
    for (int i = 0; i < change_count; ++i) {
        if (changes[(first_change + i) % max_changes].source == source) {
            return true;
        }
    }
    return false;
}

// The source of that kind and code; a press also finds room for a new one.
// -1 for the release of something never seen pressed, or when there is no room.
static int find_source(SourceKind kind, int code, bool down)
{
    int free_source = -1;
    for (int i = 0; i < max_sources; ++i) {
        const Source &source = sources[i];
        if (source.in_use && source.kind == kind && source.code == code) {
            return i;
        }
        bool unused = !source.in_use || (!source.held && !source.seen && !change_pending_for(i));
        if (unused && free_source < 0) {
            free_source = i;
        }
    }
    if (!down) {
        return -1;
    }
    return free_source;
}

static void take_change(SourceKind kind, int code, Uint8 button, bool down)
{
    int found = find_source(kind, code, down);
    if (found < 0) {
        return;
    }
    Source &source = sources[found];
    bool known = source.in_use && source.kind == kind && source.code == code;
    if (known && source.held == down) {
        return; // a key's repeat: no change
    }
    if (!known) {
        source.in_use = true;
        source.kind = kind;
        source.code = code;
        source.button = button;
        source.seen = false;
    }
    source.held = down;
    if (change_count < max_changes) {
        Change &change = changes[(first_change + change_count) % max_changes];
        change.source = found;
        change.down = down;
        ++change_count;
    }
}

// The mouse wheel turns as buttons 4 and 5, which press nothing.
static bool is_click_button(Uint8 button)
{
    return button >= SDL_BUTTON_LEFT && button <= SDL_BUTTON_RIGHT;
}

InputMeaning take_input_event(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = event.type == SDL_KEYDOWN;
        SDLKey key = event.key.keysym.sym;
        if (key == leave_key) {
            return down ? leave_key_down : own_key_up;
        }
        if (key == fullscreen_key) {
            return down ? fullscreen_key_down : own_key_up;
        }
        take_change(key_source, key, button_for_key(key), down);
        return button_input;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (!is_click_button(event.button.button)) {
            return not_input;
        }
        take_change(mouse_source, event.button.button, button_for_click(),
                    event.type == SDL_MOUSEBUTTONDOWN);
        return button_input;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        take_change(joystick_source, event.jbutton.button, event.jbutton.button,
                    event.type == SDL_JOYBUTTONDOWN);
        return button_input;
    default:
        return not_input;
    }
}

void forget_button_changes()
{
    change_count = 0;
}

// A source whose state the device has not read yet, or -1.
static int unseen_source()
{
    for (int i = 0; i < max_sources; ++i) {
        if (sources[i].in_use && sources[i].held != sources[i].seen) {
            return i;
        }
    }
    return -1;
}

bool next_button_event(SDL_Event *event)
{
    int found;
    bool down;
    if (change_count > 0) {
        found = changes[first_change].source;
        down = changes[first_change].down;
        first_change = (first_change + 1) % max_changes;
        --change_count;
    } else {
        found = unseen_source();
        if (found < 0) {
            return false;
        }
        down = sources[found].held;
    }
    sources[found].seen = down;
    event->type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event->jbutton.which = 0;
    event->jbutton.button = sources[found].button;
    event->jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return true;
}
