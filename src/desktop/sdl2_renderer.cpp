// What the desktop asks of SDL 2 under sdl12-compat: the display it picks,
// the X screen it opens on, and its renderer, which scales the 320x240 frame
// to the window or the screen, sharp and by a whole number.
#include "desktop.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

// sdl12-compat's own way to its SDL 2 window, and the SDL 2 calls that make
// its renderer's scale a whole number and give SDL 2 its hints; looked up by
// name, as the classic SDL 1.2 has none of them.
static const char sdl2_library_file[] = "libSDL2-2.0.so.0";
typedef void *(*GetWindow)();
typedef void *(*GetRenderer)(void *window);
typedef int (*SetIntegerScale)(void *renderer, int whole);
typedef int (*SetHint)(const char *name, const char *value, int priority);
static const int sdl2_hint_override = 2; // SDL_HINT_OVERRIDE: above sdl12-compat's own
static GetWindow get_sdl2_window = NULL;
static GetRenderer get_sdl2_renderer = NULL;
static SetIntegerScale set_integer_scale = NULL;
static SetHint set_sdl2_hint = NULL;

bool display_left_to_sdl2()
{
    GetWindow sdl12_compat_window = NULL;
    look_up(RTLD_DEFAULT, "SDL12COMPAT_GetWindow", &sdl12_compat_window);
    const char *display = getenv(display_variable);
    return sdl12_compat_window != NULL && (display == NULL || *display == '\0');
}

bool sdl2_renderer_found()
{
    look_up(RTLD_DEFAULT, "SDL12COMPAT_GetWindow", &get_sdl2_window);
    void *sdl2 = dlopen(sdl2_library_file, RTLD_LAZY | RTLD_NOLOAD);
    if (get_sdl2_window == NULL || sdl2 == NULL) {
        return false;
    }
    look_up(sdl2, "SDL_GetRenderer", &get_sdl2_renderer);
    look_up(sdl2, "SDL_RenderSetIntegerScale", &set_integer_scale);
    look_up(sdl2, "SDL_SetHintWithPriority", &set_sdl2_hint);
    dlclose(sdl2); // sdl12-compat's own reference keeps it loaded
    return get_sdl2_renderer != NULL && set_integer_scale != NULL && set_sdl2_hint != NULL;
}

// Gives SDL 2 a hint, unless the user has set it in the environment. Hints
// stay out of the environment, which the menu gets as the program got it.
static void hint_sdl2(const char *name, const char *value)
{
    if (getenv(name) == NULL) {
        set_sdl2_hint(name, value, sdl2_hint_override);
    }
}

// SDL 2's renderer, as sdl12-compat makes it in the first mode, draws the
// frame sharp (sdl12-compat's own SDL12COMPAT_SCALE_METHOD is read as the
// library loads on some releases). On X, its OpenGL renderer would draw the
// whole window anew each frame, on a machine without a GPU through Mesa's
// software GL: two or three cores at 4K; its own software renderer, into the
// X server's shared memory, takes less than half of one. Elsewhere (a
// handheld's KMS or a Wayland compositor) a window has no pixels of its own
// but through a renderer of the GPU's, which SDL 2 then picks itself.
static void hint_sdl2_renderer()
{
    hint_sdl2(sdl2_scale_quality_hint, sharp_scale_quality);
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) != NULL &&
        SDL_strcasecmp(driver, display_driver) == 0) {
        hint_sdl2(sdl2_render_driver_hint, sdl2_render_driver);
        hint_sdl2(sdl2_framebuffer_acceleration_hint, "0");
    }
}

// Its letterboxing would scale a fullscreen frame by a fraction on a screen
// that is no whole multiple of it: the renderer is held to whole numbers.
void keep_renderer_scale_whole()
{
    void *window = get_sdl2_window();
    void *renderer = window != NULL ? get_sdl2_renderer(window) : NULL;
    if (renderer != NULL) {
        set_integer_scale(renderer, 1);
    }
}

// The screen that DISPLAY names (":0.1" is screen 1); 0 where it names none.
static int named_screen()
{
    const char *display = getenv(display_variable);
    const char *number = display != NULL ? strrchr(display, ':') : NULL;
    const char *screen = number != NULL ? strchr(number, '.') : NULL;
    return screen != NULL ? static_cast<int>(strtol(screen + 1, NULL, 10)) : 0;
}

void ready_window()
{
    // SDL 2 under sdl12-compat reads it as its video starts. It lists the X
    // screens through XRandR from screen 0, and puts a window on the first
    // whose area holds the window's middle; every screen's area starts at
    // 0,0, so the window lands on screen 0 whichever screen DISPLAY names.
    // Without XRandR it lists the screen DISPLAY names first. (The classic
    // SDL takes that screen, and leaves XRandR off unless asked.)
    if (sdl2_renderer_found() && named_screen() > 0) {
        hint_sdl2(sdl2_xrandr_hint, "0");
    }
}

SDL_Surface *set_mode_scaled_by_sdl2(int width, int height, int bits, Uint32 flags, int scale)
{
    // The window's scale is sdl12-compat's setting, read from the environment
    // as the mode is set, and there only for that call.
    const char *given = getenv(sdl12_compat_window_scale_variable);
    const std::string kept = given != NULL ? given : "";
    char number[16];
    snprintf(number, sizeof number, "%d", scale);
    setenv(sdl12_compat_window_scale_variable, number, 1);
    hint_sdl2_renderer();
    SDL_Surface *mode = SDL_SetVideoMode(width, height, bits, flags);
    if (given != NULL) {
        setenv(sdl12_compat_window_scale_variable, kept.c_str(), 1);
    } else {
        unsetenv(sdl12_compat_window_scale_variable);
    }
    return mode;
}
