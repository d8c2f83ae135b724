// The desktop's window: the program draws on a 320x240 surface of its own,
// and each frame is shown with every pixel an N x N block, in a window or
// fullscreen, centred on black. Where SDL 1.2 is sdl12-compat, SDL 2's
// renderer scales a 320x240 mode to the window; the classic SDL 1.2 has the
// window at its full size, and the program scales what changed.
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"
#include "stand_in/pacing.h"

#include <SDL_image.h>
#include <cerrno>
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
static int shown_scale = 1; // the scale the program draws the frame at in the mode now set
static int picture_x = 0;   // where the picture's top-left corner lies in it
static int picture_y = 0;
static bool renderer_scales = false; // SDL 2's renderer scales a 320x240 mode
static bool paletted = false;        // an 8-bit screen: the window has the program's palette

// The palette entries of frame colours met so far, each kept in the slot its
// colour hashes to (a colour met later may take the slot over).
struct PaletteSlot {
    Uint32 pixel;
    Uint8 entry;
    bool known;
};
static const Uint32 palette_slot_count = 4096; // a power of two
static PaletteSlot palette_slots[palette_slot_count];

// What the window shows, as frame pixels, so that a frame copies only what
// changed; nothing while a new mode has not been drawn on.
static Uint32 shown_frame[screen_width * screen_height];
static bool window_holds_frame = false;

// The part of a frame that a copy covers, in frame pixels: right and bottom
// excluded.
struct FramePart {
    int left, top, right, bottom;
};

// Sets the mode, scaled by SDL 2's renderer where it scales (sdl2_renderer.cpp).
static SDL_Surface *set_video_mode(int width, int height, int bits, Uint32 flags, int scale)
{
    return renderer_scales ? set_mode_scaled_by_sdl2(width, height, bits, flags, scale)
                           : SDL_SetVideoMode(width, height, bits, flags);
}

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

// The program's own colours, so that an 8-bit screen shows its blues as
// they are: the backgrounds, white text anti-aliased over each (its edges in
// palette_text_shades steps), and a colour cube for the satellite picture.
// Returns the count of colours.
static int program_palette(SDL_Color *colours)
{
    const Uint8 backgrounds[] = {search_background_blue, title_background_blue};
    int count = 0;
    for (size_t b = 0; b < sizeof backgrounds; ++b) {
        for (int shade = 0; shade < palette_text_shades; ++shade) {
            const int cover = 255 * shade / (palette_text_shades - 1);
            colours[count].r = static_cast<Uint8>(text_colour.r * cover / 255);
            colours[count].g = static_cast<Uint8>(text_colour.g * cover / 255);
            colours[count].b =
                static_cast<Uint8>(backgrounds[b] + (text_colour.b - backgrounds[b]) * cover / 255);
            ++count;
        }
    }
    const int last_level = palette_cube_levels - 1;
    for (int r = 0; r < palette_cube_levels; ++r) {
        for (int g = 0; g < palette_cube_levels; ++g) {
            for (int b = 0; b < palette_cube_levels; ++b) {
                colours[count].r = static_cast<Uint8>(255 * r / last_level);
                colours[count].g = static_cast<Uint8>(255 * g / last_level);
                colours[count].b = static_cast<Uint8>(255 * b / last_level);
                ++count;
            }
        }
    }
    return count;
}

static void take_program_palette()
{
    SDL_Color colours[256];
    SDL_SetColors(window_surface, colours, 0, program_palette(colours));
    memset(palette_slots, 0, sizeof palette_slots);
}

