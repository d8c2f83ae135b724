// What the process tests share: a working folder with a stand-in menu, and a
// guard that never leaves a program running after its test. The lines the
// program writes and the menu it hands back to are its own (constants.h); the
// frames of a run are numbered in frame_numbers.h.
#ifndef ORBITRAK_PROCESS_CHECKS_H
#define ORBITRAK_PROCESS_CHECKS_H

#include "constants.h"
#include "frame_numbers.h"
#include "program_process.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Bounds for waits on conditions; generous, as they only limit a broken run.
const auto start_bound = std::chrono::seconds(20); // until the title screen is presented
const auto run_bound = std::chrono::seconds(60);   // a whole run, the desktop's paced show included
const auto cpu_bound = std::chrono::seconds(10);   // for a few ticks of CPU time

// True when the program under test is the desktop build (ORBITRAK_PLATFORM).
bool desktop_build();

// How the stand-in menu was started, from its record; started is false when
// it never ran.
struct MenuRecord {
    bool started = false;
    std::vector<std::string> arguments;
    std::string working_folder;
    std::map<std::string, std::string> environment;
    unsigned long long ignored_signals = 0; // bit n-1 for signal n
};

MenuRecord read_menu_record(const std::filesystem::path &record);

// A scratch folder holding the program's working folder (with the shipped
// data files), the menu's folder, the frame log and the stand-in's record.
struct RunFolder {
    explicit RunFolder(const std::string &name);
    ScratchFolder scratch;
    std::filesystem::path work;
    std::filesystem::path menu_folder;
    std::filesystem::path frame_log;
    std::filesystem::path menu_record;
    std::filesystem::path poll_log;   // written where a test sets ORBITRAK_TEST_POLL_LOG to it
    std::filesystem::path poll_times; // and ORBITRAK_TEST_POLL_TIMES

    // Driver settings that log frames and start the stand-in menu in place of
    // the device's, in menu_folder.
    std::map<std::string, std::string> with_menu_stand_in() const;
    // Driver settings that log frames and point the menu at a path that does
    // not exist, so that the hand-back fails as on a desktop system.
    std::map<std::string, std::string> without_menu() const;
};

// Waits, at most `bound`, until the poll times show the program looking for
// events `span` of its own time after it presented `frame`, with no frame
// since; that poll, or nothing. This, not a sleep of the test's, shows that
// the program went on waiting: any frame it presented before that poll is
// already in the frame log when the poll is read.
std::optional<LoggedPoll> wait_for_polling_after(const RunFolder &folder, int frame,
                                                 std::chrono::nanoseconds span,
                                                 std::chrono::milliseconds bound);

// True once the program has found SDL's queue empty `polls` times with
// `frame` the last frame it presented (the driver's poll log): it is waiting
// for a button on that frame, and has taken everything that came before.
bool wait_for_empty_polls(const std::filesystem::path &poll_log, int frame, size_t polls,
                          std::chrono::milliseconds bound);

// Kills the program at the end of the test if it is still running.
struct ProgramGuard {
    explicit ProgramGuard(const ProgramProcess &process) : process(process)
    {
    }
    ~ProgramGuard();
    ProgramGuard(const ProgramGuard &) = delete;
    ProgramGuard &operator=(const ProgramGuard &) = delete;
    ProgramProcess process;
};

#endif
