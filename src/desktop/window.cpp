// The desktop's window: the program draws on a 320x240 surface of its own,
// and each frame is copied into the window with every pixel an N x N block,
// in a window or fullscreen, centred on black.
#include "buttons/buttons.h"
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"

#include <SDL_image.h>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <unistd.h>

static SDL_Surface *frame_surface = NULL;  // what the program draws on
static SDL_Surface *window_surface = NULL; // the window, or the whole screen in fullscreen
static int desktop_width = 0;              // 0 where SDL cannot tell
static int desktop_height = 0;
static int window_scale = 1; // the scale of the windowed mode
static bool fullscreen = false;
static int shown_scale = 1; // the scale of the mode now set
static int picture_x = 0;   // where the picture's top-left corner lies in it
static int picture_y = 0;

static int largest_scale_within(int width, int height)
{
    int across = width / screen_width;
    int down = height / screen_height;
    int scale = across < down ? across : down;
    return scale < 1 ? 1 : scale;
}

// A damaged icon only means no icon. libpng writes its complaint about such a
// file to standard error itself, so standard error points nowhere meanwhile.
static SDL_Surface *load_icon_quietly()
{
    fflush(stderr);
    int kept_errors = dup(STDERR_FILENO);
    int nowhere = open("/dev/null", O_WRONLY);
    if (kept_errors >= 0 && nowhere >= 0) {
        dup2(nowhere, STDERR_FILENO);
    }
    SDL_Surface *icon = IMG_Load(window_icon_file);
    if (kept_errors >= 0) {
        dup2(kept_errors, STDERR_FILENO);
        close(kept_errors);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
    return icon;
}

static void set_icon()
{
    SDL_Surface *icon = load_icon_quietly();
    if (icon != NULL) {
        SDL_WM_SetIcon(icon, NULL);
        SDL_FreeSurface(icon);
    }
}

// Sets the video mode for the window or fullscreen; false, with SDL's reason,
// when it cannot be set. Fullscreen keeps the desktop's resolution.
static bool set_mode()
{
    int width = screen_width * window_scale;
    int height = screen_height * window_scale;
    Uint32 flags = SDL_SWSURFACE;
    shown_scale = window_scale;
    if (fullscreen) {
        flags |= SDL_FULLSCREEN;
        if (desktop_width > 0 && desktop_height > 0) {
            width = desktop_width;
            height = desktop_height;
            shown_scale = largest_scale_within(width, height);
        }
    }
    window_surface = SDL_SetVideoMode(width, height, screen_bits_per_pixel, flags);
    if (window_surface == NULL) {
        return false;
    }
    picture_x = (window_surface->w - screen_width * shown_scale) / 2;
    picture_y = (window_surface->h - screen_height * shown_scale) / 2;
    SDL_FillRect(
        window_surface, NULL,
        SDL_MapRGB(window_surface->format, border_colour.r, border_colour.g, border_colour.b));
    return true;
}

// SDL's video has not started: on the X display, one line names the display
// and SDL's reason. A driver the user named gets SDL's reason from the mode.
static void stop_without_x_display()
{
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (driver == NULL || SDL_strcasecmp(driver, display_driver) != 0) {
        return;
    }
    const char *display = getenv(display_variable);
    if (display == NULL || *display == '\0') {
        stop_program(no_display_line, "DISPLAY is not set");
    }
    stop_program((std::string(no_display_line) + " " + display).c_str(), SDL_GetError());
}

SDL_Surface *platform_open_display()
{
    // SDL's timer thread would wake the process a thousand times a second for
    // timers the desktop never sets.
    SDL_QuitSubSystem(SDL_INIT_TIMER);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        stop_without_x_display();
    }
    // Before the first mode is set, SDL tells the desktop's own resolution.
    // Without it SDL's video has not started: the mode below fails and says why.
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    if (desktop != NULL) {
        desktop_width = desktop->current_w;
        desktop_height = desktop->current_h;
        SDL_WM_SetCaption(window_title, window_title);
        set_icon();
    }
    window_scale =
        scale_option > 0
            ? scale_option
            : largest_scale_within(desktop_width * default_window_desktop_percent / 100,
                                   desktop_height * default_window_desktop_percent / 100);
    fullscreen = fullscreen_option;

    start_taking_input();
    if (!set_mode()) {
        return NULL;
    }
    watch_window_system();
    // The frame has the window's pixel format, so that a pixel is copied as it is.
    const SDL_PixelFormat *format = window_surface->format;
    frame_surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width, screen_height, screen_bits_per_pixel,
                             format->Rmask, format->Gmask, format->Bmask, 0);
    return frame_surface;
}

