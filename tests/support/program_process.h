// Runs the real orbitrak executable as a child process, in a working folder of
// the test's, with the test driver preloaded, and watches it from outside:
// its frame log (read by frame_log.h), its CPU time, its exit. Every wait is
// bounded. Any other command a test runs, it runs the same way (run_command).
#ifndef ORBITRAK_PROGRAM_PROCESS_H
#define ORBITRAK_PROGRAM_PROCESS_H

#include "frame_log.h"
#include "program_start.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Paths CMake passes in through the environment of the test.
std::filesystem::path program_path();     // ORBITRAK_PROGRAM: the executable under test
std::filesystem::path test_driver_path(); // ORBITRAK_TEST_DRIVER: the preload library
std::filesystem::path data_dir();         // ORBITRAK_DATA_DIR: the shipped data files

// Copies the shipped font, picture and icon from data_dir() into folder, as
// they lie beside the program. (ScratchFolder is program_start.h's.)
void copy_data_files(const std::filesystem::path &folder);

struct ProgramProcess {
    pid_t pid = -1;
    std::filesystem::path stdout_file; // the child's standard output, when a file
    int stdout_pipe = -1;              // the read end, when standard output is a pipe
    std::filesystem::path stderr_file; // the child's standard error, when captured
};

// How the child is started, beyond its environment.
struct StartOptions {
    bool stdout_to_pipe = false; // a pipe the test reads instead of a file
    // Started with SIGINT and SIGTERM ignored, as a shell's background job is;
    // otherwise both have their default action.
    bool interrupt_signals_ignored = false;
    // Standard error into a file the test reads; otherwise the test's own.
    bool capture_stderr = false;
    bool stderr_to_stdout = false;      // standard error into standard output, in order
    bool stderr_closed = false;         // started with standard error closed, as by 2>&-
    std::vector<std::string> arguments; // after the program's name
    // Standard output onto this device (such as /dev/full), not read back.
    std::filesystem::path stdout_device;
    // Run by start_program instead of the program under test: a copy of it elsewhere.
    std::filesystem::path executable;
};

// The environment the program gets: the test's own, SDL on its dummy drivers,
// the test driver preloaded, then `variables` (an empty value removes a variable).
std::map<std::string, std::string>
program_environment(const std::map<std::string, std::string> &variables);

// Starts the program in folder with program_environment(variables).
// Standard output goes to a file in folder unless the options ask for a pipe.
ProgramProcess start_program(const std::filesystem::path &folder,
                             const std::map<std::string, std::string> &variables,
                             const StartOptions &options = StartOptions());

struct ProgramExit {
    bool exited = false; // ended by exit; see status
    int status = -1;     // exit status
    bool signalled = false;
    int signal = 0;
    bool timed_out = false; // killed by the test after the bound
    std::string output;     // all of standard output
    std::string errors;     // all of standard error, when captured
};

// Waits for the program to end, at most `bound`; kills it after that.
ProgramExit wait_for_program(const ProgramProcess &process, std::chrono::milliseconds bound);

// Starts the program and waits for it: start_program, then wait_for_program.
ProgramExit run_program(const std::filesystem::path &folder,
                        const std::map<std::string, std::string> &variables,
                        std::chrono::milliseconds bound = std::chrono::seconds(60),
                        const StartOptions &options = StartOptions());

// Runs a command (command[0] looked up on PATH) with the test's environment,
// in its working folder, to its end, at most `bound`; killed after that. Its
// standard output is captured, with its standard error where errors_too.
ProgramExit run_command(const std::vector<std::string> &command, std::chrono::milliseconds bound,
                        bool errors_too = false);

// Runs `work` in a forked child of the test working in folder, with its
// standard output and error in folder's .stdout and .stderr, then ends the
// child with exit(0) (work may end it itself); at most `bound`, killed after that.
ProgramExit run_in_child(const std::filesystem::path &folder, const std::function<void()> &work,
                         std::chrono::milliseconds bound);

// True while the process exists and has not ended.
bool program_running(const ProgramProcess &process);

// Ends the program with SIGKILL and reaps it.
ProgramExit kill_program(const ProgramProcess &process);

// Reads a whole file; empty if it does not exist.
std::string read_file(const std::filesystem::path &file);

// The lines of an output, without their newlines; a last line without one too.
std::vector<std::string> output_lines(const std::string &output);

// Polls `condition` every few milliseconds until it holds (true) or `bound`
// has passed (false).
bool wait_until(const std::function<bool()> &condition, std::chrono::milliseconds bound);

// Waits until the frame log holds at least `frames` frames, at most `bound`.
bool wait_for_frames(const std::filesystem::path &log, size_t frames,
                     std::chrono::milliseconds bound);

// The calling thread's time on a processor and waiting for one so far, in
// nanoseconds (/proc's schedstat); both -1 where /proc cannot tell. Between
// two readings, the time that passed less both is the time the thread slept,
// however busy the machine.
struct SchedulerTimes {
    long long run = -1;
    long long waiting = -1;
};
SchedulerTimes this_thread_scheduler_times();

// CPU time of the program's main thread (user + system), in clock ticks.
// Used to tell a thread that still runs from one that is blocked for good.
long long main_thread_cpu_ticks(const ProgramProcess &process);

// CPU time of the whole process, every thread, in clock ticks.
long long process_cpu_ticks(const ProgramProcess &process);

// Waits until the main thread has used `ticks` more clock ticks of CPU, at most `bound`.
bool wait_for_cpu_progress(const ProgramProcess &process, long long ticks,
                           std::chrono::milliseconds bound);

// Asks the test driver for one button press (ORBITRAK_TEST_PRESS_ON_SIGUSR1).
void request_press(const ProgramProcess &process);

#endif
