// The GP2X side of the device seam, run natively: SDL's port does the button
// reading there, so the program adds nothing to SDL's own queue and timing.
#include "joystick_events.h"
#include "platform.h"
#include "program_process.h"
#include "stand_in/buttons.h"

#include <SDL.h>
#include <chrono>
#include <gtest/gtest.h>
#include <string>

class Gp2xPlatform : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        screen = SDL_SetVideoMode(320, 240, 32, 0);
        ASSERT_NE(screen, nullptr) << SDL_GetError();
    }
    static inline SDL_Surface *screen = nullptr;
};

TEST_F(Gp2xPlatform, KeyboardStateMakesNoButtonEvents)
{
    Uint8 *keys = SDL_GetKeyState(nullptr);
    keys[SDLK_RETURN] = 1;
    SDL_Event event;
    int joystick_events = 0;
    while (platform_poll_event(&event))
        joystick_events += event.type == SDL_JOYBUTTONDOWN || event.type == SDL_JOYBUTTONUP;
    keys[SDLK_RETURN] = 0;
    EXPECT_EQ(joystick_events, 0);
}

TEST_F(Gp2xPlatform, PollingPassesQueuedEventsThroughInOrder)
{
    // SDL may queue events of its own at start-up (sdl12-compat an
    // SDL_ACTIVEEVENT); they come before the test's.
    SDL_Event earlier;
    while (SDL_PollEvent(&earlier)) {
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    const SDL_Event pushed[] = {button_event(button_start, true), quit,
                                button_event(button_start, false)};
    for (SDL_Event event : pushed)
        SDL_PushEvent(&event);
    SDL_Event taken;
    for (const SDL_Event &expected : pushed) {
        ASSERT_EQ(platform_poll_event(&taken), 1);
        EXPECT_EQ(taken.type, expected.type);
    }
    EXPECT_EQ(platform_poll_event(&taken), 0);
}

// The device's frames follow each other as fast as their work allows: no
// hold is added to a present. Judged by the time the thread slept, which a
// busy machine or a sanitizer does not lengthen: a hold sleeps a refresh per
// frame.
TEST_F(Gp2xPlatform, PresentingDoesNotHoldTheFrame)
{
    const int frames = 100;
    const SchedulerTimes before = this_thread_scheduler_times();
    ASSERT_GE(before.run, 0) << "no scheduler statistics in /proc";
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        platform_present_frame(screen);
    std::chrono::nanoseconds took = std::chrono::steady_clock::now() - start;
    const SchedulerTimes after = this_thread_scheduler_times();
    const long long slept =
        took.count() - (after.run - before.run) - (after.waiting - before.waiting);
    EXPECT_LT(slept, frames * 1000000000LL / 60 / 2) << "presents are held like the desktop's";
}
