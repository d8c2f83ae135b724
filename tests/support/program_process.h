// Runs the real orbitrak executable as a child process, in a working folder of
// the test's, with the test driver preloaded. Every wait is bounded.
#ifndef ORBITRAK_PROGRAM_PROCESS_H
#define ORBITRAK_PROGRAM_PROCESS_H

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>

// Paths CMake passes in through the environment of the test.
std::filesystem::path program_path();     // ORBITRAK_PROGRAM: the executable under test
std::filesystem::path test_driver_path(); // ORBITRAK_TEST_DRIVER: the preload library
std::filesystem::path data_dir();         // ORBITRAK_DATA_DIR: the shipped data files

// A fresh, empty folder under the system's temporary folder, removed on destruction.
struct ScratchFolder {
    explicit ScratchFolder(const std::string &name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    std::filesystem::path path;
};

// Copies the shipped font and picture into folder.
void copy_data_files(const std::filesystem::path &folder);

struct ProgramProcess {
    pid_t pid = -1;
    std::filesystem::path stdout_file; // the child's standard output
};

// Starts the program in folder with the given variables added to the test's
// environment (an empty value removes a variable). SDL runs on its dummy
// drivers unless the variables say otherwise; standard output goes to a file.
ProgramProcess start_program(const std::filesystem::path &folder,
                             const std::map<std::string, std::string> &variables);

struct ProgramExit {
    bool exited = false;   // ended by exit; see status
    int status = -1;       // exit status
    bool signalled = false;
    int signal = 0;
    bool timed_out = false; // killed by the test after the bound
    std::string output;     // all of standard output
};

// Waits for the program to end, at most `bound`; kills it after that.
ProgramExit wait_for_program(const ProgramProcess &process, std::chrono::milliseconds bound);

// Starts the program and waits for it: start_program, then wait_for_program.
ProgramExit run_program(const std::filesystem::path &folder,
                        const std::map<std::string, std::string> &variables,
                        std::chrono::milliseconds bound = std::chrono::seconds(60));

// True while the process exists and has not ended.
bool program_running(const ProgramProcess &process);

// Reads a whole file; empty if it does not exist.
std::string read_file(const std::filesystem::path &file);

#endif
