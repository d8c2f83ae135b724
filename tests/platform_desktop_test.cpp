// The desktop side of the device seam: keys stand in for the GP2X's buttons,
// each presented frame is held for one 60 Hz refresh, and the frames reach the
// window scaled by a whole number. Key states are set in SDL's own keyboard
// state array, which is what the program reads; the window is SDL's display
// surface, here on its dummy driver.
#include "desktop.h"
#include "platform.h"

#include <SDL.h>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<SDL_Event> poll_everything()
{
    std::vector<SDL_Event> taken;
    SDL_Event event;
    while (platform_poll_event(&event))
        taken.push_back(event);
    return taken;
}

std::vector<SDL_JoyButtonEvent> button_events(const std::vector<SDL_Event> &events)
{
    std::vector<SDL_JoyButtonEvent> buttons;
    for (const SDL_Event &event : events)
        if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP)
            buttons.push_back(event.jbutton);
    return buttons;
}

// What the very first poll of the run saw, with Return already held.
std::vector<SDL_JoyButtonEvent> first_reading;

} // namespace

class DesktopPlatform : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        if (screen)
            return;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        screen = platform_open_display();
        ASSERT_NE(screen, nullptr) << SDL_GetError();
        keys = SDL_GetKeyState(nullptr);
        keys[SDLK_RETURN] = 1;
        first_reading = button_events(poll_everything());
        keys[SDLK_RETURN] = 0;
        poll_everything();
    }
    static inline SDL_Surface *screen = nullptr;
    static inline Uint8 *keys = nullptr;
};

TEST_F(DesktopPlatform, KeyHeldAtTheFirstReadingCountsAsAPress)
{
    ASSERT_EQ(first_reading.size(), 1u);
    EXPECT_EQ(first_reading[0].type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(first_reading[0].which, 0);
    EXPECT_EQ(first_reading[0].button, 8);
}

struct KeyButton {
    SDLKey key;
    const char *name;
    int button; // -1: not a button
};

std::ostream &operator<<(std::ostream &out, const KeyButton &k)
{
    return out << k.name;
}

class KeyMap : public DesktopPlatform, public ::testing::WithParamInterface<KeyButton> {};

// Each change of a key's state becomes exactly one button event; a key held
// down makes no more events, and unmapped keys make none at all.
TEST_P(KeyMap, KeyChangesBecomeOneButtonEventEach)
{
    const KeyButton k = GetParam();
    keys[k.key] = 1;
    std::vector<SDL_JoyButtonEvent> pressed = button_events(poll_everything());
    std::vector<SDL_JoyButtonEvent> still_held = button_events(poll_everything());
    keys[k.key] = 0;
    std::vector<SDL_JoyButtonEvent> released = button_events(poll_everything());

    EXPECT_TRUE(still_held.empty());
    if (k.button < 0) {
        EXPECT_TRUE(pressed.empty());
        EXPECT_TRUE(released.empty());
        return;
    }
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0].type, SDL_JOYBUTTONDOWN);
    EXPECT_EQ(pressed[0].state, SDL_PRESSED);
    EXPECT_EQ(pressed[0].which, 0);
    EXPECT_EQ(pressed[0].button, k.button);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].type, SDL_JOYBUTTONUP);
    EXPECT_EQ(released[0].state, SDL_RELEASED);
    EXPECT_EQ(released[0].which, 0);
    EXPECT_EQ(released[0].button, k.button);
}

INSTANTIATE_TEST_SUITE_P(
    Gp2xButtons, KeyMap,
    ::testing::Values(KeyButton{SDLK_UP, "up", 0}, KeyButton{SDLK_KP7, "keypad_7", 1},
                      KeyButton{SDLK_LEFT, "left", 2}, KeyButton{SDLK_KP1, "keypad_1", 3},
                      KeyButton{SDLK_DOWN, "down", 4}, KeyButton{SDLK_KP3, "keypad_3", 5},
                      KeyButton{SDLK_RIGHT, "right", 6}, KeyButton{SDLK_KP9, "keypad_9", 7},
                      KeyButton{SDLK_RETURN, "return", 8}, KeyButton{SDLK_RSHIFT, "right_shift", 9},
                      KeyButton{SDLK_q, "q", 10}, KeyButton{SDLK_w, "w", 11},
                      KeyButton{SDLK_z, "z", 12}, KeyButton{SDLK_x, "x", 13},
                      KeyButton{SDLK_a, "a", 14}, KeyButton{SDLK_s, "s", 15},
                      KeyButton{SDLK_v, "v", 16}, KeyButton{SDLK_b, "b", 17},
                      KeyButton{SDLK_SPACE, "space", 18}),
    [](const auto &info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(UnmappedKeys, KeyMap,
                         ::testing::Values(KeyButton{SDLK_LSHIFT, "left_shift", -1},
                                           KeyButton{SDLK_KP5, "keypad_5", -1},
                                           KeyButton{SDLK_F1, "f1", -1}, KeyButton{SDLK_m, "m", -1},
                                           KeyButton{SDLK_KP_ENTER, "keypad_enter", -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DesktopPlatform, TwoKeysChangedTogetherMakeTwoEvents)
{
    keys[SDLK_z] = 1;
    keys[SDLK_x] = 1;
    std::vector<SDL_JoyButtonEvent> pressed = button_events(poll_everything());
    keys[SDLK_z] = 0;
    keys[SDLK_x] = 0;
    std::vector<SDL_JoyButtonEvent> released = button_events(poll_everything());
    ASSERT_EQ(pressed.size(), 2u);
    EXPECT_EQ(pressed[0].button + pressed[1].button, 12 + 13);
    EXPECT_EQ(released.size(), 2u);
}

// Key events themselves still reach the caller, beside the button events.
TEST_F(DesktopPlatform, KeyEventsPassThrough)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    std::vector<SDL_Event> taken = poll_everything();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].type, SDL_KEYDOWN);
}

// Each present is held until a 60th of a second after its flip began.
TEST_F(DesktopPlatform, PresentHoldsEachFrameForOneRefresh)
{
    const int frames = 30;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        platform_present_frame(screen);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took.count(), frames / 60.0);
}

