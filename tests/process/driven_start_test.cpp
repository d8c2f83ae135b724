// The run as the benchmarks start it (program_start.h): the environment the
// driving settings make, and a whole show from the defaults.
#include "process_checks.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const fs::path folder = "/run/folder";
const fs::path driver = "/build/tests/liborbitrak_test_driver.so";
// These paths stand before the case table because its rows are built from them during start-up,
// and objects in one source file are initialized in the order they are written.
const fs::path probe = "/build/bench/liborbitrak_rss_probe.so";

// What the caller had: a real display's video driver, and its own preload.
const Environment base = {
    {"PATH", "/usr/bin:/bin"}, {"SDL_VIDEODRIVER", "x11"}, {"LD_PRELOAD", "/lib/caller.so"}};

// The expected environment is compared as a whole, so a variable left over fails a case just as a
// missing one does.
struct EnvironmentCase {
    const char *name;
    Driving driving;
    Environment expected;
};

void PrintTo(const EnvironmentCase &driven, std::ostream *out)
{
    *out << driven.name;
}

// Takes a plain function pointer, which the rows' lambdas convert to because they capture nothing;
// they can still name the paths above, which are not local variables. The driver is set first, so
// a row states only what differs from the defaults.
Driving driving_with(void (*change)(Driving &))
{
    Driving driving;
    driving.driver = driver;
    change(driving);
    return driving;
}

const EnvironmentCase environment_cases[] = {
    {"Defaults",
     driving_with([](Driving &) {}),
     {{"PATH", "/usr/bin:/bin"},
      {"SDL_VIDEODRIVER", "dummy"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"LD_PRELOAD", driver.string()},
      {"ORBITRAK_TEST_PRESS_AFTER", presses_after_title_and_result()},
      {"ORBITRAK_TEST_MENU", (folder / "no-menu").string()}}},
    {"ProbeSeesEachFlipBeforeTheDriver",
     driving_with([](Driving &driving) { driving.preloads = {probe}; }),
     {{"PATH", "/usr/bin:/bin"},
      {"SDL_VIDEODRIVER", "dummy"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"LD_PRELOAD", probe.string() + ":" + driver.string()},
      {"ORBITRAK_TEST_PRESS_AFTER", presses_after_title_and_result()},
      {"ORBITRAK_TEST_MENU", (folder / "no-menu").string()}}},
    {"RealWindowNoPressesFrameLogTheDevicesMenu",
     driving_with([](Driving &driving) {
         // Without the dummy video the caller's "x11" stays. The cleared presses and the menu not
         // left out each take their variable out of the expected result.
         driving.dummy_video = false;
         driving.presses.clear();
         driving.frame_log = folder / "frames";
         driving.menu_left_out = false;
     }),
     {{"PATH", "/usr/bin:/bin"},
      {"SDL_VIDEODRIVER", "x11"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"LD_PRELOAD", driver.string()},
      {"ORBITRAK_TEST_FRAME_LOG", (folder / "frames").string()}}},
    {"VariablesLastAnEmptyOneRemoved",
     driving_with([](Driving &driving) {
         // Each entry meets a different situation: the empty menu value cancels what the defaults
         // set, "disk" replaces "dummy", the empty PATH drops the caller's own, and the last name
         // is new.
         driving.variables = {{"ORBITRAK_TEST_MENU", ""},
                              {"SDL_AUDIODRIVER", "disk"},
                              {"PATH", ""},
                              {"ORBITRAK_RSS_LOG", "/run/folder/rss"}};
     }),
     {{"SDL_VIDEODRIVER", "dummy"},
      {"SDL_AUDIODRIVER", "disk"},
      {"LD_PRELOAD", driver.string()},
      {"ORBITRAK_TEST_PRESS_AFTER", presses_after_title_and_result()},
      {"ORBITRAK_RSS_LOG", "/run/folder/rss"}}},
};

class DrivenEnvironment : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(DrivenEnvironment, IsTheCallersWithWhatTheDrivingAsks)
{
    const EnvironmentCase &driven = GetParam();
    // The caller's "/lib/caller.so" is in no expected row: its preload is replaced, not extended.
    EXPECT_EQ(driven_environment(base, driven.driving, folder), driven.expected);
}

INSTANTIATE_TEST_SUITE_P(Settings, DrivenEnvironment, testing::ValuesIn(environment_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The benchmarks' show: the defaults press after the title and the result,
// the program finds its files in the folder and, the menu left out, ends.
TEST(DrivenStart, DefaultsPlayAWholeShowToItsEndInTheFolder)
{
    ScratchFolder scratch("driven-start");
    const fs::path work = scratch.path / "work";
    fs::create_directory(work);
    copy_data_files(work);
    Driving driving;
    driving.driver = test_driver_path();
    driving.frame_log = scratch.path / "frames";
    ProgramProcess process;
    process.pid = start_in_folder(driven_start(program_path(), work, driving));
    // Made once the pid is known and before the first assertion, since a failing ASSERT returns
    // from the test at once.
    ProgramGuard guard(process);

    ProgramExit ended = wait_for_program(process, run_bound);

    ASSERT_FALSE(ended.timed_out);
    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
    EXPECT_EQ(ended.status, 0);
    // Comparing the numbers rather than their count also catches a frame skipped while another is
    // logged twice.
    EXPECT_EQ(frame_numbers(read_frame_log(driving.frame_log)), frames_up_to(run_frame_count));
}

} // namespace
