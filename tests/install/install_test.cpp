// The installed folder and the package: what `cmake --install` and CPack lay
// out from this build, and the installed program running the show from there.
#include "program_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Passed in by tests/install/CMakeLists.txt.
const fs::path build_dir = ORBITRAK_BUILD_DIR;
const char cmake_command[] = ORBITRAK_CMAKE_COMMAND;
const char cpack_command[] = ORBITRAK_CPACK_COMMAND;
const std::string version = ORBITRAK_VERSION;

const char install_folder[] = "orbitrak";
const int title_frame = 1;
const int show_frames = 352; // the last one is the result screen
const char *const data_files[] = {"arial.ttf", "arial.ttf.LICENSE", "satellite.png",
                                  "orbitrak.png"};

bool device_build()
{
    const char *platform = std::getenv("ORBITRAK_PLATFORM");
    return platform != nullptr && std::string(platform) == "gp2x";
}

std::string program_name()
{
    return device_build() ? "orbitrak.gpe" : "orbitrak";
}

std::set<std::string> folder_entries(const fs::path &folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Runs a command to its end with its output in log; returns its exit status,
// or -1 if it did not exit normally.
int run_command(const std::vector<std::string> &arguments, const fs::path &log)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0)
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Installs this build under prefix; the program's folder.
fs::path install_into(const fs::path &prefix, const fs::path &log_folder)
{
    fs::path log = log_folder / "install.log";
    int status = run_command(
        {cmake_command, "--install", build_dir.string(), "--prefix", prefix.string()}, log);
    EXPECT_EQ(status, 0) << read_file(log);
    return prefix / install_folder;
}

// The frame numbers in a frame log, in order.
std::vector<int> logged_frames(const fs::path &log)
{
    std::vector<int> frames;
    for (const LoggedFrame &frame : read_frame_log(log))
        frames.push_back(frame.frame);
    return frames;
}

// Points the process runner at another executable for one test.
class ProgramOverride {
  public:
    explicit ProgramOverride(const fs::path &program)
    {
        if (const char *value = std::getenv("ORBITRAK_PROGRAM"))
            previous_ = value;
        setenv("ORBITRAK_PROGRAM", program.c_str(), 1);
    }
    ~ProgramOverride()
    {
        setenv("ORBITRAK_PROGRAM", previous_.c_str(), 1);
    }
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
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(folder_entries(folder), expected);

    fs::path program = folder / program_name();
    EXPECT_TRUE(fs::is_regular_file(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char *name : data_files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file(folder / name), read_file(data_dir() / name));
    }
}

TEST(Install, LaysOutOneFolderWithTheProgramAndItsFiles)
{
    ScratchFolder prefix("install-prefix");
    ScratchFolder logs("install-logs");
    fs::path folder = install_into(prefix.path, logs.path);

    EXPECT_EQ(folder_entries(prefix.path), std::set<std::string>{install_folder});
    expect_program_folder(folder);
}

TEST(Install, InstalledProgramRunsTheWholeShowFromItsFolder)
{
    ScratchFolder prefix("install-prefix");
    ScratchFolder logs("install-logs");
    fs::path folder = install_into(prefix.path, logs.path);
    ProgramOverride installed(folder / program_name());

    // No menu program to hand back to: the program ends with status 0.
    fs::path frame_log = logs.path / "frames.log";
    ProgramExit result =
        run_program(folder, {{"ORBITRAK_TEST_PRESS_AFTER",
                              std::to_string(title_frame) + "," + std::to_string(show_frames)},
                             {"ORBITRAK_TEST_FRAME_LOG", frame_log.string()},
                             {"ORBITRAK_TEST_MENU", (logs.path / "no-menu").string()}});

    ASSERT_FALSE(result.timed_out);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<int> every_frame(show_frames);
    std::iota(every_frame.begin(), every_frame.end(), 1);
    EXPECT_EQ(logged_frames(frame_log), every_frame);
}

// The zip for the device, a tarball for a desktop; either unpacks into the
// program's folder.
TEST(Install, PackageUnpacksIntoTheProgramFolder)
{
    ScratchFolder packages("install-packages");
    ScratchFolder logs("install-logs");
    fs::path log = logs.path / "cpack.log";
    int status = run_command({cpack_command, "--config", (build_dir / "CPackConfig.cmake").string(),
                              "-B", packages.path.string()},
                             log);
    ASSERT_EQ(status, 0) << read_file(log);

    std::set<std::string> made = folder_entries(packages.path);
    made.erase("_CPack_Packages"); // CPack's own work folder
    ASSERT_EQ(made.size(), 1u) << read_file(log);
    std::string package = *made.begin();
    if (device_build()) {
        EXPECT_EQ(package, "orbitrak-" + version + "-gp2x.zip");
    } else {
        EXPECT_EQ(package.rfind("orbitrak-" + version + "-", 0), 0u) << package;
        EXPECT_EQ(fs::path(package).extension(), ".gz") << package;
    }

    ScratchFolder unpacked("install-unpacked");
    log = logs.path / "unpack.log";
    status = run_command({cmake_command, "-E", "chdir", unpacked.path.string(), cmake_command, "-E",
                          "tar", "xf", (packages.path / package).string()},
                         log);
    ASSERT_EQ(status, 0) << read_file(log);
    EXPECT_EQ(folder_entries(unpacked.path), std::set<std::string>{install_folder});
    expect_program_folder(unpacked.path / install_folder);
}

} // namespace
