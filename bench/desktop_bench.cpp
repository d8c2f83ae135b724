// Figures of the desktop build in a real window, for bench/desktop.sh:
//   idle:    CPU time of the whole process and of its main thread while the
//            title screen and the result screen wait for a key, and the
//            wake-ups per second of each thread and of the whole process;
//   latency: from a key press (sent with XTest, as a keyboard would) to the
//            next frame the program presents, on the title screen;
//   leaving: from Escape or a signal to the end of the process, during the
//            animation (and Escape on the result screen, in the first run);
//   show:    with "show" first, the show's length (from the first locating
//            frame's flip to the result's) and the CPU time of the whole
//            process meanwhile, every thread's, in a window or fullscreen,
//            under a window manager (openbox) as on a desktop.
// Usage: desktop_bench RUNS PROGRAM TEST_DRIVER DATA_DIR  (DISPLAY set)
//        desktop_bench show RUNS [--fullscreen] PROGRAM TEST_DRIVER DATA_DIR
// Prints "name value" lines. Nothing here passes or fails on a time.
#include "frame_log.h"
#include "frame_numbers.h"
#include "monotonic.h"
#include "program_start.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const auto bound = std::chrono::seconds(30);
const auto settle = std::chrono::milliseconds(500);
const auto idle_measured = std::chrono::seconds(10);

struct Run {
    ScratchFolder folder{"desktop"};
    fs::path frame_log = folder.path / "frames";
    pid_t pid = -1;

    // presses: the driver's, after the frames listed; none by default, as
    // the keys are sent through X.
    Run(const fs::path &program, const fs::path &driver, const fs::path &data,
        const std::vector<std::string> &options = {}, const std::string &presses = "")
    {
        copy_data_files(data, folder.path);
        Driving driving;
        driving.driver = driver;
        driving.dummy_video = false; // a real window on the display
        driving.presses = presses;
        driving.frame_log = frame_log;
        Start start = driven_start(program, folder.path, driving);
        start.command.insert(start.command.end(), options.begin(), options.end());
        pid = start_in_folder(start);
    }
    ~Run()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The frames logged so far, frame 1 first.
    std::vector<LoggedFrame> frames() const
    {
        return read_frame_log(frame_log);
    }

