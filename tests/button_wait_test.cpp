// The button wait against SDL's real event queue: which queued events end it,
// and that it leaves the queue empty.
#include "button_wait.h"
#include "joystick_events.h"
#include "stand_in/buttons.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

SDL_Event press(Uint8 button = button_start)
{
    return button_event(button, true);
}

SDL_Event release(Uint8 button = button_start)
{
    return button_event(button, false);
}

SDL_Event quit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}

SDL_Event key_down(SDLKey key)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    return event;
}

SDL_Event axis_motion()
{
    SDL_Event event{};
    event.type = SDL_JOYAXISMOTION;
    event.jaxis.axis = 0;
    event.jaxis.value = 32767;
    return event;
}

// Peeks without removing anything. The count stops at 64, and an error gives -1, which also fails
// a comparison with 0.
int queued_events()
{
    SDL_Event unused[64];
    return SDL_PeepEvents(unused, 64, SDL_PEEKEVENT, SDL_ALLEVENTS);
}

struct QueuedCase {
    const char *name;
    std::vector<SDL_Event> queued;
    bool ends_the_wait;
};

// GoogleTest prints a case through this operator, so a failure shows the case's name.
std::ostream &operator<<(std::ostream &out, const QueuedCase &c)
{
    return out << c.name;
}

} // namespace

// SDL and its one event queue are shared by the tests of this suite: the display is opened once,
// and each test starts by emptying the queue. The wait blocks, so it runs on a Waiter's thread
// while the test's own thread pushes events and watches the flag.
class ButtonWait : public ::testing::TestWithParam<QueuedCase> {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(320, 240, 32, 0), nullptr) << SDL_GetError();
    }

    void SetUp() override
    {
        // Events left by opening the display or by an earlier test would otherwise count as this
        // test's.
        SDL_Event drained;
        while (SDL_PollEvent(&drained)) {
        }
    }

    // Runs the wait on another thread and reports whether it has ended by the
    // time the condition holds, or after `patience` otherwise.
    struct Waiter {
        // Declared before the thread because members are initialised in that order: the flag must
        // exist when the thread starts.
        std::atomic<bool> ended{false};
        std::thread thread{[this] {
            wait_for_button();
            ended = true;
        }};
        // The join lasts until the wait returns, so a press must reach the queue before a Waiter
        // goes out of scope.
        ~Waiter()
        {
            thread.join();
        }
        // Returns as soon as the wait has ended; only a wait that goes on costs the full patience.
        bool ends_within(std::chrono::milliseconds patience)
        {
            auto deadline = std::chrono::steady_clock::now() + patience;
            while (!ended && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ended;
        }
    };
};

TEST_P(ButtonWait, EndsOnlyOnAJoystickButtonPressAndDrainsTheQueue)
{
    // Copied because the parameter is const and SDL_PushEvent takes a pointer to a non-const
    // event.
    for (SDL_Event event : GetParam().queued)
        ASSERT_EQ(SDL_PushEvent(&event), 0);

    // Started only after the queue is filled, so the wait finds the whole case there.
    Waiter waiter;
    if (GetParam().ends_the_wait) {
        EXPECT_TRUE(waiter.ends_within(std::chrono::seconds(10)));
    } else {
        // Still waiting, with every queued event consumed, until a press comes.
        EXPECT_FALSE(waiter.ends_within(std::chrono::milliseconds(300)));
        EXPECT_EQ(queued_events(), 0);
        SDL_Event late = press();
        SDL_PushEvent(&late);
        EXPECT_TRUE(waiter.ends_within(std::chrono::seconds(10)));
    }
    // In several_presses the first press is enough to end the wait, yet 12 and 18 must be gone
    // too.
    EXPECT_EQ(queued_events(), 0) << "the wait leaves the queue empty";
}

// The lambda makes each case's name part of its test's name, so names must be unique and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    QueuedEvents, ButtonWait,
    ::testing::Values(QueuedCase{"press_then_release", {press(), release()}, true},
                      QueuedCase{"several_presses", {press(0), press(12), press(18)}, true},
                      QueuedCase{"press_among_other_events",
                                 {key_down(SDLK_RETURN), press(3), axis_motion(), quit()},
                                 true},
                      QueuedCase{"quit_request", {quit()}, false},
                      QueuedCase{"key_press_alone", {key_down(SDLK_RETURN)}, false},
                      QueuedCase{"axis_motion", {axis_motion()}, false},
                      QueuedCase{"release_alone", {release()}, false},
                      QueuedCase{"nothing", {}, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A press and release queued together are taken by one wait; the next wait
// does not see the release or anything else of the first.
TEST_F(ButtonWait, EachWaitNeedsItsOwnPress)
{
    SDL_Event first[] = {press(), release()};
    for (SDL_Event &event : first)
        SDL_PushEvent(&event);
    {
        // The inner scope joins the first thread before the second starts, so two waits never
        // compete for the queue.
        Waiter waiter;
        EXPECT_TRUE(waiter.ends_within(std::chrono::seconds(10)));
    }
    Waiter second;
    EXPECT_FALSE(second.ends_within(std::chrono::milliseconds(300)));
    // This press also lets the second thread finish, which its join needs.
    SDL_Event next = press();
    SDL_PushEvent(&next);
    EXPECT_TRUE(second.ends_within(std::chrono::seconds(10)));
}
