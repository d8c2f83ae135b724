// The test driver's logs as the tests and the benchmarks read them back: its
// frame log and its poll times. Each reader takes the complete lines written
// so far, so that a log can be read while the program still writes it. Free
// of gtest, as program_start.h is.
#ifndef ORBITRAK_FRAME_LOG_H
#define ORBITRAK_FRAME_LOG_H

#include <filesystem>
#include <vector>

// One line of the driver's frame log (ORBITRAK_TEST_FRAME_LOG).
struct LoggedFrame {
    int frame = 0;           // 1 for the title screen, counting every presented frame
    long long monotonic = 0; // CLOCK_MONOTONIC in nanoseconds, just before the flip
    int width = 0;           // of the surface flipped: the window on a desktop
    int height = 0;
    long long run = 0;     // the presenting thread's time on a processor so far, in nanoseconds
    long long waiting = 0; // and waiting for one; -1 for both where /proc cannot tell
};

// The complete lines of a frame log written so far.
std::vector<LoggedFrame> read_frame_log(const std::filesystem::path &log);

// The frame numbers of a log, in the order they were presented.
std::vector<int> frame_numbers(const std::vector<LoggedFrame> &frames);

// One line of the driver's poll times (ORBITRAK_TEST_POLL_TIMES): the
// program looked for events `polls` times since frame `frame` was presented,
// the last of them at `monotonic`.
struct LoggedPoll {
    int frame = 0;
    long long monotonic = 0;
    long long polls = 0;
};

// The complete lines of a poll times log written so far.
std::vector<LoggedPoll> read_poll_log(const std::filesystem::path &log);

#endif
