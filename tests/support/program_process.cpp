#include "program_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path path_from_environment(const char *name)
{
    const char *value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return value;
}

} // namespace

fs::path program_path()
{
    return path_from_environment("ORBITRAK_PROGRAM");
}

fs::path test_driver_path()
{
    return path_from_environment("ORBITRAK_TEST_DRIVER");
}

fs::path data_dir()
{
    return path_from_environment("ORBITRAK_DATA_DIR");
}

ScratchFolder::ScratchFolder(const std::string &name)
{
    std::string pattern = (fs::temp_directory_path() / ("orbitrak-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void copy_data_files(const fs::path &folder)
{
    for (const char *name : {"arial.ttf", "satellite.png"})
        fs::copy_file(data_dir() / name, folder / name, fs::copy_options::overwrite_existing);
}

ProgramProcess start_program(const fs::path &folder,
                             const std::map<std::string, std::string> &variables)
{
    std::map<std::string, std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    environment["SDL_VIDEODRIVER"] = "dummy";
    environment["SDL_AUDIODRIVER"] = "dummy";
    environment["LD_PRELOAD"] = test_driver_path().string();
    for (const auto &[name, value] : variables) {
        if (value.empty())
            environment.erase(name);
        else
            environment[name] = value;
    }

    std::vector<std::string> entries;
    for (const auto &[name, value] : environment)
        entries.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    ProgramProcess process;
    process.stdout_file = folder / ".stdout";
    std::string program = program_path().string();
    std::string output = process.stdout_file.string();
    std::string working_folder = folder.string();

    process.pid = fork();
    if (process.pid < 0)
        throw std::runtime_error("fork failed");
    if (process.pid == 0) {
        int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(working_folder.c_str()) != 0)
            _exit(127);
        close(out);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        char *argv[] = {program.data(), nullptr};
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    return process;
}

bool program_running(const ProgramProcess &process)
{
    siginfo_t info{};
    return waitid(P_PID, process.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

ProgramExit wait_for_program(const ProgramProcess &process, std::chrono::milliseconds bound)
{
    ProgramExit result;
    auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(process.pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (ended == 0) {
        result.timed_out = true;
        kill(process.pid, SIGKILL);
        waitpid(process.pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result.exited = true;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signalled = true;
        result.signal = WTERMSIG(status);
    }
    result.output = read_file(process.stdout_file);
    return result;
}

ProgramExit run_program(const fs::path &folder,
                        const std::map<std::string, std::string> &variables,
                        std::chrono::milliseconds bound)
{
    return wait_for_program(start_program(folder, variables), bound);
}

std::string read_file(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
