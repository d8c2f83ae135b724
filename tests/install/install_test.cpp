// The installed folder and the package: what `cmake --install` and CPack lay
// out from this build, and the installed program running the show from there.
#include "frame_numbers.h"
#include "program_process.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Passed in by tests/install/CMakeLists.txt.
const fs::path build_dir = ORBITRAK_BUILD_DIR;
const char cmake_command[] = ORBITRAK_CMAKE_COMMAND;
const char cpack_command[] = ORBITRAK_CPACK_COMMAND;
const std::string version = ORBITRAK_VERSION;

const char install_folder[] = "orbitrak";
const auto command_bound = std::chrono::minutes(5); // only limits a broken run
const char *const data_files[] = {"arial.ttf", "arial.ttf.LICENSE", "satellite.png",
                                  "orbitrak.png"};

// An unset variable means a desktop build. The null test has to come first, because a std::string
// must not be built from a null pointer.
bool device_build()
{
    const char *platform = std::getenv("ORBITRAK_PLATFORM");
    return platform != nullptr && std::string(platform) == "gp2x";
}

std::string program_name()
{
    return device_build() ? "orbitrak.gpe" : "orbitrak";
}

// Lists one level only, files and folders alike. The set makes the comparison independent of the
// order in which the file system returns them.
std::set<std::string> folder_entries(const fs::path &folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Installs this build under prefix; the program's folder.
fs::path install_into(const fs::path &prefix)
{
    ProgramExit installed =
        run_command({cmake_command, "--install", build_dir.string(), "--prefix", prefix.string()},
                    command_bound, true);
    // ASSERT_ macros return without a value, so they cannot be used in a function that returns a
    // path. A failed install is recorded here and the caller carries on.
    EXPECT_EQ(installed.status, 0) << installed.output;
    return prefix / install_folder;
}

// Points the process runner at another executable for one test.
class ProgramOverride {
  public:
    explicit ProgramOverride(const fs::path &program)
    {
        // The value is copied before setenv runs, since changing the variable may invalidate the
        // pointer getenv returned.
        if (const char *value = std::getenv("ORBITRAK_PROGRAM"))
            previous_ = value;
        setenv("ORBITRAK_PROGRAM", program.c_str(), 1);
    }
    // Also runs when an ASSERT_ leaves the test early, so the override does not leak into later
    // tests in this process.
    ~ProgramOverride()
    {
        setenv("ORBITRAK_PROGRAM", previous_.c_str(), 1);
    }
    // A copy would put the old value back a second time, possibly while another override is in
    // force.
    ProgramOverride(const ProgramOverride &) = delete;
    ProgramOverride &operator=(const ProgramOverride &) = delete;

  private:
    std::string previous_;
};

// The folder holds exactly the program and its files, the files as shipped.
void expect_program_folder(const fs::path &folder)
{
    std::set<std::string> expected(std::begin(data_files), std::end(data_files));
    expected.insert(program_name());
    // Has to come before folder_entries, whose directory iterator throws when the folder does not
    // exist.
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    // Equal sets mean that a surplus file fails the test just as a missing one does.
    EXPECT_EQ(folder_entries(folder), expected);

    fs::path program = folder / program_name();
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char *name : data_files) {
        // Adds the file's name to a failure message inside the loop.
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(folder / name), read_file(data_dir() / name));
    }
}

TEST(Install, LaysOutOneFolderWithTheProgramAndItsFiles)
{
    ScratchFolder prefix("install-prefix");
    fs::path folder = install_into(prefix.path);

    EXPECT_EQ(folder_entries(prefix.path), std::set<std::string>{install_folder});
    expect_program_folder(folder);
}

TEST(Install, InstalledProgramRunsTheWholeShowFromItsFolder)
{
    ScratchFolder prefix("install-prefix");
    ScratchFolder logs("install-logs");
    fs::path folder = install_into(prefix.path);
    // Declared after the scratch folders and so destroyed before them: the variable is restored
    // while the installed program still exists.
    ProgramOverride installed(folder / program_name());

    // No menu program to hand back to: the program ends with status 0.
    fs::path frame_log = logs.path / "frames.log";
    ProgramExit result =
        run_program(folder, {{"ORBITRAK_TEST_PRESS_AFTER", presses_after_title_and_result()},
                             {"ORBITRAK_TEST_FRAME_LOG", frame_log.string()},
                             {"ORBITRAK_TEST_MENU", (logs.path / "no-menu").string()}});

    // Checked first and fatally, because the exit status says nothing about the show if the run
    // was cut off.
    ASSERT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output;
    // The log must hold every frame from 1 to run_frame_count, in order, with none missing or
    // repeated.
    EXPECT_EQ(frame_numbers(read_frame_log(frame_log)), frames_up_to(run_frame_count));
}

// The zip for the device, a tarball for a desktop; either unpacks into the
// program's folder.
TEST(Install, PackageUnpacksIntoTheProgramFolder)
{
    ScratchFolder packages("install-packages");
    ProgramExit packed =
        run_command({cpack_command, "--config", (build_dir / "CPackConfig.cmake").string(), "-B",
                     packages.path.string()},
                    command_bound, true);
    ASSERT_EQ(packed.status, 0) << packed.output;

    std::set<std::string> made = folder_entries(packages.path);
    made.erase("_CPack_Packages"); // CPack's own work folder
    // Must be fatal, because the next line reads the first entry, which an empty set does not
    // have.
    ASSERT_EQ(made.size(), 1u) << packed.output;
    std::string package = *made.begin();
    if (device_build()) {
        EXPECT_EQ(package, "orbitrak-" + version + "-gp2x.zip");
    } else {
        // rfind with position 0 can match only at the start, so this is a prefix test. What
        // follows the version is left open, and for a name ending in .tar.gz extension() gives
        // just .gz.
        EXPECT_EQ(package.rfind("orbitrak-" + version + "-", 0), 0u) << package;
        EXPECT_EQ(fs::path(package).extension(), ".gz") << package;
    }

    ScratchFolder unpacked("install-unpacked");
    // The outer cmake changes into the empty folder and starts the inner one there, which unpacks
    // zip and tar.gz alike. The package path must be absolute, as it is resolved after the change
    // of folder.
    ProgramExit unpacking =
        run_command({cmake_command, "-E", "chdir", unpacked.path.string(), cmake_command, "-E",
                     "tar", "xf", (packages.path / package).string()},
                    command_bound, true);
    ASSERT_EQ(unpacking.status, 0) << unpacking.output;
    EXPECT_EQ(folder_entries(unpacked.path), std::set<std::string>{install_folder});
    expect_program_folder(unpacked.path / install_folder);
}

} // namespace
