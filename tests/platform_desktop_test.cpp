// The desktop side of the device seam: each presented frame is held for one
// 60 Hz refresh, and the frames reach the window scaled by a whole number. The
// window is SDL's display surface, here on its dummy driver; on sdl12-compat,
// whose SDL 2 renderer scales the frame, it is what that renderer presented.
// (How keys, clicks and a gamepad stand in for the buttons: buttons_test, and
// the window test.)
#include "desktop.h"
#include "platform.h"

#include <SDL.h>
#include <chrono>
#include <dlfcn.h>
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

SDL_Color colour_at(SDL_Surface *surface, int x, int y)
{
    SDL_Color colour = {0, 0, 0, 0};
    SDL_GetRGB(pixel_at(surface, x, y), surface->format, &colour.r, &colour.g, &colour.b);
    return colour;
}

bool same_colour(SDL_Color a, SDL_Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// SDL 2's calls that read back what its renderer presented, where SDL 1.2 is
// sdl12-compat: its window, and the renderer's whole output.
template <typename Function> Function sdl2_function(const char *name)
{
    void *sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return sdl2 == nullptr ? nullptr : reinterpret_cast<Function>(dlsym(sdl2, name));
}

// What the window shows, as a 32-bit surface the caller frees: a copy of the
// display surface, or on sdl12-compat what SDL 2's renderer presented, read
// from its whole output (the logical size set aside meanwhile).
SDL_Surface *shown_on_window()
{
    SDL_Surface *display = SDL_GetVideoSurface();
    auto get_window = reinterpret_cast<void *(*)()>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    if (get_window == nullptr)
        return SDL_ConvertSurface(display, display->format, SDL_SWSURFACE);
    void *renderer = sdl2_function<void *(*)(void *)>("SDL_GetRenderer")(get_window());
    int width = 0, height = 0;
    sdl2_function<int (*)(void *, int *, int *)>("SDL_GetRendererOutputSize")(renderer, &width,
                                                                              &height);
    SDL_Surface *shown =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 32, 0xff0000, 0xff00, 0xff, 0);
    auto set_logical_size = sdl2_function<int (*)(void *, int, int)>("SDL_RenderSetLogicalSize");
    const Uint32 argb8888 = 0x16362004; // SDL 2's SDL_PIXELFORMAT_ARGB8888
    set_logical_size(renderer, 0, 0);
    sdl2_function<int (*)(void *, const void *, Uint32, void *, int)>("SDL_RenderReadPixels")(
        renderer, nullptr, argb8888, shown->pixels, shown->pitch);
    set_logical_size(renderer, display->w, display->h);
    return shown;
}

// Whether the window shows `frame` with each pixel as a scale x scale block
// whose top-left corner lies at (left, top), and only black around it.
::testing::AssertionResult shows_scaled(SDL_Surface *window, SDL_Surface *frame, int scale,
                                        int left, int top)
{
    const SDL_Color black = {0, 0, 0, 0};
    SDL_LockSurface(window);
    int wrong = 0, border_not_black = 0;
    for (int y = 0; y < window->h; ++y)
        for (int x = 0; x < window->w; ++x) {
            bool inside =
                x >= left && x < left + frame->w * scale && y >= top && y < top + frame->h * scale;
            SDL_Color shown = colour_at(window, x, y);
            if (!inside)
                border_not_black += !same_colour(shown, black);
            else
                wrong +=
                    !same_colour(shown, colour_at(frame, (x - left) / scale, (y - top) / scale));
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
    EXPECT_NE(frame, SDL_GetVideoSurface());
    EXPECT_EQ(frame->w, 320);
    EXPECT_EQ(frame->h, 240);
    EXPECT_EQ(frame->format->BitsPerPixel, 32);

    draw_pattern(frame);
    platform_present_frame(frame);
    SDL_Surface *window = shown_on_window();
    EXPECT_EQ(window->w, 320 * scale);
    EXPECT_EQ(window->h, 240 * scale);
    EXPECT_TRUE(shows_scaled(window, frame, scale, 0, 0));
    SDL_FreeSurface(window);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledWindow, ::testing::Values(1, 2, 3, 8));

// A present copies only the part of the frame that changed since the one
// before; the window still shows each whole frame: a block moved across it
// (into the corners and the edges, one pixel, then a jump), a frame with
// nothing changed, and a frame changed everywhere.
TEST_F(ScaledWindow, EachPresentShowsTheWholeNewFrame)
{
    scale_option = 3;
    SDL_Surface *frame = platform_open_display();
    ASSERT_NE(frame, nullptr) << SDL_GetError();
    draw_pattern(frame);
    platform_present_frame(frame);
    const Uint32 block = SDL_MapRGB(frame->format, 255, 0, 255);
    struct Step {
        int x, y, w, h; // the block drawn on the frame before; w 0: the frame unchanged
    };
    const Step steps[] = {{0, 0, 64, 48},   {1, 0, 64, 48}, {256, 192, 64, 48}, {319, 100, 1, 1},
                          {0, 239, 320, 1}, {0, 0, 0, 0},   {100, 100, 64, 48}};
    for (const Step &step : steps) {
        SDL_Rect area = {static_cast<Sint16>(step.x), static_cast<Sint16>(step.y),
                         static_cast<Uint16>(step.w), static_cast<Uint16>(step.h)};
        if (step.w > 0)
            SDL_FillRect(frame, &area, block);
        platform_present_frame(frame);
        SDL_Surface *window = shown_on_window();
        EXPECT_TRUE(shows_scaled(window, frame, 3, 0, 0))
            << "after a block at " << step.x << "," << step.y << " of " << step.w << "x" << step.h;
        SDL_FreeSurface(window);
    }
    draw_pattern(frame); // everything changes back
    platform_present_frame(frame);
    SDL_Surface *window = shown_on_window();
    EXPECT_TRUE(shows_scaled(window, frame, 3, 0, 0)) << "after the whole frame changed";
    SDL_FreeSurface(window);
}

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
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_TRUE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    SDL_Surface *screen = shown_on_window();
    int scale = largest_fitting_scale(screen->w, screen->h);
    EXPECT_TRUE(shows_scaled(screen, frame, scale, (screen->w - 320 * scale) / 2,
                             (screen->h - 240 * scale) / 2))
        << "fullscreen " << screen->w << "x" << screen->h << " at scale " << scale;
    SDL_FreeSurface(screen);

    toggle_fullscreen();
    EXPECT_FALSE(SDL_GetVideoSurface()->flags & SDL_FULLSCREEN);
    SDL_Surface *window = shown_on_window();
    ASSERT_EQ(window->w, 640);
    EXPECT_TRUE(shows_scaled(window, frame, 2, 0, 0));
    SDL_FreeSurface(window);
}
