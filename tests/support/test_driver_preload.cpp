// Drives the real orbitrak executable from inside its own process, for the
// end-to-end tests. Loaded with LD_PRELOAD; never linked into the program.
//
// Settings, all optional, from the environment:
//   ORBITRAK_TEST_PRESS_AFTER=1,9    after each listed presented frame, push one
//                                    press of START once the program's
//                                    queue has run empty
//   ORBITRAK_TEST_PUSH_AT=100        push one press right after presenting each
//                                    listed frame, while the program is busy
//   ORBITRAK_TEST_PRESS_ON_SIGUSR1=1 each SIGUSR1 asks for one press, pushed
//                                    once the program's queue has run empty
//   ORBITRAK_TEST_FRAME_PAUSE_MS=3   sleep this long before presenting each
//                                    frame, to lengthen a show that has no hold
//   ORBITRAK_TEST_FRAME_LOG=FILE     append "<frame> <monotonic ns> <width> <height>
//                                    <run ns> <waiting ns>" per frame: the size of
//                                    the window it is shown in (on sdl12-compat SDL
//                                    2's, to which its renderer scales the flipped
//                                    surface); the last two are the presenting
//                                    thread's time on a processor and waiting for
//                                    one (/proc's schedstat)
//   ORBITRAK_TEST_QUIT_LOG=FILE      append "quit <frame>" per quit event the program takes
//   ORBITRAK_TEST_POLL_LOG=FILE      append "<frame>" per poll that finds SDL's queue
//                                    empty: the program is waiting on that frame
//   ORBITRAK_TEST_POLL_TIMES=FILE    append "poll <frame> <monotonic ns> <polls>" for
//                                    the first poll after each presented frame and
//                                    then at most every 100 ms: the program's own
//                                    record that it looked for events, and when
//   ORBITRAK_TEST_SAVE_FRAMES=DIR    save every presented frame in DIR (saved_frames.h)
//   ORBITRAK_TEST_MENU=PATH          start PATH instead of the device's menu program
//   ORBITRAK_TEST_MENU_DIR=DIR       change to DIR instead of the menu's directory
#include "buttons.h"
#include "constants.h"
#include "joystick_events.h"
#include "monotonic.h"
#include "saved_frames.h"

#include <SDL.h>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const Uint8 pressed_button = button_start;
const long long poll_log_interval_ns = 100000000LL;

int presented_frames = 0;

std::set<int> frame_list(const char *name)
{
    std::set<int> frames;
    if (const char *value = std::getenv(name)) {
        std::string list = value;
        for (size_t start = 0; start < list.size();) {
            size_t end = list.find(',', start);
            if (end == std::string::npos)
                end = list.size();
            frames.insert(std::atoi(list.substr(start, end - start).c_str()));
            start = end + 1;
        }
    }
    return frames;
}

std::set<int> &presses_when_idle()
{
    static std::set<int> frames = frame_list("ORBITRAK_TEST_PRESS_AFTER");
    return frames;
}

std::set<int> &presses_while_busy()
{
    static std::set<int> frames = frame_list("ORBITRAK_TEST_PUSH_AT");
    return frames;
}

// Presses asked for by SIGUSR1 and those already pushed. The handler only counts;
// the press is pushed by the program's own thread, in its poll.
volatile std::sig_atomic_t presses_requested = 0;
std::sig_atomic_t presses_granted = 0;

void request_press(int)
{
    presses_requested = presses_requested + 1;
}

__attribute__((constructor)) void listen_for_press_requests()
{
    if (std::getenv("ORBITRAK_TEST_PRESS_ON_SIGUSR1") == nullptr)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = request_press;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
}

bool press_due_when_idle()
{
    if (presses_granted != presses_requested) {
        ++presses_granted;
        return true;
    }
    if (!presses_when_idle().empty() && *presses_when_idle().begin() <= presented_frames) {
        presses_when_idle().erase(presses_when_idle().begin());
        return true;
    }
    return false;
}

void pause_before_frame()
{
    const char *value = std::getenv("ORBITRAK_TEST_FRAME_PAUSE_MS");
    if (value == nullptr)
        return;
    long milliseconds = std::atol(value);
    timespec pause = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

void push_press()
{
    SDL_Event event = button_event(pressed_button, true);
    SDL_PushEvent(&event);
}

// The calling thread's time on a processor and waiting in the run queue, in
// nanoseconds; what is left of the time between two readings it slept.
void scheduler_times(long long *run, long long *waiting)
{
    *run = *waiting = -1;
    if (FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(file, "%lld %lld", run, waiting) != 2)
            *run = *waiting = -1;
        std::fclose(file);
    }
}

