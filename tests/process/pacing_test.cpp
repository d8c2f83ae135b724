// The pace of the show. The desktop build holds each presented frame for one
// refresh of a 60 Hz display, so that a person sees the satellite move; the
// device build presents each frame as soon as its work is done. Each bound
// holds however busy the machine is: the hold is a least time, and the
// device's show is judged by the time its thread slept, not by its length.
#include "process_checks.h"

#include <gtest/gtest.h>

namespace {

const long long nanoseconds_per_second = 1000000000LL;
const long long refresh_nanoseconds = nanoseconds_per_second / 60; // rounded down

// A full run's frame log: frame n at index n - 1.
std::vector<LoggedFrame> run_and_log_frames()
{
    RunFolder folder("pacing");
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] = presses_after_title_and_result();
    ProgramExit ended = run_program(folder.work, variables, run_bound);
    EXPECT_TRUE(ended.exited && ended.status == 0);
    std::vector<LoggedFrame> frames = read_frame_log(folder.frame_log);
    EXPECT_EQ(frame_numbers(frames), frames_up_to(run_frame_count));
    return frames;
}

// From the start of the first locating frame's flip to that of the result screen.
long long show_nanoseconds(const std::vector<LoggedFrame> &frames)
{
    return frames[result_frame - 1].monotonic - frames[first_show_frame - 1].monotonic;
}

TEST(DesktopPacing, HoldsEveryShowFrameForOneRefresh)
{
    std::vector<LoggedFrame> frames = run_and_log_frames();
    ASSERT_EQ(frames.size(), static_cast<size_t>(run_frame_count));

    EXPECT_GE(show_nanoseconds(frames), show_frame_count * refresh_nanoseconds);
    for (int frame = first_show_frame; frame < result_frame; ++frame) {
        long long held = frames[frame].monotonic - frames[frame - 1].monotonic;
        EXPECT_GE(held, refresh_nanoseconds) << "frame " << frame << " was held too briefly";
    }
    RecordProperty("show_milliseconds", std::to_string(show_nanoseconds(frames) / 1000000));
}

// The device's frames last as long as their work; the show must not be held.
// Its thread's time between the first show frame and the result is all on a
// processor or waiting for one (the scheduler's own account, which a busy
// machine or a sanitizer lengthens alike); what is left it slept. A held show
// sleeps a refresh per frame, far more than the bound.
TEST(DevicePacing, DoesNotHoldFrames)
{
    std::vector<LoggedFrame> frames = run_and_log_frames();
    ASSERT_EQ(frames.size(), static_cast<size_t>(run_frame_count));
    const LoggedFrame &first = frames[first_show_frame - 1];
    const LoggedFrame &result = frames[result_frame - 1];
    ASSERT_GE(first.run, 0) << "no scheduler statistics in /proc";

    const long long busy = (result.run - first.run) + (result.waiting - first.waiting);
    const long long slept = show_nanoseconds(frames) - busy;
    EXPECT_LT(slept, show_frame_count * refresh_nanoseconds / 2)
        << "the show took " << show_nanoseconds(frames) / 1000000 << " ms, " << busy / 1000000
        << " ms of them running or ready to run";
    RecordProperty("show_milliseconds", std::to_string(show_nanoseconds(frames) / 1000000));
    RecordProperty("slept_milliseconds", std::to_string(slept / 1000000));
}

} // namespace