namespace {

// A frame in which every pixel differs from its neighbours, so that a pixel
// copied from the wrong place shows.
void draw_pattern(SDL_Surface *frame)
{
    SDL_LockSurface(frame);
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x) {
            Uint32 pixel = SDL_MapRGB(frame->format, static_cast<Uint8>(x), static_cast<Uint8>(y),
                                      static_cast<Uint8>(x * 7 + y * 13));
            static_cast<Uint32 *>(frame->pixels)[y * frame->pitch / 4 + x] = pixel;
        }
    SDL_UnlockSurface(frame);
}

Uint32 pixel_at(SDL_Surface *surface, int x, int y)
{
    return static_cast<const Uint32 *>(surface->pixels)[y * surface->pitch / 4 + x];
}

// Whether the window shows `frame` with each pixel as a scale x scale block
// whose top-left corner lies at (left, top), and only black around it.
::testing::AssertionResult shows_scaled(SDL_Surface *window, SDL_Surface *frame, int scale,
                                        int left, int top)
{
    SDL_LockSurface(window);
    int wrong = 0, border_not_black = 0;
    for (int y = 0; y < window->h; ++y)
        for (int x = 0; x < window->w; ++x) {
            bool inside =
                x >= left && x < left + frame->w * scale && y >= top && y < top + frame->h * scale;
            Uint32 shown = pixel_at(window, x, y);
            if (!inside)
                border_not_black += shown != SDL_MapRGB(window->format, 0, 0, 0);
            else
                wrong += shown != pixel_at(frame, (x - left) / scale, (y - top) / scale);
        }
    SDL_UnlockSurface(window);
    if (wrong == 0 && border_not_black == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels of the picture differ, "
                                         << border_not_black << " around it are not black";
}

// The largest whole scale at which the 320x240 picture fits the size.
int largest_fitting_scale(int width, int height)
{
    int scale = 1;
    while (320 * (scale + 1) <= width && 240 * (scale + 1) <= height)
        ++scale;
    return scale;
}

} // namespace

class ScaledWindow : public ::testing::TestWithParam<int> {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
};

// The program draws on a 320x240 surface of its own; each pixel of it reaches
// the window as an N x N block, nothing blended.
TEST_P(ScaledWindow, ShowsEveryPixelAsAWholeBlock)
{
    const int scale = GetParam();
    scale_option = scale;
    SDL_Surface *frame = platform_open_display();
    ASSERT_NE(frame, nullptr) << SDL_GetError();
    SDL_Surface *window = SDL_GetVideoSurface();
    EXPECT_NE(frame, window);
    EXPECT_EQ(frame->w, 320);
    EXPECT_EQ(frame->h, 240);
    EXPECT_EQ(frame->format->BitsPerPixel, 32);
    ASSERT_EQ(window->w, 320 * scale);
    ASSERT_EQ(window->h, 240 * scale);

    draw_pattern(frame);
    platform_present_frame(frame);
    EXPECT_TRUE(shows_scaled(window, frame, scale, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWindow, ::testing::Values(1, 2, 3, 8));

// Fullscreen shows the same frame at the largest whole scale that fits, centred
// on black; back in the window it is shown as before.
TEST_F(ScaledWindow, FullscreenAndBackShowTheSameFrame)
{
    scale_option = 2;
    SDL_Surface *frame = platform_open_display();
    ASSERT_NE(frame, nullptr) << SDL_GetError();
    draw_pattern(frame);
    platform_present_frame(frame);

    toggle_fullscreen();
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->flags & SDL_FULLSCREEN);
    int scale = largest_fitting_scale(screen->w, screen->h);
    EXPECT_TRUE(shows_scaled(screen, frame, scale, (screen->w - 320 * scale) / 2,
                             (screen->h - 240 * scale) / 2))
        << "fullscreen " << screen->w << "x" << screen->h << " at scale " << scale;

    toggle_fullscreen();
    SDL_Surface *window = SDL_GetVideoSurface();
    EXPECT_FALSE(window->flags & SDL_FULLSCREEN);
    ASSERT_EQ(window->w, 640);
    EXPECT_TRUE(shows_scaled(window, frame, 2, 0, 0));
}