// Sets the video mode for the window or fullscreen; false, with SDL's reason,
// when it cannot be set. Fullscreen keeps the desktop's resolution. Where the
// renderer scales and the frame is shown larger than itself, the mode is the
// frame's own size, and the window's scale is sdl12-compat's (in fullscreen
// the renderer scales to the screen).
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
    const bool scaled_by_renderer = renderer_scales && shown_scale > 1;
    if (scaled_by_renderer) {
        width = screen_width;
        height = screen_height;
        shown_scale = 1;
    }
    window_holds_frame = false;
    if (paletted) {
        flags |= SDL_HWPALETTE;
    }
    window_surface = set_video_mode(width, height, paletted ? 8 : screen_bits_per_pixel, flags,
                                    scaled_by_renderer ? window_scale : 1);
    if (window_surface == NULL) {
        return false;
    }
    if (paletted) {
        take_program_palette();
    }
    if (renderer_scales) {
        keep_renderer_scale_whole();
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

// True where SDL 2, left to pick the display, took one that shows nothing.
static bool on_invisible_display()
{
    char driver[32] = "";
    if (SDL_VideoDriverName(driver, sizeof driver) == NULL) {
        return false;
    }
    for (size_t i = 0; i < sizeof invisible_drivers / sizeof *invisible_drivers; ++i) {
        if (SDL_strcasecmp(driver, invisible_drivers[i]) == 0) {
            return true;
        }
    }
    return false;
}

// SDL_Init leaves the video stopped when the display turned it away then: a
// display may refuse one connection and take the next. It is started here,
// before the desktop's size is read; SDL_SetVideoMode would start it itself
// later, but then the window would open unscaled and untitled. On the X
// display a failure is one line naming the display and SDL's reason, and so
// is one where SDL 2, left to pick, found no display that shows anything; a
// driver the user named gets SDL's reason from the mode.
static bool start_video()
{
    const char *driver = getenv("SDL_VIDEODRIVER");
    const char *display = getenv(display_variable);
    if (start_sdl_part(SDL_INIT_VIDEO)) {
        if (driver == NULL && on_invisible_display()) {
            stop_program(no_display_line, "DISPLAY is not set, and SDL 2 found no other display");
        }
        return true;
    }
    if (driver == NULL) {
        stop_program(
            no_display_line,
            (std::string("DISPLAY is not set, and SDL 2 found no other display: ") + SDL_GetError())
                .c_str());
    }
    if (SDL_strcasecmp(driver, display_driver) != 0) {
        return false;
    }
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
    // The depth SDL would show the frame at: the desktop's pixel format says
    // 8 on SDL's dummy driver too, which takes any; sdl12-compat takes none
    // (0) on an 8-bit screen.
    const int desktop_bits =
        SDL_VideoModeOK(screen_width, screen_height, screen_bits_per_pixel, SDL_SWSURFACE);
    paletted = desktop_bits == 8;
    SDL_WM_SetCaption(window_title, window_title);
    set_icon();
    window_scale =
        scale_option > 0
            ? scale_option
            : largest_scale_within(desktop_width * default_window_desktop_percent / 100,
                                   desktop_height * default_window_desktop_percent / 100);
    fullscreen = fullscreen_option;
    renderer_scales = sdl2_renderer_found();

    start_taking_input();
    if (!set_mode()) {
        // SDL 2 has no renderer for an 8-bit screen: the line says what it is.
        const char *display = getenv(display_variable);
        if (desktop_bits <= 8 && display != NULL) {
            stop_program((std::string(few_colours_line) + " " + display).c_str(), SDL_GetError());
        }
        return NULL;
    }
    watch_window_system();
    leave_when_the_display_is_lost();
    // The frame has the window's pixel format, so that a pixel is copied as it
    // is; on an 8-bit screen, 32-bit red, green and blue.
    const SDL_PixelFormat *format = window_surface->format;
    frame_surface = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width, screen_height,
                                         screen_bits_per_pixel, paletted ? 0xff0000 : format->Rmask,
                                         paletted ? 0x00ff00 : format->Gmask,
                                         paletted ? 0x0000ff : format->Bmask, 0);
    return frame_surface;
}

static const Uint32 *frame_row(int row)
{
    return reinterpret_cast<const Uint32 *>(static_cast<const Uint8 *>(frame_surface->pixels) +
                                            static_cast<ptrdiff_t>(row) * frame_surface->pitch);
}

// The part of the frame that differs from what the window shows: from the
// first changed row to the last, from the leftmost changed column to the
// rightmost; empty (right at 0) when none changed. A show frame differs
// from the one before where the satellite moved.
static FramePart changed_part()
{
    FramePart part = {screen_width, screen_height, 0, 0};
    for (int y = 0; y < screen_height; ++y) {
        const Uint32 *now = frame_row(y);
        const Uint32 *before = &shown_frame[static_cast<size_t>(y) * screen_width];
        int x = 0;
        while (x < screen_width && now[x] == before[x]) {
            ++x;
        }
        if (x == screen_width) {
            continue;
        }
        int end = screen_width;
        while (now[end - 1] == before[end - 1]) {
            --end;
        }
        part.left = x < part.left ? x : part.left;
        part.right = end > part.right ? end : part.right;
        part.top = y < part.top ? y : part.top;
        part.bottom = y + 1;
    }
    return part;
}

// A frame pixel as the window takes it: as it is, or on an 8-bit screen the
// palette's nearest colour (found once for each colour).
static Uint32 window_pixel(Uint32 pixel, const Uint32 *)
{
    return pixel;
}

static Uint8 window_pixel(Uint32 pixel, const Uint8 *)
{
    PaletteSlot &slot =
        palette_slots[(pixel ^ (pixel >> 12) ^ (pixel >> 20)) & (palette_slot_count - 1)];
    if (!slot.known || slot.pixel != pixel) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, frame_surface->format, &r, &g, &b);
        slot.pixel = pixel;
        slot.entry = static_cast<Uint8>(SDL_MapRGB(window_surface->format, r, g, b));
        slot.known = true;
    }
    return slot.entry;
}

