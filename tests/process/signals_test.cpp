// Interrupt, termination and hang-up signals at every stage of a run: during
// the title screen's wait, during the show and during the result screen's wait.
// On the device none of them may end the program or leave it stuck: a press
// still carries it on. On a desktop each ends the program at once, by that
// signal, with its console line out.
#include "process_checks.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

const int signals_per_burst = 150;         // three bursts: several hundred per run
const int longest_gap_microseconds = 3000; // gaps drawn from 0 to 3 ms
const int run_count = 3;
const char show_frame_pause_milliseconds[] = "3"; // a show long enough for a burst
                                                  // where frames are not held
const long long cpu_ticks_after_burst = 5;

// Sends SIGINT and SIGTERM, drawn at random, with random gaps.
void send_burst(pid_t pid, std::mt19937 &random)
{
    std::uniform_int_distribution<int> gap(0, longest_gap_microseconds);
    std::bernoulli_distribution interrupt;
    for (int sent = 0; sent < signals_per_burst; ++sent) {
        kill(pid, interrupt(random) ? SIGINT : SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(gap(random)));
    }
}

class DeviceSignalBursts : public testing::TestWithParam<int> {};

// Bursts, as a user's shell or a careless script sends them.
TEST_P(DeviceSignalBursts, NeitherEndNorStopTheRun)
{
    const unsigned seed = std::random_device()();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    RunFolder folder("signals-" + std::to_string(GetParam()));
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_ON_SIGUSR1"] = "1";
    variables["ORBITRAK_TEST_FRAME_PAUSE_MS"] = show_frame_pause_milliseconds;
    ProgramProcess program = start_program(folder.work, variables);
    ProgramGuard guard(program);
    auto frames_logged = [&] { return read_frame_log(folder.frame_log).size(); };

    // The title screen's wait.
    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound));
    send_burst(program.pid, random);
    ASSERT_TRUE(wait_for_cpu_progress(program, cpu_ticks_after_burst, cpu_bound))
        << "the title screen's wait stopped polling";
    ASSERT_TRUE(program_running(program));
    EXPECT_EQ(frames_logged(), 1u);
    request_press(program);

    // The show: frames go on being presented through the burst and after it.
    ASSERT_TRUE(wait_for_frames(folder.frame_log, first_show_frame, run_bound))
        << "the press after the title screen was not taken";
    send_burst(program.pid, random);
    const size_t after_burst = frames_logged();
    ASSERT_TRUE(after_burst == static_cast<size_t>(result_frame) ||
                wait_for_frames(folder.frame_log, after_burst + 1, run_bound))
        << "the show stopped at frame " << after_burst;
    ASSERT_TRUE(wait_for_frames(folder.frame_log, result_frame, run_bound));

    // The result screen's wait.
    send_burst(program.pid, random);
    ASSERT_TRUE(wait_for_cpu_progress(program, cpu_ticks_after_burst, cpu_bound))
        << "the result screen's wait stopped polling";
    ASSERT_TRUE(program_running(program));
    request_press(program);

    ProgramExit ended = wait_for_program(program, run_bound);
    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(run_frame_count));
    EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
}

INSTANTIATE_TEST_SUITE_P(Runs, DeviceSignalBursts, testing::Range(1, run_count + 1));

struct LeavingCase {
    int signal;
    Stage stage;
};

void PrintTo(const LeavingCase &leaving, std::ostream *out)
{
    *out << sigabbrev_np(leaving.signal) << stage_name(leaving.stage);
}

// Enough runs of each case to catch a signal that sometimes lands at a bad
// moment; the stages are reached in frames presented.
const int desktop_runs_per_case = 3;
// Only a program that does not end comes near it, under a sanitizer and beside
// other tests too; bench/desktop.sh measures how long leaving takes.
const auto leaving_bound = std::chrono::seconds(30);

class DesktopSignals : public testing::TestWithParam<LeavingCase> {};

TEST_P(DesktopSignals, EndTheProgramBySignalWithItsLineOut)
{
    const LeavingCase leaving = GetParam();
    for (int run = 1; run <= desktop_runs_per_case; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        RunFolder folder("leaving-" + std::to_string(leaving.signal));
        auto variables = folder.without_menu();
        if (leaving.stage != Stage::title)
            variables["ORBITRAK_TEST_PRESS_AFTER"] =
                std::to_string(title_frame); // into the show, then to the result
        StartOptions options;
        options.stdout_to_pipe = true; // block-buffered: only a flush gets the line out
        ProgramProcess program = start_program(folder.work, variables, options);
        ProgramGuard guard(program);

        const size_t stage_frame = frame_in_stage(leaving.stage);
        ASSERT_TRUE(wait_for_frames(folder.frame_log, stage_frame, run_bound));
        kill(program.pid, leaving.signal);
        ProgramExit ended = wait_for_program(program, leaving_bound);

        ASSERT_FALSE(ended.timed_out) << "still running after " << sigabbrev_np(leaving.signal);
        ASSERT_TRUE(ended.signalled) << "exited with status " << ended.status;
        EXPECT_EQ(ended.signal, leaving.signal);
        EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
        size_t frames = read_frame_log(folder.frame_log).size();
        EXPECT_GE(frames, stage_frame);
        if (leaving.stage != Stage::show)
            EXPECT_EQ(frames, stage_frame) << "no frame follows a waiting screen";
        else
            EXPECT_LT(frames, static_cast<size_t>(result_frame)) << "the show ran on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SignalsAndStages, DesktopSignals,
    testing::Values(LeavingCase{SIGINT, Stage::title}, LeavingCase{SIGTERM, Stage::title},
                    LeavingCase{SIGHUP, Stage::title}, LeavingCase{SIGINT, Stage::show},
                    LeavingCase{SIGTERM, Stage::show}, LeavingCase{SIGHUP, Stage::show},
                    LeavingCase{SIGINT, Stage::result}, LeavingCase{SIGTERM, Stage::result},
                    LeavingCase{SIGHUP, Stage::result}),
    [](const auto &info) {
        return std::string(sigabbrev_np(info.param.signal)) + stage_name(info.param.stage);
    });

} // namespace
