#include "virtual_display.h"

#include "program_process.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const auto display_bound = std::chrono::seconds(10);

// Xvfb's -screen options for a size as the constructor takes it.
std::vector<std::string> screen_options(const std::string &size)
{
    std::vector<std::string> options;
    std::istringstream screens(size);
    int number = 0;
    for (std::string screen; std::getline(screens, screen, ','); ++number) {
        const bool depth_given = std::count(screen.begin(), screen.end(), 'x') == 2;
        options.insert(options.end(),
                       {"-screen", std::to_string(number), depth_given ? screen : screen + "x24"});
    }
    return options;
}

} // namespace

VirtualDisplay::VirtualDisplay(const std::filesystem::path &log, const std::string &size)
{
    const std::vector<std::string> screens = screen_options(size);
    int ends[2];
    if (pipe(ends) != 0)
        return;
    // -noreset: an X server resets when its last client leaves and turns
    // away whoever connects meanwhile. SDL connects twice at start-up, and a
    // desktop always has other clients.
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(ends[1]),
                                          "-noreset"};
    arguments.insert(arguments.end(), screens.begin(), screens.end());
    arguments.insert(arguments.end(), {"-nolisten", "tcp"});
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    server = fork();
    if (server == 0) {
        close(ends[0]);
        int messages = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(messages, STDERR_FILENO);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(ends[1]);
    // Xvfb writes its display number, then a newline, once it accepts
    // clients; it stops if the pipe is closed before it has written both.
    auto deadline = std::chrono::steady_clock::now() + display_bound;
    std::string number;
    while (number.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready = {ends[0], POLLIN, 0};
        char buffer[32];
        ssize_t got = 0;
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
            (got = read(ends[0], buffer, sizeof buffer)) <= 0)
            break;
        number.append(buffer, static_cast<size_t>(got));
    }
    if (number.find('\n') != std::string::npos)
        name = ":" + std::to_string(std::atoi(number.c_str()));
    close(ends[0]);
}

VirtualDisplay::~VirtualDisplay()
{
    if (server <= 0)
        return;
    kill(server, SIGTERM);
    ProgramProcess process;
    process.pid = server;
    if (!wait_until([&] { return !program_running(process); }, display_bound))
        kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
}
