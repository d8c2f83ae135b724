// The stand-in for the GP2X's buttons on the desktop and the page: keys,
// clicks and a gamepad's buttons, taken event by event as SDL makes them, and
// the presses and releases the device would read of them. Each case runs in a
// process of its own (CTest), so each starts with nothing held.
#include "joystick_events.h"
#include "stand_in/buttons.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

SDL_Event key_event(SDLKey key, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event mouse_event(Uint8 button, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

// A read button event, as "+8" for button 8 pressed and "-8" for its release.
std::string described(const SDL_Event &event)
{
    EXPECT_EQ(event.jbutton.which, 0);
    bool down = event.type == SDL_JOYBUTTONDOWN;
    EXPECT_TRUE(down || event.type == SDL_JOYBUTTONUP);
    EXPECT_EQ(event.jbutton.state, down ? SDL_PRESSED : SDL_RELEASED);
    return (down ? "+" : "-") + std::to_string(event.jbutton.button);
}

std::string pressed(int button)
{
    return "+" + std::to_string(button);
}

std::string released(int button)
{
    return "-" + std::to_string(button);
}

// The readings of START, and of A, which the key z presses.
const std::string start_down = pressed(button_start), start_up = released(button_start);
const std::string a_down = pressed(button_a), a_up = released(button_a);

// Everything a wait reads now, in order.
std::vector<std::string> read_buttons()
{
    std::vector<std::string> read;
    SDL_Event event;
    while (next_button_event(&event))
        read.push_back(described(event));
    return read;
}

void take(const SDL_Event &event)
{
    EXPECT_EQ(take_input_event(event), button_input);
}

using Reads = std::vector<std::string>;

} // namespace

struct KeyCase {
    const char *name;
    SDLKey key;
    int button;
};

void PrintTo(const KeyCase &key, std::ostream *out)
{
    *out << key.name;
}

class KeyButtons : public testing::TestWithParam<KeyCase> {};

// Each key presses one button, and its release lets go of it: the mapped keys
// their GP2X buttons, written as the numbers the device reports (the one place
// they are), every other key START.
TEST_P(KeyButtons, PressAndReleaseTheirButton)
{
    const KeyCase key = GetParam();
    take(key_event(key.key, true));
    take(key_event(key.key, false));
    EXPECT_EQ(read_buttons(), (Reads{pressed(key.button), released(key.button)}));
}

INSTANTIATE_TEST_SUITE_P(
    Mapped, KeyButtons,
    testing::Values(KeyCase{"Up", SDLK_UP, 0}, KeyCase{"Keypad7", SDLK_KP7, 1},
                    KeyCase{"Left", SDLK_LEFT, 2}, KeyCase{"Keypad1", SDLK_KP1, 3},
                    KeyCase{"Down", SDLK_DOWN, 4}, KeyCase{"Keypad3", SDLK_KP3, 5},
                    KeyCase{"Right", SDLK_RIGHT, 6}, KeyCase{"Keypad9", SDLK_KP9, 7},
                    KeyCase{"Return", SDLK_RETURN, 8}, KeyCase{"RightShift", SDLK_RSHIFT, 9},
                    KeyCase{"Q", SDLK_q, 10}, KeyCase{"W", SDLK_w, 11}, KeyCase{"Z", SDLK_z, 12},
                    KeyCase{"X", SDLK_x, 13}, KeyCase{"A", SDLK_a, 14}, KeyCase{"S", SDLK_s, 15},
                    KeyCase{"V", SDLK_v, 16}, KeyCase{"B", SDLK_b, 17},
                    KeyCase{"Space", SDLK_SPACE, 18}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Unmapped, KeyButtons,
                         testing::Values(KeyCase{"K", SDLK_k, button_start},
                                         KeyCase{"Digit1", SDLK_1, button_start},
                                         KeyCase{"Tab", SDLK_TAB, button_start},
                                         KeyCase{"Slash", SDLK_SLASH, button_start},
                                         KeyCase{"LeftShift", SDLK_LSHIFT, button_start},
                                         KeyCase{"Keypad5", SDLK_KP5, button_start},
                                         KeyCase{"KeypadEnter", SDLK_KP_ENTER, button_start},
                                         KeyCase{"F1", SDLK_F1, button_start},
                                         KeyCase{"Unknown", SDLK_UNKNOWN, button_start}),
                         [](const auto &info) { return std::string(info.param.name); });

// Escape and F11 are the desktop's and the page's own: they press nothing.
TEST(OwnKeys, PressNoButton)
{
    EXPECT_EQ(take_input_event(key_event(SDLK_ESCAPE, true)), leave_key_down);
    EXPECT_EQ(take_input_event(key_event(SDLK_ESCAPE, false)), own_key_up);
    EXPECT_EQ(take_input_event(key_event(SDLK_F11, true)), fullscreen_key_down);
    EXPECT_EQ(take_input_event(key_event(SDLK_F11, false)), own_key_up);
    EXPECT_EQ(read_buttons(), Reads{});
}

// The three buttons of a mouse (and a tap, which SDL makes a left click)
// press START; the wheel, which SDL reports as buttons 4 and 5, presses
// nothing. A gamepad's buttons press their own numbers.
TEST(OtherInputs, ClicksPressStartTheWheelNothingAGamepadItsButtons)
{
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}) {
        take(mouse_event(button, true));
        take(mouse_event(button, false));
        EXPECT_EQ(read_buttons(), (Reads{start_down, start_up})) << "mouse button " << int(button);
    }
    for (Uint8 wheel : {Uint8(4), Uint8(5)}) {
        EXPECT_EQ(take_input_event(mouse_event(wheel, true)), not_input);
        EXPECT_EQ(take_input_event(mouse_event(wheel, false)), not_input);
    }
    take(button_event(3, true));
    take(button_event(20, true));
    take(button_event(3, false));
    EXPECT_EQ(read_buttons(), (Reads{"+3", "+20", "-3"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(take_input_event(quit), not_input);
    EXPECT_EQ(read_buttons(), Reads{});
}

// Each sequence of inputs taken between the waits' readings, and what the
// readings see. `|` is a presented frame: what was taken since the last
// reading is forgotten, and only what is still held is read at the next.
struct Sequence {
    const char *name;
    std::vector<const char *> steps; // "+z"/"-z": the key z down/up; "|": a frame; "read"
    std::vector<Reads> reads;        // what each "read" sees
};

void PrintTo(const Sequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

class Readings : public testing::TestWithParam<Sequence> {};

TEST_P(Readings, SeeWhatTheDeviceWould)
{
    std::vector<Reads> reads;
    for (const std::string step : GetParam().steps) {
        if (step == "|") {
            forget_button_changes();
        } else if (step == "read") {
            reads.push_back(read_buttons());
        } else {
            SDLKey key = step[1] == 'z' ? SDLK_z : SDLK_k; // A, or START
            take(key_event(key, step[0] == '+'));
        }
    }
    EXPECT_EQ(reads, GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, Readings,
    testing::Values(
        // A tap pressed and released before the wait looks: both are read.
        Sequence{"TapWithinOnePoll", {"+z", "-z", "read"}, {{a_down, a_up}}},
        Sequence{"TwoKeysTappedTogether",
                 {"+z", "+k", "-z", "-k", "read"},
                 {{a_down, start_down, a_up, start_up}}},
        // A key's repeat is no new press.
        Sequence{"RepeatIsNoPress", {"+z", "+z", "+z", "read", "-z", "read"}, {{a_down}, {a_up}}},
        // Pressed and released while the device draws: never seen.
        Sequence{"TapDuringTheShow", {"read", "+z", "|", "-z", "|", "read"}, {{}, {}}},
        // Still held when the wait reads: a press there.
        Sequence{"HeldThroughTheShow", {"read", "+z", "|", "|", "read"}, {{}, {a_down}}},
        // Pressed in one wait, let go during the show: a release at the next.
        Sequence{
            "ReleasedDuringTheShow", {"+z", "read", "|", "-z", "|", "read"}, {{a_down}, {a_up}}},
        // Held from one wait through the show into the next: no new press.
        Sequence{"HeldFromWaitToWait", {"+z", "read", "|", "read"}, {{a_down}, {}}},
        // Released and pressed again during the show: as held, nothing new.
        Sequence{
            "TappedAgainDuringTheShow", {"+z", "read", "-z", "+z", "|", "read"}, {{a_down}, {}}},
        // A press within a wait counts even while its button is seen held.
        Sequence{"PressedAgainInTheNextWait",
                 {"+z", "read", "|", "-z", "+z", "read"},
                 {{a_down}, {a_up, a_down}}}),
    [](const auto &info) { return std::string(info.param.name); });

// More changes than a wait keeps in order: the first ones are read in order,
// and what is held at the end is read all the same, so that nothing stays
// seen as held after its release.
TEST(Flood, ReadsTheFirstChangesThenWhatIsHeld)
{
    const int taps = 500;
    for (int i = 0; i < taps; ++i) {
        take(key_event(SDLK_z, true));
        take(key_event(SDLK_z, false));
    }
    take(key_event(SDLK_k, true));
    Reads read = read_buttons();
    ASSERT_GE(read.size(), 3u);
    EXPECT_EQ(read[0], a_down);
    EXPECT_EQ(read[1], a_up);
    EXPECT_EQ(read.back(), start_down) << "the key held at the end was not read";
    EXPECT_EQ(read_buttons(), Reads{});

    take(key_event(SDLK_k, false));
    EXPECT_EQ(read_buttons(), Reads{start_up});
}

// Many keys held at once, then let go: each is read, up to the keys a hand
// can hold, and none is left held.
TEST(ManyKeys, HeldAndLetGoAreReadEach)
{
    const SDLKey letters[] = {SDLK_c, SDLK_d, SDLK_e, SDLK_f, SDLK_g, SDLK_h, SDLK_i, SDLK_j,
                              SDLK_k, SDLK_l, SDLK_m, SDLK_n, SDLK_o, SDLK_p, SDLK_r, SDLK_t};
    for (SDLKey key : letters)
        take(key_event(key, true));
    forget_button_changes();
    EXPECT_EQ(read_buttons(), Reads(std::size(letters), start_down));
    for (SDLKey key : letters)
        take(key_event(key, false));
    forget_button_changes();
    EXPECT_EQ(read_buttons(), Reads(std::size(letters), start_up));
    EXPECT_EQ(read_buttons(), Reads{});
}