    bool wait_for_frames(size_t count) const
    {
        auto deadline = std::chrono::steady_clock::now() + bound;
        while (frames().size() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

// A task's schedstat: nanoseconds on a processor, nanoseconds waiting for
// one, and the times it was put on one (each wake-up counts once).
struct TaskTimes {
    long long run_ns = 0;
    long long waiting_ns = 0;
    long long runs = 0;
};

TaskTimes task_times(const fs::path &task)
{
    std::ifstream in(task / "schedstat");
    TaskTimes times;
    in >> times.run_ns >> times.waiting_ns >> times.runs;
    return times;
}

// Every task of the process by its id; the main thread's id is the process's.
std::map<std::string, TaskTimes> process_tasks(pid_t pid)
{
    std::map<std::string, TaskTimes> tasks;
    for (const auto &task :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task"))
        tasks[task.path().filename().string()] = task_times(task.path());
    return tasks;
}

// "main" for the program's own thread; others by their name and id (SDL's
// threads may all carry the program's name).
std::string task_name(pid_t pid, const std::string &task)
{
    std::ifstream in(fs::path("/proc") / std::to_string(pid) / "task" / task / "comm");
    std::string name;
    std::getline(in, name);
    return task == std::to_string(pid) ? "main" : name + "_" + task;
}

// Percent of one core used by the process and by its main thread while it
// waits, and how often each of its threads woke up.
void print_idle(const Run &run, const char *screen)
{
    std::this_thread::sleep_for(settle);
    std::map<std::string, TaskTimes> before = process_tasks(run.pid);
    long long started = monotonic_ns();
    std::this_thread::sleep_for(idle_measured);
    std::map<std::string, TaskTimes> after = process_tasks(run.pid);
    double elapsed = static_cast<double>(monotonic_ns() - started);
    long long process_ns = 0, process_runs = 0;
    for (const auto &[task, times] : after) {
        const TaskTimes was = before.count(task) ? before[task] : TaskTimes();
        const long long ran = times.run_ns - was.run_ns;
        const long long runs = times.runs - was.runs;
        process_ns += ran;
        process_runs += runs;
        const std::string name = task_name(run.pid, task);
        if (name == "main")
            std::printf("idle_%s_main_thread_percent %.2f\n", screen, 100.0 * ran / elapsed);
        std::printf("idle_%s_wakeups_per_second_%s %.1f\n", screen, name.c_str(),
                    runs / (elapsed / 1e9));
    }
    std::printf("idle_%s_process_percent %.2f\n", screen, 100.0 * process_ns / elapsed);
    std::printf("idle_%s_process_wakeups_per_second %.1f\n", screen,
                process_runs / (elapsed / 1e9));
}

// CPU time of every thread of the process so far, in nanoseconds.
long long process_cpu_ns(pid_t pid)
{
    long long total = 0;
    for (const auto &[task, times] : process_tasks(pid))
        total += times.run_ns;
    return total;
}

// Waits for the frame log to hold `count` frames, polling often, and gives
// the process's CPU time at that moment; -1 past the bound.
long long cpu_when_frames(const Run &run, size_t count)
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (run.frames().size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return process_cpu_ns(run.pid);
}

// openbox on the display for the object's life, running once its check
// window is on the root (the EWMH sign of a window manager).
struct WindowManager {
    pid_t pid = -1;

    explicit WindowManager(Display *display)
    {
        Start start;
        start.command = {"openbox"};
        start.environment = own_environment();
        start.folder = fs::current_path();
        start.stdout_file = start.stderr_file = "/dev/null";
        pid = start_in_folder(start);
        Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char *data = nullptr;
            XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                               AnyPropertyType, &type, &format, &items, &left, &data);
            if (data != nullptr)
                XFree(data);
            if (items > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::fprintf(stderr, "desktop_bench: openbox did not start\n");
    }
    ~WindowManager()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

// The show's length and the CPU time it took, per run, and their spread. A
// run that does not reach the result within the bound is counted, not measured.
int print_show(int runs, char **paths, const std::vector<std::string> &options)
{
    std::vector<double> lengths, cpu_times;
    int failed = 0;
    for (int run_number = 0; run_number < runs; ++run_number) {
        Run run(paths[0], paths[1], paths[2], options, std::to_string(title_frame));
        const long long cpu_at_start = cpu_when_frames(run, first_show_frame);
        const long long cpu_at_result = cpu_at_start < 0 ? -1 : cpu_when_frames(run, result_frame);
        if (cpu_at_result < 0) {
            std::fprintf(stderr, "desktop_bench: a show reached frame %zu only\n",
                         run.frames().size());
            ++failed;
            continue;
        }
        const std::vector<LoggedFrame> frames = run.frames();
        lengths.push_back(
            (frames[result_frame - 1].monotonic - frames[first_show_frame - 1].monotonic) / 1e9);
        cpu_times.push_back((cpu_at_result - cpu_at_start) / 1e9);
    }
    std::printf("show_failed_runs %d\n", failed);
    if (lengths.empty())
        return 1;
    for (auto [name, values] :
         {std::pair{"show_seconds", lengths}, std::pair{"show_cpu_seconds", cpu_times}}) {
        std::sort(values.begin(), values.end());
        std::printf("%s_median %.2f\n%s_min %.2f\n%s_max %.2f\n", name, values[values.size() / 2],
                    name, values.front(), name, values.back());
    }
    return 0;
}

void key(Display *display, KeySym symbol, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down ? True : False, CurrentTime);
    XFlush(display);
}

// The ways out that a desktop user has, taken in turn by the runs.
const int leaving_ways = 4;
const int leaving_signals[leaving_ways] = {0, SIGTERM, SIGINT, SIGHUP}; // 0: Escape

// Milliseconds from Escape or the signal to the end of the process, or -1 if
// it did not end within the bound.
double leave(Display *display, Run &run, int signal)
{
    long long asked = monotonic_ns();
    if (signal == 0)
        key(display, XK_Escape, true);
    else
        kill(run.pid, signal);
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (waitpid(run.pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    double taken = (monotonic_ns() - asked) / 1e6;
    run.pid = -1;
    if (signal == 0)
        key(display, XK_Escape, false);
    return taken;
}

} // namespace

int main(int argc, char **argv)
{
    const bool show = argc > 1 && std::string(argv[1]) == "show";
    const bool fullscreen = show && argc > 3 && std::string(argv[3]) == "--fullscreen";
    if (argc != (show ? 6 + fullscreen : 5)) {
        std::fprintf(stderr, "usage: desktop_bench RUNS PROGRAM TEST_DRIVER DATA_DIR\n"
                             "       desktop_bench show RUNS [--fullscreen] PROGRAM TEST_DRIVER "
                             "DATA_DIR\n");
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "desktop_bench: cannot open the display\n");
        return 1;
    }
    if (show) {
        WindowManager manager(display);
        std::vector<std::string> options;
        if (fullscreen)
            options.push_back(argv[3]);
        return print_show(std::atoi(argv[2]), argv + 3 + fullscreen, options);
    }
    const int runs = std::atoi(argv[1]);

    // Idle figures from one whole run, latency and leaving from every run.
    std::vector<double> latencies, leaving_times;
    for (int run_number = 0; run_number < runs; ++run_number) {
        Run run(argv[2], argv[3], argv[4]);
        if (!run.wait_for_frames(1))
            return 1;
        if (run_number == 0)
            print_idle(run, "title");
        else
            std::this_thread::sleep_for(settle);
        long long pressed = monotonic_ns();
        key(display, XK_Return, true);
        bool shown = run.wait_for_frames(2);
        key(display, XK_Return, false);
        if (!shown)
            return 1;
        latencies.push_back((run.frames()[1].monotonic - pressed) / 1e6);
        if (run_number == 0) {
            if (!run.wait_for_frames(static_cast<size_t>(result_frame)))
                return 1;
            print_idle(run, "result");
        } else if (!run.wait_for_frames(10)) {
            return 1;
        }
        double taken = leave(display, run, leaving_signals[run_number % leaving_ways]);
        if (taken < 0)
            return 1;
        leaving_times.push_back(taken);
    }
    std::sort(latencies.begin(), latencies.end());
    std::printf("key_to_frame_median_ms %.2f\n", latencies[latencies.size() / 2]);
    std::printf("key_to_frame_max_ms %.2f\n", latencies.back());
    std::sort(leaving_times.begin(), leaving_times.end());
    std::printf("leaving_median_ms %.2f\n", leaving_times[leaving_times.size() / 2]);
    std::printf("leaving_max_ms %.2f\n", leaving_times.back());
    XCloseDisplay(display);
    return 0;
}
