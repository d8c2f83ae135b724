/*
 * Builds the environment and command for a child process and launches it by fork and exec.
 * driven_start lays driven_environment over own_environment and yields a Start, which a caller can
 * adjust before passing it to start_in_folder. That returns as soon as the fork succeeds, so a
 * failed exec shows up only as the child's exit status, and reaping the child is left to the
 * caller.
 */
#include "program_start.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string &name)
{
    std::string pattern = (fs::temp_directory_path() / ("orbitrak-" + name + "-XXXXXX")).string();
    // mkdtemp replaces the X's in pattern's own buffer, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    path = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

void copy_data_files(const fs::path &data, const fs::path &folder)
{
    for (const char *name : {"arial.ttf", "satellite.png", "orbitrak.png"})
        fs::copy_file(data / name, folder / name, fs::copy_options::overwrite_existing);
}

Environment own_environment()
{
    Environment environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        // Splits at the first '=', so A=b=c gives A the value b=c; an entry without one is
        // skipped.
        size_t equals = text.find('=');
        if (equals != std::string::npos)
            environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    return environment;
}

Environment driven_environment(Environment base, const Driving &driving, const fs::path &folder)
{
    if (driving.dummy_video)
        base["SDL_VIDEODRIVER"] = "dummy";
    base["SDL_AUDIODRIVER"] = "dummy";
    // Replaces the base's LD_PRELOAD: preloads a.so and b.so give a.so:b.so: followed by the
    // driver.
    std::string preload;
    for (const fs::path &library : driving.preloads)
        preload += library.string() + ":";
    base["LD_PRELOAD"] = preload + driving.driver.string();
    if (!driving.presses.empty())
        base["ORBITRAK_TEST_PRESS_AFTER"] = driving.presses;
    if (!driving.frame_log.empty())
        base["ORBITRAK_TEST_FRAME_LOG"] = driving.frame_log.string();
    if (driving.menu_left_out)
        base["ORBITRAK_TEST_MENU"] = (folder / "no-menu").string();
    // Applied last, so these can override or remove even what was set above.
    for (const auto &[name, value] : driving.variables) {
        if (value.empty())
            base.erase(name);
        else
            base[name] = value;
    }
    return base;
}

Start driven_start(const fs::path &program, const fs::path &folder, const Driving &driving)
{
    Start start;
    start.command = {program.string()};
    start.environment = driven_environment(own_environment(), driving, folder);
    start.folder = folder;
    start.stdout_file = "/dev/null";
    return start;
}

namespace {

int open_for_writing(const char *path)
{
    return open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

} // namespace

pid_t start_in_folder(const Start &start)
{
    // Everything the child needs is made before the fork: the caller may
    // have threads, so the child makes only async-signal-safe calls.
    std::vector<std::string> command = start.command;
    std::vector<char *> argv;
    for (std::string &argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Filled completely before envp takes pointers into it, since growth would move the strings.
    std::vector<std::string> entries;
    for (const auto &[name, value] : start.environment)
        entries.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string folder = start.folder.string();
    const std::string output = start.stdout_file.string();
    const std::string errors = start.stderr_file.string();
    void (*interrupt_action)(int) =
        start.interrupt_signals == InterruptSignals::ignored ? SIG_IGN : SIG_DFL;

    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child > 0)
        return child;
    // stdout_file wins over the descriptor. It is opened before chdir, so a relative path starts
    // from the caller's folder, while a relative stderr_file starts from start.folder.
    if (!output.empty() || start.stdout_descriptor >= 0) {
        int out = output.empty() ? start.stdout_descriptor : open_for_writing(output.c_str());
        // The duplicate made by dup2 does not inherit close-on-exec, so it survives the exec.
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
            _exit(127);
    }
    if (chdir(folder.c_str()) != 0)
        _exit(127);
    if (!errors.empty()) {
        int error_file = open_for_writing(errors.c_str());
        if (error_file < 0 || dup2(error_file, STDERR_FILENO) < 0)
            _exit(127);
    }
    // Must follow the standard output setup to share its target; it also overrides stderr_file.
    if (start.stderr_to_stdout && dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
        _exit(127);
    if (start.stdin_empty)
        dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
    if (start.stderr_closed)
        close(STDERR_FILENO);
    // The signal mask and ignored signals pass through exec, so both are set here.
    if (start.interrupt_signals != InterruptSignals::inherited) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGINT, interrupt_action);
        signal(SIGTERM, interrupt_action);
    }
    // PATH is searched as the caller has it, not as start.environment sets it.
    execvpe(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
}