// Copies the frame into the window, each pixel as a shown_scale-sized block:
// a row is widened once, then repeated for the block's other rows. On a
// screen smaller than the picture only the part that lies on it is copied.
static void copy_frame_to_window()
{
    const int picture_width = screen_width * shown_scale;
    const int picture_height = screen_height * shown_scale;
    const int left = picture_x > 0 ? picture_x : 0;
    const int top = picture_y > 0 ? picture_y : 0;
    const int right = picture_x + picture_width < window_surface->w ? picture_x + picture_width
                                                                    : window_surface->w;
    const int bottom = picture_y + picture_height < window_surface->h ? picture_y + picture_height
                                                                      : window_surface->h;
    if (left >= right || top >= bottom) {
        return;
    }
    const size_t row_bytes = sizeof(Uint32) * static_cast<size_t>(right - left);
    const int first_column = (left - picture_x) / shown_scale; // of the frame
    const int first_repeat = (left - picture_x) % shown_scale;
    SDL_LockSurface(window_surface);
    Uint8 *target_row = static_cast<Uint8 *>(window_surface->pixels) +
                        static_cast<ptrdiff_t>(top) * window_surface->pitch +
                        static_cast<ptrdiff_t>(left) * sizeof(Uint32);
    const Uint8 *widened = NULL;
    int widened_row = -1;
    for (int y = top; y < bottom; ++y, target_row += window_surface->pitch) {
        const int frame_row = (y - picture_y) / shown_scale;
        if (widened != NULL && frame_row == widened_row) {
            memcpy(target_row, widened, row_bytes);
            continue;
        }
        const Uint32 *source = reinterpret_cast<const Uint32 *>(
                                   static_cast<const Uint8 *>(frame_surface->pixels) +
                                   static_cast<ptrdiff_t>(frame_row) * frame_surface->pitch) +
                               first_column;
        Uint32 *target = reinterpret_cast<Uint32 *>(target_row);
        int repeat = first_repeat;
        for (int x = left; x < right; ++x) {
            *target++ = *source;
            if (++repeat == shown_scale) {
                repeat = 0;
                ++source;
            }
        }
        widened = target_row;
        widened_row = frame_row;
    }
    SDL_UnlockSurface(window_surface);
}

bool in_fullscreen()
{
    return fullscreen;
}

void toggle_fullscreen()
{
    fullscreen = !fullscreen;
    if (!set_mode()) {
        fullscreen = !fullscreen; // back to the mode that worked
        if (!set_mode()) {
            stop_program(display_failure_line, SDL_GetError());
        }
    }
    show_frame_again();
}

// The same frame shown again, not a new one: updated, not flipped.
void show_frame_again()
{
    copy_frame_to_window();
    SDL_UpdateRect(window_surface, 0, 0, 0, 0);
}

// A signal cuts the sleep short; the rest of the hold is slept all the same
// (the signal is acted on just after it).
static void hold_frame()
{
    struct timespec hold;
    hold.tv_sec = 0;
    hold.tv_nsec = frame_hold_nanoseconds;
    while (nanosleep(&hold, &hold) != 0) {
    }
}

// While the show's frames are shown the device does not read its buttons:
// what was pressed meanwhile counts only if it is still held when a wait
// reads them. The queue is emptied, so that nothing in it waits for the next
// button wait; of its events only the close button's quit means something
// here. (Not a poll: no wait takes these events.)
static void take_events_of_the_frame_before()
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        if (event.type == SDL_QUIT) {
            leave_on_request();
        }
    }
    forget_button_changes();
    take_desktop_requests();
}

// The frame is the surface platform_open_display handed out. What came while
// the frame before was shown is taken first; what comes while this one is
// held is left to a wait that follows it (the title's, the result's). The
// hold counts from the moment the flip has put the frame on the display, so
// that it is seen for a whole refresh however long the copy and the flip took.
void platform_present_frame(SDL_Surface *)
{
    take_events_of_the_frame_before();
    copy_frame_to_window();
    SDL_Flip(window_surface);
    hold_frame();
}