// Widens the frame's rows into the window's rows top to bottom (right
// excluded), each pixel shown_scale times: a row is widened once, then
// repeated for the block's other rows.
template <typename Pixel> static void widen_rows(int left, int top, int right, int bottom)
{
    const size_t row_bytes = sizeof(Pixel) * static_cast<size_t>(right - left);
    const int first_column = (left - picture_x) / shown_scale; // of the frame
    const int first_repeat = (left - picture_x) % shown_scale;
    Uint8 *target_row = static_cast<Uint8 *>(window_surface->pixels) +
                        static_cast<ptrdiff_t>(top) * window_surface->pitch +
                        static_cast<ptrdiff_t>(left) * sizeof(Pixel);
    const Uint8 *widened = NULL;
    int widened_row = -1;
    for (int y = top; y < bottom; ++y, target_row += window_surface->pitch) {
        const int row = (y - picture_y) / shown_scale;
        if (widened != NULL && row == widened_row) {
            memcpy(target_row, widened, row_bytes);
            continue;
        }
        const Uint32 *source = frame_row(row) + first_column;
        Pixel *target = reinterpret_cast<Pixel *>(target_row);
        int repeat = first_repeat;
        Pixel pixel = static_cast<Pixel>(window_pixel(*source, target));
        for (int x = left; x < right; ++x) {
            *target++ = pixel;
            if (++repeat == shown_scale && x + 1 < right) {
                repeat = 0;
                ++source;
                pixel = static_cast<Pixel>(window_pixel(*source, target));
            }
        }
        widened = target_row;
        widened_row = row;
    }
}

// Copies a part of the frame into the window, each pixel as a shown_scale-
// sized block. On a screen smaller than the picture only what lies on it is
// copied. The window then shows the whole frame.
static void copy_to_window(const FramePart &part)
{
    const int left_edge = picture_x + part.left * shown_scale;
    const int top_edge = picture_y + part.top * shown_scale;
    const int right_edge = picture_x + part.right * shown_scale;
    const int bottom_edge = picture_y + part.bottom * shown_scale;
    const int left = left_edge > 0 ? left_edge : 0;
    const int top = top_edge > 0 ? top_edge : 0;
    const int right = right_edge < window_surface->w ? right_edge : window_surface->w;
    const int bottom = bottom_edge < window_surface->h ? bottom_edge : window_surface->h;
    for (int y = 0; y < screen_height; ++y) {
        memcpy(&shown_frame[static_cast<size_t>(y) * screen_width], frame_row(y),
               sizeof(Uint32) * screen_width);
    }
    window_holds_frame = true;
    if (left >= right || top >= bottom) {
        return;
    }
    SDL_LockSurface(window_surface);
    if (paletted) {
        widen_rows<Uint8>(left, top, right, bottom);
    } else {
        widen_rows<Uint32>(left, top, right, bottom);
    }
    SDL_UnlockSurface(window_surface);
}

static void copy_whole_frame_to_window()
{
    const FramePart whole = {0, 0, screen_width, screen_height};
    copy_to_window(whole);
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
    copy_whole_frame_to_window();
    SDL_UpdateRect(window_surface, 0, 0, 0, 0);
}

// Holds the frame until one refresh after it was handed to the flip. A
// signal cuts the sleep short; the rest of the hold is slept all the same
// (the signal is acted on just after it).
static void hold_frame_from(struct timespec handed)
{
    struct timespec until = handed;
    const long nanoseconds_per_second = 1000000000L;
    until.tv_nsec += static_cast<long>(frame_hold_milliseconds * 1000000.0);
    until.tv_sec += until.tv_nsec / nanoseconds_per_second;
    until.tv_nsec %= nanoseconds_per_second;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR) {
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
// held is left to a wait that follows it (the title's, the result's). Only
// the part that changed is copied. The hold counts from the moment the frame
// is handed to the flip, so that each frame is on the display from the end
// of its flip to the end of the next, one refresh, however long flips take
// on a large screen.
void platform_present_frame(SDL_Surface *)
{
    SDL_PumpEvents();
    if (take_events_of_the_frame_before(next_queued_event)) {
        leave_on_request();
    }
    take_desktop_requests();
    if (window_holds_frame) {
        const FramePart part = changed_part();
        if (part.right > 0) {
            copy_to_window(part);
        }
    } else {
        copy_whole_frame_to_window();
    }
    struct timespec handed;
    clock_gettime(CLOCK_MONOTONIC, &handed);
    SDL_Flip(window_surface);
    hold_frame_from(handed);
}
