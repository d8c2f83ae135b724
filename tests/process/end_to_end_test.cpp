// The shipped executable, unmodified, run as a process on SDL's dummy drivers:
// what a user of the device sees of it from outside.
#include "process_checks.h"

#include <csignal>
#include <cstring>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const int interrupt_signals[] = {SIGINT, SIGTERM};
const long long cpu_ticks_after_signal = 5;

bool signal_in_mask(unsigned long long mask, int signal)
{
    return (mask >> (signal - 1)) & 1;
}

struct FullRunCase {
    const char *name;
    bool stdout_to_pipe;
    bool menu_present;
    bool interrupt_signals_ignored; // as the program was started
};

void PrintTo(const FullRunCase &run, std::ostream *out)
{
    *out << run.name;
}

class FullRun : public testing::TestWithParam<FullRunCase> {};

// Presses after the title and after the result screen: the whole run, then the
// hand-back to the menu, or the exit where there is no menu.
TEST_P(FullRun, PresentsEveryFrameWritesTheConsoleLineOnceAndHandsBack)
{
    const FullRunCase &run = GetParam();
    RunFolder folder(run.name);
    auto variables = run.menu_present ? folder.with_menu_stand_in() : folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] = presses_after_title_and_result();
    variables["ORBITRAK_TEST_PASSED_ON"] = "a value the menu must see, with spaces";
    StartOptions options;
    options.stdout_to_pipe = run.stdout_to_pipe;
    options.interrupt_signals_ignored = run.interrupt_signals_ignored;

    ProgramExit ended = run_program(folder.work, variables, run_bound, options);

    ASSERT_FALSE(ended.timed_out);
    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(run_frame_count));
    // Exactly once, and whole, whether or not the process was replaced.
    EXPECT_EQ(ended.output, std::string(console_line) + "\n");

    MenuRecord menu = read_menu_record(folder.menu_record);
    ASSERT_EQ(menu.started, run.menu_present);
    if (!run.menu_present)
        return;
    EXPECT_EQ(menu.arguments, std::vector<std::string>{menu_program});
    EXPECT_EQ(fs::path(menu.working_folder), fs::canonical(folder.menu_folder));
    EXPECT_EQ(menu.environment, program_environment(variables));
    for (int signal : interrupt_signals)
        EXPECT_EQ(signal_in_mask(menu.ignored_signals, signal), run.interrupt_signals_ignored)
            << "the menu gets signal " << signal << " as the program was given it";
    // The desktop ignores SIGPIPE while it runs; the menu gets it back.
    EXPECT_FALSE(signal_in_mask(menu.ignored_signals, SIGPIPE));
}

INSTANTIATE_TEST_SUITE_P(Runs, FullRun,
                         testing::Values(FullRunCase{"StandInMenuOutputToFile", false, true, false},
                                         FullRunCase{"StandInMenuOutputToPipeSignalsIgnored", true,
                                                     true, true},
                                         FullRunCase{"NoMenuOutputToFile", false, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The program's own time on the title, as its poll times record it: a wait that
// gave up, or took no press for a press, after seconds would show here.
TEST(Waiting, WithoutAPressTheTitleScreenStays)
{
    const auto unattended = std::chrono::seconds(3);
    RunFolder folder("no-press");
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_POLL_TIMES"] = folder.poll_times.string();
    ProgramProcess program = start_program(folder.work, variables);
    ProgramGuard guard(program);
    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound));

    std::optional<LoggedPoll> poll =
        wait_for_polling_after(folder, title_frame, unattended, run_bound);

    ASSERT_TRUE(poll) << "the program was not seen looking for events " << unattended.count()
                      << " s after its title";
    EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(title_frame));
    EXPECT_GT(poll->polls, 1) << "one poll in all that time";
    RecordProperty("title_polls", std::to_string(poll->polls));
    ProgramExit ended = kill_program(program);
    EXPECT_TRUE(ended.signalled && ended.signal == SIGKILL) << "ended before the test ended it";
}

// Each signal in turn, as a user at a terminal or a script would send them.
// (The desktop build ends on these signals: signals_test.)
TEST(DeviceSignals, DuringTheTitleLeaveTheProgramWaitingForAPress)
{
    RunFolder folder("signals-during-title");
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_ON_SIGUSR1"] = "1";
    variables["ORBITRAK_TEST_PRESS_AFTER"] = std::to_string(result_frame);
    ProgramProcess program = start_program(folder.work, variables);
    ProgramGuard guard(program);
    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound));

    for (int signal : interrupt_signals) {
        kill(program.pid, signal);
        // Still polling well after the signal: it neither ended nor got stuck.
        EXPECT_TRUE(wait_for_cpu_progress(program, cpu_ticks_after_signal, cpu_bound))
            << sigabbrev_np(signal);
        ASSERT_TRUE(program_running(program)) << "ended by " << sigabbrev_np(signal);
        EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(title_frame));
    }

    request_press(program);
    ProgramExit ended = wait_for_program(program, run_bound);
    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(run_frame_count));
}

// A press that arrives while the show is busy is no reason to cut it short.
TEST(Pressing, DuringTheShowDoesNotCutItShort)
{
    RunFolder folder("press-during-show");
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] = presses_after_title_and_result();
    // At the show's start, in its locating, on both sides of the found hold's
    // start, and within the hold.
    const int pushed_after[] = {first_show_frame, frame_in_stage(Stage::show),
                                first_found_frame - 1, first_found_frame,
                                first_found_frame + found_frame_count / 2};
    std::string frames;
    for (int frame : pushed_after)
        frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    variables["ORBITRAK_TEST_PUSH_AT"] = frames;

    ProgramExit ended = run_program(folder.work, variables, run_bound);

    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.status, 0);
    // Every locating and found frame, then the result screen.
    EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(run_frame_count));
}

} // namespace
