/*
 * Prepares the folder and environment variables for one run of the program, and reads back the
 * files that run leaves behind. A test builds a RunFolder, starts the program with one of its
 * variable maps, then waits on the logs named there. The two poll waits read their whole log
 * afresh on each try, so no state is carried between tries. A ProgramGuard declared after the
 * RunFolder is destroyed before it, so the program is stopped first.
 */
#include "process_checks.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

bool desktop_build()
{
    const char *platform = std::getenv("ORBITRAK_PLATFORM");
    // An unset variable counts as not desktop; the null check must come first, as a std::string
    // cannot be built from null.
    return platform != nullptr && std::string(platform) == "desktop";
}

MenuRecord read_menu_record(const fs::path &record)
{
    MenuRecord menu;
    std::ifstream in(record);
    if (!in)
        return menu;
    // Set once the file opens, so even an empty record counts as a start.
    menu.started = true;
    for (std::string line; std::getline(in, line);) {
        // Only the first space splits, so "arg a b" gives the one argument "a b", and a bare "arg"
        // gives an empty one.
        size_t space = line.find(' ');
        std::string key = line.substr(0, space);
        std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "arg") {
            menu.arguments.push_back(value);
        } else if (key == "cwd") {
            menu.working_folder = value;
        } else if (key == "env") {
            size_t equals = value.find('=');
            menu.environment[value.substr(0, equals)] = value.substr(equals + 1);
        } else if (key == "sigign") {
            // Hexadecimal: 4002 has bits 1 and 14 set, meaning signals 2 and 15. Text without a
            // hex digit throws.
            menu.ignored_signals = std::stoull(value, nullptr, 16);
        }
    }
    return menu;
}

// The paths derive from scratch.path, so scratch must stay the first member declared.
RunFolder::RunFolder(const std::string &name)
    : scratch(name), work(scratch.path / "work"), menu_folder(scratch.path / "menu"),
      frame_log(scratch.path / "frames.log"), menu_record(scratch.path / "menu-record.txt"),
      poll_log(scratch.path / "polls.log"), poll_times(scratch.path / "poll-times.log")
{
    fs::create_directory(work);
    fs::create_directory(menu_folder);
    copy_data_files(work);
}

std::map<std::string, std::string> RunFolder::with_menu_stand_in() const
{
    return {{"ORBITRAK_TEST_FRAME_LOG", frame_log.string()},
            {"ORBITRAK_TEST_MENU", ORBITRAK_MENU_STAND_IN},
            {"ORBITRAK_TEST_MENU_DIR", menu_folder.string()},
            {"ORBITRAK_MENU_RECORD", menu_record.string()}};
}

std::map<std::string, std::string> RunFolder::without_menu() const
{
    return {{"ORBITRAK_TEST_FRAME_LOG", frame_log.string()},
            {"ORBITRAK_TEST_MENU", (scratch.path / "no-menu-here").string()},
            {"ORBITRAK_TEST_MENU_DIR", menu_folder.string()}};
}

bool wait_for_empty_polls(const fs::path &poll_log, int frame, size_t polls,
                          std::chrono::milliseconds bound)
{
    return wait_until(
        [&] {
            std::istringstream log(read_file(poll_log));
            size_t found = 0;
            for (int logged; log >> logged;)
                found += logged == frame;
            return found >= polls;
        },
        bound);
}

std::optional<LoggedPoll> wait_for_polling_after(const RunFolder &folder, int frame,
                                                 std::chrono::nanoseconds span,
                                                 std::chrono::milliseconds bound)
{
    std::optional<LoggedPoll> seen;
    wait_until(
        [&] {
            std::vector<LoggedFrame> frames = read_frame_log(folder.frame_log);
            // Frame n sits at index n - 1, so this check must precede the lookup.
            if (frames.size() < static_cast<size_t>(frame))
                return false;
            const long long presented = frames[frame - 1].monotonic;
            // Both times come from the program's logs: presented at 1000 with a span of 500, a
            // poll at 1500 counts and one at 1499 does not.
            for (const LoggedPoll &poll : read_poll_log(folder.poll_times))
                if (poll.frame == frame && poll.monotonic - presented >= span.count()) {
                    seen = poll;
                    return true;
                }
            return false;
        },
        bound);
    // Still empty if the bound ran out.
    return seen;
}

ProgramGuard::~ProgramGuard()
{
    // Also reached when a failed ASSERT leaves the test early.
    if (program_running(process))
        kill_program(process);
}
