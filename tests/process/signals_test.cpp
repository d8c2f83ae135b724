// Bursts of interrupt and termination signals, as a user's shell or a
// careless script sends them, at every stage of a run: during the title
// screen's wait, during the show and during the result screen's wait. None of
// them may end the program or leave it stuck: a press still carries it on and
// the run ends as it would without them.
#include "process_checks.h"

#include <csignal>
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

class SignalBursts : public testing::TestWithParam<int> {};

TEST_P(SignalBursts, NeitherEndNorStopTheRun)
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
    ASSERT_TRUE(after_burst == result_frame ||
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
    EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(result_frame));
    EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
}

INSTANTIATE_TEST_SUITE_P(Runs, SignalBursts, testing::Range(1, run_count + 1));

} // namespace
