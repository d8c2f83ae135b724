// An X display that turns away connections: the program starts SDL's video
// again itself after SDL_Init failed to, so that a display that refused one
// connection still gets the window scaled to the desktop and titled; one that
// refuses every connection ends the program with one line naming it.
//
// The display is a relay in front of an Xvfb server, on a display number of
// its own: it closes the first connections it is asked to refuse as soon as it
// takes them, as a server that turns a client away does, and passes the
// others through to the server.
#include "process_checks.h"
#include "virtual_display.h"
#include "x_client.h"
#include "x_server.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char screen_size[] = "1280x1024";
const int scaled_width = 960; // the largest whole scale within 90% of the screen: 3
const int scaled_height = 720;
const char window_title[] = "Orbitrak";
const auto end_bound = std::chrono::seconds(20);
const int first_relay_display = 200; // clear of the numbers Xvfb picks for itself
const int last_relay_display = 299;
const int all_connections = 1 << 30;

fs::path socket_of(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

fs::path lock_of(int display)
{
    return "/tmp/.X" + std::to_string(display) + "-lock";
}

// Copies what comes on either socket to the other until one closes or stop
// has something to read.
void relay_between(int client, int server, int stop)
{
    char buffer[65536];
    for (;;) {
        pollfd ready[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {stop, POLLIN, 0}};
        if (poll(ready, 3, -1) < 0 || ready[2].revents != 0)
            break;
        bool open = true;
        for (int side = 0; side < 2 && open; ++side) {
            if (ready[side].revents == 0)
                continue;
            ssize_t got = read(ready[side].fd, buffer, sizeof buffer);
            int to = side == 0 ? server : client;
            open = got > 0 && write(to, buffer, static_cast<size_t>(got)) == got;
        }
        if (!open)
            break;
    }
    close(client);
    close(server);
}

// The relay: a display of its own that refuses the first `refused`
// connections and passes the others to the server on `server_display`.
class RefusingDisplay {
  public:
    RefusingDisplay(const std::string &server_display, int refused)
        : server_socket(socket_of(std::atoi(server_display.c_str() + 1))), refused(refused)
    {
        if (pipe(stop) != 0)
            return;
        // The lock file reserves the number, as an X server's does.
        for (int number = first_relay_display; number <= last_relay_display; ++number) {
            int lock = open(lock_of(number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (lock < 0)
                continue;
            std::string pid = std::to_string(getpid()) + "\n";
            if (write(lock, pid.data(), pid.size()) < 0) {
                // The file's existence is the reservation.
            }
            close(lock);
            display = number;
            break;
        }
        if (display < 0)
            return;
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = unix_address(socket_of(display));
        fs::remove(socket_of(display));
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0)
            return;
        name = ":" + std::to_string(display);
        acceptor = std::thread([this] { take_connections(); });
    }

    ~RefusingDisplay()
    {
        if (stop[1] >= 0 && write(stop[1], "", 1) < 0) {
            // The threads then wait for their sockets to close.
        }
        if (acceptor.joinable())
            acceptor.join();
        for (std::thread &relay : relays)
            relay.join();
        if (listener >= 0)
            close(listener);
        if (display >= 0) {
            fs::remove(socket_of(display));
            fs::remove(lock_of(display));
        }
        close(stop[0]);
        close(stop[1]);
    }

    std::string name; // empty when the relay could not be set up
    std::atomic<int> connections{0};

  private:
    static sockaddr_un unix_address(const fs::path &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        return address;
    }

    void take_connections()
    {
        for (;;) {
            pollfd ready[2] = {{listener, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 || ready[1].revents != 0)
                return;
            int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (++connections <= refused) {
                close(client);
                continue;
            }
            int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = unix_address(server_socket);
            if (connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                close(server);
                close(client);
                continue;
            }
            relays.emplace_back(relay_between, client, server, stop[0]);
        }
    }

    fs::path server_socket;
    int refused;
    int display = -1;
    int listener = -1;
    int stop[2] = {-1, -1};
    std::thread acceptor;
    std::vector<std::thread> relays;
};

struct RefusalCase {
    const char *name;
    int refused;          // connections refused before the others pass
    bool window_expected; // else the program ends with the display's line
};

void PrintTo(const RefusalCase &refusal, std::ostream *out)
{
    *out << refusal.name;
}

class RefusedConnection : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedConnection, ScaledAndTitledWindowOrOneLine)
{
    const RefusalCase &refusal = GetParam();
    RunFolder folder("refused-connection");
    VirtualDisplay server(folder.scratch.path / "xvfb.log", screen_size);
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    ASSERT_TRUE(wait_until([&] { return display_accepts_clients(server.name); }, start_bound))
        << read_file(folder.scratch.path / "xvfb.log");
    RefusingDisplay relay(server.name, refusal.refused);
    ASSERT_FALSE(relay.name.empty()) << "no display number free for the relay";
    setenv("DISPLAY", server.name.c_str(), 1); // for xdotool

    auto variables = folder.without_menu();
    variables["SDL_VIDEODRIVER"] = "x11";
    variables["DISPLAY"] = relay.name;
    ProgramProcess program = start_program(folder.work, variables);
    ProgramGuard guard(program);

    if (!refusal.window_expected) {
        ProgramExit ended = wait_for_program(program, end_bound);
        EXPECT_TRUE(ended.exited);
        EXPECT_EQ(ended.status, 1);
        std::vector<std::string> lines = output_lines(ended.output);
        ASSERT_EQ(lines.size(), 1u) << ended.output;
        EXPECT_EQ(lines[0].rfind("Cannot open the X display " + relay.name + " (", 0), 0u)
            << lines[0];
        // SDL_Init's try and the program's own.
        EXPECT_GE(relay.connections, 2);
        return;
    }

    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound))
        << "no title; output: " << read_file(program.stdout_file);
    std::vector<std::string> windows;
    ASSERT_TRUE(
        wait_until([&] { return (windows = windows_of(program)).size() == 1; }, start_bound))
        << windows.size() << " windows";
    WindowFacts seen;
    EXPECT_TRUE(wait_until(
        [&] {
            seen = window_facts(server.name, std::stoul(windows[0]));
            return seen.viewable;
        },
        start_bound));
    EXPECT_EQ(seen.title, window_title);
    EXPECT_EQ(seen.width, scaled_width);
    EXPECT_EQ(seen.height, scaled_height);
    // The refusal happened, and SDL's video was started afresh after it.
    EXPECT_GT(relay.connections, refusal.refused);
}

INSTANTIATE_TEST_SUITE_P(Desktop, RefusedConnection,
                         testing::Values(RefusalCase{"RefusedOnce", 1, true},
                                         RefusalCase{"RefusedAlways", all_connections, false}),
                         [](const testing::TestParamInfo<RefusalCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
