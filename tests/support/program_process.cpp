/*
 * Starts programs for the tests, waits for them within a time bound and gathers how they ended and
 * what they printed. start_process chooses where the output goes and has start_in_folder launch
 * the program; wait_for_program polls it, empties its pipe and kills it at the deadline, and
 * program_exit turns the wait status and the captured output into a ProgramExit. Captured standard
 * error may also go to a test listener's files, which are printed when the test fails. A process
 * is to be waited for or killed once, since that collects its status and closes its pipe. The
 * remaining functions watch a running program through its log or /proc.
 */
#include "program_process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const auto poll_interval = std::chrono::milliseconds(5);

fs::path path_from_environment(const char *name)
{
    const char *value = std::getenv(name);
    // A variable set to nothing counts as not set, so a test stops here with a clear message
    // rather than with an empty path.
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return value;
}

// Moves whatever the pipe holds now into output; true once the pipe is at its end.
bool drain_pipe(int pipe, std::string &output)
{
    char buffer[4096];
    // On a nonblocking pipe the loop ends with EAGAIN once nothing is waiting, and the answer is
    // false. An interrupted read also answers false and leaves the rest to the next call; any
    // other error counts as the end.
    for (;;) {
        ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got > 0)
            output.append(buffer, static_cast<size_t>(got));
        else if (got == 0)
            return true;
        else
            return errno != EINTR && errno != EAGAIN;
    }
}

ProgramExit program_exit(const ProgramProcess &process, int status, std::string piped)
{
    ProgramExit result;
    if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signalled = true;
        result.signal = WTERMSIG(status);
    }
    if (process.stdout_pipe >= 0) {
        // Every writer has gone with the process, so the pipe ends after what is left.
        fcntl(process.stdout_pipe, F_SETFL, 0);
        // With O_NONBLOCK cleared, this reads through to the end of the pipe instead of stopping
        // when it is empty for a moment. The text follows what wait_for_program had already
        // drained into piped.
        drain_pipe(process.stdout_pipe, piped);
        close(process.stdout_pipe);
        result.output = piped;
    } else {
        // A program whose output went to a device has no stdout_file, so its output comes back
        // empty.
        result.output = read_file(process.stdout_file);
    }
    if (!process.stderr_file.empty())
        result.errors = read_file(process.stderr_file);
    return result;
}

// The standard error of every program started in the running test, captured
// where it outlives the test's own folders; printed after the test when it
// fails, so that a library's complaint or a sanitizer's report that ended
// the program is in the log beside the failure.
class ErrorsOnFailure : public testing::EmptyTestEventListener {
  public:
    // The folder is made at the first request, so a test that starts no program makes none. The
    // files are numbered from 1 in the order of the starts: 1.stderr, 2.stderr.
    fs::path next_file()
    {
        if (!folder)
            folder = std::make_unique<ScratchFolder>("errors");
        fs::path file = folder->path / (std::to_string(files.size() + 1) + ".stderr");
        files.push_back(file);
        return file;
    }

  private:
    void OnTestStart(const testing::TestInfo &) override
    {
        // Drops files handed out between tests, for example in a suite's set-up, so that a failure
        // shows only the test's own programs.
        forget();
    }

    void OnTestEnd(const testing::TestInfo &test) override
    {
        if (test.result()->Failed()) {
            for (const fs::path &file : files) {
                std::string errors = read_file(file);
                if (!errors.empty() && errors.back() != '\n')
                    errors += '\n';
                std::cout << "--- standard error of a program this test started"
                          << (errors.empty() ? ": nothing\n" : ":\n" + errors);
            }
            std::cout << std::flush;
        }
        forget();
    }

    // Folder and list go together: the numbering starts at 1 again, and a new folder keeps the
    // names from meeting old files.
    void forget()
    {
        folder.reset();
        files.clear();
    }

    std::unique_ptr<ScratchFolder> folder;
    std::vector<fs::path> files;
};

ErrorsOnFailure &errors_on_failure()
{
    // The listeners own what they are given and outlive every test.
    static ErrorsOnFailure *listener = [] {
        // Made at the first capture, which may be in the middle of a test. The listener then
        // misses that test's start but still hears its end, so next_file must not depend on
        // OnTestStart having run.
        auto *made = new ErrorsOnFailure;
        testing::UnitTest::GetInstance()->listeners().Append(made);
        return made;
    }();
    return *listener;
}

} // namespace

fs::path program_path()
{
    return path_from_environment("ORBITRAK_PROGRAM");
}

fs::path test_driver_path()
{
    return path_from_environment("ORBITRAK_TEST_DRIVER");
}

fs::path data_dir()
{
    return path_from_environment("ORBITRAK_DATA_DIR");
}

