/*
 * Sets up a test's X server and window manager and runs command-line tools against them. Call
 * trouble() first and go on only if it returns an empty string, because it sets DISPLAY for this
 * process. Window ids from windows_of are text that take_screenshot accepts as they are.
 */
#include "x_server.h"

#include "program_process.h"
#include "x_client.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const auto server_bound = std::chrono::seconds(20); // for the server to take clients
const auto manager_bound = std::chrono::seconds(10);
const auto command_bound = std::chrono::seconds(20);

} // namespace

// The size in the log's name keeps servers of different sizes in one folder from sharing a file.
XServer::XServer(const fs::path &folder, const std::string &size)
    : display(folder / ("xvfb-" + size + ".log"), size), log(folder / ("xvfb-" + size + ".log"))
{
}

std::string XServer::trouble()
{
    if (display.name.empty())
        return "Xvfb did not start";
    if (!wait_until([&] { return display_accepts_clients(display.name); }, server_bound))
        return "Xvfb on " + display.name + " takes no clients; it said:\n" + read_file(log);
    // Set only after a client has connected, replacing any inherited DISPLAY.
    setenv("DISPLAY", display.name.c_str(), 1);
    return "";
}

WindowManager::WindowManager(const std::string &display, const fs::path &log)
{
    manager = fork();
    if (manager == 0) {
        int messages = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(messages, STDOUT_FILENO);
        dup2(messages, STDERR_FILENO);
        setenv("DISPLAY", display.c_str(), 1);
        execlp("openbox", "openbox", static_cast<char *>(nullptr));
        // Reached only when openbox cannot be executed; _exit leaves without running the exit
        // handlers copied from the parent.
        _exit(127);
    }
    running = wait_until([&] { return window_manager_running(display); }, manager_bound);
}

WindowManager::~WindowManager()
{
    kill(manager, SIGKILL);
    waitpid(manager, nullptr, 0);
}

Image read_ppm(const fs::path &file)
{
    std::istringstream in(read_file(file));
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Exactly one whitespace byte ends the header; skipping more could swallow samples that look
    // like whitespace.
    in.get();
    Image image;
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        return image;
    image = Image(width, height);
    in.read(reinterpret_cast<char *>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    // A file shorter than its header promises fails the read and gives an empty image.
    return in ? image : Image();
}

Image take_screenshot(const std::string &window, const fs::path &ppm)
{
    // Depth 8 gives the maximum of 255 that read_ppm insists on, and the "ppm:" prefix sets the
    // format whatever the file's extension.
    ProgramExit taken = run_command(
        {"import", "-window", window, "-depth", "8", "ppm:" + ppm.string()}, command_bound);
    return taken.status == 0 ? read_ppm(ppm) : Image();
}

std::vector<std::string> windows_of(const ProgramProcess &program)
{
    std::istringstream found(
        run_command({"xdotool", "search", "--pid", std::to_string(program.pid)}, command_bound)
            .output);
    std::vector<std::string> windows;
    for (std::string window; found >> window;)
        windows.push_back(window);
    return windows;
}
