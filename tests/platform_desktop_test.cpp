// The desktop side of the device seam: each presented frame is held for one
// 60 Hz refresh, and the frames reach the window scaled by a whole number. The
// window is SDL's display surface, here on its dummy driver. (How keys, clicks
// and a gamepad stand in for the buttons: buttons_test, and the window test.)
#include "desktop.h"
#include "platform.h"

#include <SDL.h>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class DesktopPlatform : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        if (screen)
            return;
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        screen = platform_open_display();
        ASSERT_NE(screen, nullptr) << SDL_GetError();
    }
    static inline SDL_Surface *screen = nullptr;
};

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
