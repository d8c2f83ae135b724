// The desktop's window: the program draws on a 320x240 surface of its own,
// and each frame is copied into the window with every pixel an N x N block,
// in a window or fullscreen, centred on black.
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"
#include "stand_in/pacing.h"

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

// Starts a part of SDL that is not running, afresh: sdl12-compat counts one
// that failed to start in SDL_Init as started, and would not try again.
static bool start_sdl_part(Uint32 part)
{
    if (SDL_WasInit(part) != 0) {
        return true;
    }
    SDL_QuitSubSystem(part);
    return SDL_InitSubSystem(part) == 0;
}

// SDL_Init leaves the video stopped when the display turned it away then: a
// display may refuse one connection and take the next. It is started here,
// before the desktop's size is read; SDL_SetVideoMode would start it itself
// later, but then the window would open unscaled and untitled. On the X
// display a failure is one line naming the display and SDL's reason; a
// driver the user named gets SDL's reason from the mode.
static bool start_video()
{
    if (start_sdl_part(SDL_INIT_VIDEO)) {
        return true;
    }
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (driver == NULL || SDL_strcasecmp(driver, display_driver) != 0) {
        return false;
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
    if (!start_video()) {
        return NULL;
    }
    start_sdl_part(SDL_INIT_JOYSTICK); // stopped with the video; without a gamepad all the same
    // Before the first mode is set, SDL tells the desktop's own resolution.
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    desktop_width = desktop->current_w;
    desktop_height = desktop->current_h;
    SDL_WM_SetCaption(window_title, window_title);
    set_icon();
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
    leave_when_the_display_is_lost();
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
    hold.tv_nsec = static_cast<long>(frame_hold_milliseconds * 1000000.0);
    while (nanosleep(&hold, &hold) != 0) {
    }
}

// The queue is taken after one pump, without a poll: no wait takes these
// events. Of them only the close button's quit means something here.
static int next_queued_event(SDL_Event *event)
{
    return SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_ALLEVENTS);
}

// The frame is the surface platform_open_display handed out. What came while
// the frame before was shown is taken first; what comes while this one is
// held is left to a wait that follows it (the title's, the result's). The
// hold counts from the moment the flip has put the frame on the display, so
// that it is seen for a whole refresh however long the copy and the flip took.
void platform_present_frame(SDL_Surface *)
{
    SDL_PumpEvents();
    if (take_events_of_the_frame_before(next_queued_event)) {
        leave_on_request();
    }
    take_desktop_requests();
    copy_frame_to_window();
    SDL_Flip(window_surface);
    hold_frame();
}
