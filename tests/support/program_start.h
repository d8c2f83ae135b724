// How the C++ tests and the benchmarks start the real executable: the
// environment that drives it (SDL's dummy drivers, the test driver preloaded,
// its presses and frame log, the device's menu left out) and a fork/exec into
// a folder. Free of gtest, so that the benchmarks take it as the tests do.
#ifndef ORBITRAK_PROGRAM_START_H
#define ORBITRAK_PROGRAM_START_H

#include "frame_numbers.h"

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// A fresh, empty folder under the system's temporary folder, removed on destruction.
struct ScratchFolder {
    explicit ScratchFolder(const std::string &name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    std::filesystem::path path;
};

// Copies the shipped font, picture and icon from data into folder, as they
// lie beside the program.
void copy_data_files(const std::filesystem::path &data, const std::filesystem::path &folder);

// Variables by name.
using Environment = std::map<std::string, std::string>;

// The calling process's own environment.
Environment own_environment();

// What the driven environment adds to the one it starts from.
struct Driving {
    std::filesystem::path driver; // the test driver, preloaded last
    // Preloaded before the driver, so that they see each flip first (the RSS probe).
    std::vector<std::filesystem::path> preloads;
    bool dummy_video = true; // false: the video driver the base names, for a real window
    // ORBITRAK_TEST_PRESS_AFTER: the frames START is pressed after; empty for none.
    std::string presses = presses_after_title_and_result();
    std::filesystem::path frame_log; // ORBITRAK_TEST_FRAME_LOG; empty for none
    // The device's menu program replaced by none (no-menu in the folder), which
    // the program fails to start and ends with status 0; false: the device's own.
    bool menu_left_out = true;
    Environment variables; // set last; an empty value removes the variable
};

// base with SDL's dummy drivers and what driving asks for, for a run in folder.
Environment driven_environment(Environment base, const Driving &driving,
                               const std::filesystem::path &folder);

// What the child is given before it becomes the command. Each is left as the
// caller's where not asked for, so that the child does no more than asked
// between fork and exec.
enum class InterruptSignals { inherited, default_action, ignored };
struct Start {
    std::vector<std::string> command; // command[0] looked up on PATH where it has no slash
    Environment environment;
    std::filesystem::path folder; // the working folder
    // Standard output: this file, made or emptied (or a device such as
    // /dev/null), or else this descriptor (a pipe's end).
    std::filesystem::path stdout_file;
    int stdout_descriptor = -1;
    std::filesystem::path stderr_file; // standard error, made or emptied
    bool stderr_to_stdout = false;     // standard error into standard output, in order
    bool stderr_closed = false;        // as by 2>&-
    bool stdin_empty = false;          // standard input from /dev/null
    // SIGINT and SIGTERM as asked, with nothing blocked, as the menu starts it.
    InterruptSignals interrupt_signals = InterruptSignals::inherited;
};

// program run in folder with the driven environment over the caller's own,
// its standard output thrown away, the rest the caller's: as the benchmarks run it.
Start driven_start(const std::filesystem::path &program, const std::filesystem::path &folder,
                   const Driving &driving);

// Forks and execs start.command; the child's id. A child that cannot set up
// what is asked or exec ends with status 127.
pid_t start_in_folder(const Start &start);

#endif
