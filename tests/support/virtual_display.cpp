#include "virtual_display.h"

#include "program_process.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const auto display_bound = std::chrono::seconds(10);

} // namespace

VirtualDisplay::VirtualDisplay(const std::filesystem::path &log, const std::string &size)
{
    std::string screen = size + "x24";
    int ends[2];
    if (pipe(ends) != 0)
        return;
    std::string fd = std::to_string(ends[1]);
    server = fork();
    if (server == 0) {
        close(ends[0]);
        int messages = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(messages, STDERR_FILENO);
        // -noreset: an X server resets when its last client leaves and
        // turns away whoever connects meanwhile. SDL connects twice at
        // start-up, and a desktop always has other clients.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char *>(nullptr));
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
