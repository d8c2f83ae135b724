// A desktop screen that waits for a key leaves the processor alone: the whole
// process, every thread, measured over seconds of the title and the result
// screen. The bound is generous (a busy core is 100 %); the real figure is the
// benchmark's. The device busy-waits by design: the desktop build's test only.
#include "process_checks.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

const auto settle = std::chrono::milliseconds(500); // after the screen is presented
const auto measured = std::chrono::seconds(2);
const double most_of_a_core_while_waiting = 0.25;

double share_of_a_core(const ProgramProcess &program)
{
    const long long ticks_per_second = sysconf(_SC_CLK_TCK);
    long long before = process_cpu_ticks(program);
    std::this_thread::sleep_for(measured);
    long long used = process_cpu_ticks(program) - before;
    return static_cast<double>(used) / ticks_per_second /
           std::chrono::duration<double>(measured).count();
}

TEST(DesktopIdle, WaitingScreensLeaveTheProcessorAlone)
{
    RunFolder folder("idle");
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_ON_SIGUSR1"] = "1";
    ProgramProcess program = start_program(folder.work, variables);
    ProgramGuard guard(program);

    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound));
    std::this_thread::sleep_for(settle);
    double title = share_of_a_core(program);
    EXPECT_LT(title, most_of_a_core_while_waiting) << "on the title screen";

    request_press(program);
    ASSERT_TRUE(wait_for_frames(folder.frame_log, result_frame, run_bound));
    std::this_thread::sleep_for(settle);
    double result = share_of_a_core(program);
    EXPECT_LT(result, most_of_a_core_while_waiting) << "on the result screen";
    RecordProperty("title_cpu_percent", std::to_string(title * 100));
    RecordProperty("result_cpu_percent", std::to_string(result * 100));

    request_press(program);
    ProgramExit ended = wait_for_program(program, run_bound);
    EXPECT_TRUE(ended.exited && ended.status == 0);
}

} // namespace