void copy_data_files(const fs::path &folder)
{
    copy_data_files(data_dir(), folder);
}

namespace {

// Starts `executable` (looked up on PATH where it has no slash) with the given
// arguments and environment in folder, as StartOptions says.
ProgramProcess start_process(const std::string &executable, std::vector<std::string> arguments,
                             const Environment &environment, const fs::path &folder,
                             const StartOptions &options)
{
    Start start;
    start.command = std::move(arguments);
    // The executable becomes argument zero, so callers pass only the arguments that follow it.
    start.command.insert(start.command.begin(), executable);
    start.environment = environment;
    start.folder = folder;
    start.stderr_to_stdout = options.stderr_to_stdout;
    start.stderr_closed = options.stderr_closed;
    start.stdin_empty = true;
    // The program starts as from a menu: nothing blocked, the two interrupt
    // signals as the test asks, whatever the test runner inherited.
    start.interrupt_signals = options.interrupt_signals_ignored ? InterruptSignals::ignored
                                                                : InterruptSignals::default_action;

    ProgramProcess process;
    int pipe_ends[2] = {-1, -1};
    if (options.stdout_to_pipe) {
        // Close-on-exec keeps both ends out of other programs the tests start. A copy of the write
        // end held there would keep this pipe from reaching its end.
        if (pipe2(pipe_ends, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot make a pipe for standard output");
        start.stdout_descriptor = pipe_ends[1];
    } else if (options.stdout_device.empty()) {
        // Noted in both records: Start tells the program where to write, and ProgramProcess tells
        // program_exit where to read.
        process.stdout_file = folder / ".stdout";
        start.stdout_file = process.stdout_file;
    } else {
        start.stdout_file = options.stdout_device;
    }
    if (options.capture_stderr)
        process.stderr_file = errors_on_failure().next_file();
    start.stderr_file = process.stderr_file;

    process.pid = start_in_folder(start);
    if (options.stdout_to_pipe) {
        // The parent's copy of the write end must go, or the pipe would never end and the last,
        // blocking drain in program_exit would wait forever.
        close(pipe_ends[1]);
        // Lets wait_for_program drain between polls without getting stuck. The flag belongs to the
        // read end alone, so the program's own writes still block as usual.
        fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
        process.stdout_pipe = pipe_ends[0];
    }
    return process;
}

} // namespace

std::map<std::string, std::string>
program_environment(const std::map<std::string, std::string> &variables)
{
    Driving driving;
    driving.driver = test_driver_path();
    // Each test asks for its own presses, frame log and menu.
    driving.presses.clear();
    driving.menu_left_out = false;
    driving.variables = variables;
    return driven_environment(own_environment(), driving, fs::path());
}

ProgramProcess start_program(const fs::path &folder,
                             const std::map<std::string, std::string> &variables,
                             const StartOptions &options)
{
    // Without an executable of its own, the test runs the one named in the environment, which is
    // looked up only in that case.
    const fs::path executable = options.executable.empty() ? program_path() : options.executable;
    return start_process(executable.string(), options.arguments, program_environment(variables),
                         folder, options);
}

// Runs a command to its end in the current folder with the test runner's own environment, without
// the driver's variables. The command must hold at least the executable; with errors_too its
// standard error is mixed into output.
ProgramExit run_command(const std::vector<std::string> &command, std::chrono::milliseconds bound,
                        bool errors_too)
{
    StartOptions options;
    options.stdout_to_pipe = true;
    options.stderr_to_stdout = errors_too;
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    return wait_for_program(
        start_process(command.at(0), arguments, own_environment(), fs::current_path(), options),
        bound);
}

ProgramExit run_in_child(const fs::path &folder, const std::function<void()> &work,
                         std::chrono::milliseconds bound)
{
    ProgramProcess process;
    process.stdout_file = folder / ".stdout";
    process.stderr_file = folder / ".stderr";
    // Empties the stdio buffers first; otherwise the child would inherit a copy of any waiting
    // text and write it a second time when it exits.
    std::fflush(nullptr);
    process.pid = fork();
    if (process.pid < 0)
        throw std::runtime_error("fork failed");
    if (process.pid == 0) {
        int out = open(process.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(process.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The folder is changed last because the two files above may have relative paths. On
        // failure the child leaves with 127 through _exit, which skips the exit handlers and
        // buffers it shares with the test runner.
        if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 ||
            chdir(folder.c_str()) != 0)
            _exit(127);
        work();
        // The child must not return into the test code. A normal exit flushes what work printed
        // and runs the exit handlers; status 0 means that work returned.
        std::exit(0);
    }
    return wait_for_program(process, bound);
}

bool program_running(const ProgramProcess &process)
{
    // Starts at zero because waitid reports success both for an ended and for a still running
    // child; only si_pid tells them apart. WNOWAIT leaves the status to be collected by
    // wait_for_program later.
    siginfo_t info{};
    return waitid(P_PID, process.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

ProgramExit wait_for_program(const ProgramProcess &process, std::chrono::milliseconds bound)
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    std::string piped;
    int status = 0;
    pid_t ended = 0;
    // The process is asked before the clock, so a program that has already ended is reported as
    // ended even with a bound of zero.
    while ((ended = waitpid(process.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        // A full pipe would stop a program that writes much; keep it empty.
        if (process.stdout_pipe >= 0)
            drain_pipe(process.stdout_pipe, piped);
        std::this_thread::sleep_for(poll_interval);
    }
    if (ended == 0) {
        kill(process.pid, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait is short, and it collects the process.
        // If the program ended by itself just before the kill, the status shows that, but
        // timed_out is set all the same.
        waitpid(process.pid, &status, 0);
        ProgramExit result = program_exit(process, status, piped);
        result.timed_out = true;
        return result;
    }
    return program_exit(process, status, piped);
}

ProgramExit run_program(const fs::path &folder, const std::map<std::string, std::string> &variables,
                        std::chrono::milliseconds bound, const StartOptions &options)
{
    return wait_for_program(start_program(folder, variables, options), bound);
}

ProgramExit kill_program(const ProgramProcess &process)
{
    kill(process.pid, SIGKILL);
    int status = 0;
    waitpid(process.pid, &status, 0);
    return program_exit(process, status, std::string());
}

// A file that cannot be opened reads as empty text, which the /proc readers below take as no data.
std::string read_file(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool wait_until(const std::function<bool()> &condition, std::chrono::milliseconds bound)
{
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        // Tested before the clock, so the condition is tried at least once, and once more after
        // the last sleep. The bound does not interrupt a condition that is itself slow.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(poll_interval);
    }
}

SchedulerTimes this_thread_scheduler_times()
{
    SchedulerTimes times;
    std::istringstream fields(read_file("/proc/thread-self/schedstat"));
    // The first two fields are the time spent running and the time spent waiting for a processor,
    // in nanoseconds. If either is missing both are reset, so that half a reading is never
    // returned.
    if (!(fields >> times.run >> times.waiting))
        times = SchedulerTimes();
    return times;
}

bool wait_for_frames(const fs::path &log, size_t frames, std::chrono::milliseconds bound)
{
    return wait_until([&] { return read_frame_log(log).size() >= frames; }, bound);
}

namespace {

// User and system time from a /proc stat file, in clock ticks; -1 when it
// cannot be read.
long long cpu_ticks_in(const fs::path &stat_file)
{
    std::string stat = read_file(stat_file);
    // The name stands in brackets and may itself hold spaces or brackets, as in "7 (a) b) S 1", so
    // only the last bracket surely ends it.
    size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return -1;
    // Fields after the name: state is field 3, utime field 14, stime field 15.
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    long long user = 0, system = 0;
    // Counts from 3 because the id and the name, fields 1 and 2, were cut off above.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::stoll(field);
        if (number == 15)
            system = std::stoll(field);
    }
    return user + system;
}

} // namespace

long long main_thread_cpu_ticks(const ProgramProcess &process)
{
    // The main thread's task has the process's id; the SDL threads beside it
    // keep running even when it is stuck, so the process total would not do.
    std::string pid = std::to_string(process.pid);
    return cpu_ticks_in(fs::path("/proc") / pid / "task" / pid / "stat");
}

// The total over the process's threads, unlike main_thread_cpu_ticks.
long long process_cpu_ticks(const ProgramProcess &process)
{
    return cpu_ticks_in(fs::path("/proc") / std::to_string(process.pid) / "stat");
}

bool wait_for_cpu_progress(const ProgramProcess &process, long long ticks,
                           std::chrono::milliseconds bound)
{
    // A process whose times cannot be read gives -1 and so false at once, without waiting.
    // Otherwise the goal is relative: from 40 ticks with 5 asked for, the wait ends at 45.
    long long start = main_thread_cpu_ticks(process);
    return start >= 0 &&
           wait_until([&] { return main_thread_cpu_ticks(process) >= start + ticks; }, bound);
}

// SIGUSR1 ends a process that has no handler for it, so the program must have installed one before
// this is called.
void request_press(const ProgramProcess &process)
{
    kill(process.pid, SIGUSR1);
}

// Splits at newlines and keeps empty lines: "a\n\nb" gives "a", "" and "b". A newline at the very
// end adds no further line, and a last line without one is still included.
std::vector<std::string> output_lines(const std::string &output)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    if (start < output.size())
        lines.push_back(output.substr(start));
    return lines;
}