// The size of the window the flipped surface is shown in: the surface's own,
// or on sdl12-compat SDL 2's window's, whose renderer scales the surface to it.
void shown_size(SDL_Surface *screen, int *width, int *height)
{
    *width = screen->w;
    *height = screen->h;
    auto get_window = reinterpret_cast<void *(*)()>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    void *sdl2 = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (get_window == nullptr || sdl2 == nullptr)
        return;
    auto window_size =
        reinterpret_cast<void (*)(void *, int *, int *)>(dlsym(sdl2, "SDL_GetWindowSize"));
    if (window_size != nullptr && get_window() != nullptr)
        window_size(get_window(), width, height);
    dlclose(sdl2);
}

// The frame is saved before its log line is written, so that a frame in the
// log is also a frame on disk; the times are taken first, just before the flip.
void log_frame(SDL_Surface *screen)
{
    long long now = monotonic_ns();
    long long run = 0, waiting = 0;
    scheduler_times(&run, &waiting);
    if (const char *dir = std::getenv("ORBITRAK_TEST_SAVE_FRAMES")) {
        char name[32];
        std::snprintf(name, sizeof name, saved_frame_format, presented_frames);
        std::string path = std::string(dir) + "/" + name;
        SDL_SaveBMP(screen, path.c_str());
    }
    if (const char *log = std::getenv("ORBITRAK_TEST_FRAME_LOG")) {
        int width = 0, height = 0;
        shown_size(screen, &width, &height);
        if (FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "%d %lld %d %d %lld %lld\n", presented_frames, now, width, height,
                         run, waiting);
            std::fclose(file);
        }
    }
}

// Polls since the last presented frame; the first after a frame is always
// logged, then one at most every poll_log_interval_ns, so that a program that
// polls without pause writes little.
void log_poll_time()
{
    static const char *log = std::getenv("ORBITRAK_TEST_POLL_TIMES");
    static int frame_of_count = -1;
    static long long polls = 0;
    static long long last_logged = 0;
    if (log == nullptr)
        return;
    if (frame_of_count != presented_frames) {
        frame_of_count = presented_frames;
        polls = 0;
    }
    ++polls;
    long long now = monotonic_ns();
    if (polls > 1 && now - last_logged < poll_log_interval_ns)
        return;
    last_logged = now;
    if (FILE *file = std::fopen(log, "a")) {
        std::fprintf(file, "poll %d %lld %lld\n", presented_frames, now, polls);
        std::fclose(file);
    }
}

void log_quit()
{
    if (const char *log = std::getenv("ORBITRAK_TEST_QUIT_LOG")) {
        if (FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "quit %d\n", presented_frames);
            std::fclose(file);
        }
    }
}

void log_empty_poll()
{
    if (const char *log = std::getenv("ORBITRAK_TEST_POLL_LOG")) {
        if (FILE *file = std::fopen(log, "a")) {
            std::fprintf(file, "%d\n", presented_frames);
            std::fclose(file);
        }
    }
}

template <typename Function> Function next_definition(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

// The frame is logged before it is handed to SDL_Flip, so a log line means the
// frame is complete; the desktop build's hold comes after.
int SDL_Flip(SDL_Surface *screen)
{
    static int (*real_flip)(SDL_Surface *) = next_definition<int (*)(SDL_Surface *)>("SDL_Flip");
    pause_before_frame();
    ++presented_frames;
    log_frame(screen);
    int result = real_flip(screen);
    if (presses_while_busy().erase(presented_frames))
        push_press();
    return result;
}

int SDL_PollEvent(SDL_Event *event)
{
    static int (*real_poll)(SDL_Event *) = next_definition<int (*)(SDL_Event *)>("SDL_PollEvent");
    log_poll_time();
    int taken = real_poll(event);
    if (!taken && press_due_when_idle()) {
        push_press();
        taken = real_poll(event);
    }
    if (taken && event->type == SDL_QUIT)
        log_quit();
    if (!taken)
        log_empty_poll();
    return taken;
}

int chdir(const char *path)
{
    static int (*real_chdir)(const char *) = next_definition<int (*)(const char *)>("chdir");
    const char *redirect = std::getenv("ORBITRAK_TEST_MENU_DIR");
    if (redirect && std::strcmp(path, menu_directory) == 0)
        path = redirect;
    return real_chdir(path);
}

int execl(const char *path, const char *arg, ...)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(arg));
    va_list args;
    va_start(args, arg);
    while (char *next = va_arg(args, char *))
        argv.push_back(next);
    va_end(args);
    argv.push_back(nullptr);

    const char *redirect = std::getenv("ORBITRAK_TEST_MENU");
    if (redirect && std::strcmp(path, menu_program) == 0)
        path = redirect;
    return execv(path, argv.data());
}
}
