// An X display that turns away connections: the program starts SDL's video
// again itself after SDL_Init failed to, so that a display that refused one
// connection still gets the window scaled to the desktop and titled; one that
// refuses every connection ends the program with one line naming it. A display
// that stops taking the program's requests while it runs ends it with one
// line too, not silently by SIGPIPE nor by a crash on the way out.
//
// The display is a relay in front of an Xvfb server, on a display number of
// its own: it closes the first connections it is asked to refuse as soon as it
// takes them, as a server that turns a client away does, and passes the
// others through to the server.
#include "process_checks.h"
#include "virtual_display.h"
#include "x_client.h"
#include "x_server.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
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

// The relay: a display of its own that refuses the first `refused`
// connections and passes the others to the server on `server_display`.
class RefusingDisplay {
  public:
    RefusingDisplay(const std::string &server_display, int refused)
        : server_socket(socket_of(std::atoi(server_display.c_str() + 1))), refused(refused)
    {
        if (pipe(stop) != 0)
            return;
        // The lock file reserves the number, as an X server's does, in its
        // form: a server finding another form takes the file for a stale one.
        for (int number = first_relay_display; number <= last_relay_display; ++number) {
            int lock = open(lock_of(number).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (lock < 0)
                continue;
            char pid[12];
            std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
            if (write(lock, pid, 11) < 0) {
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

    // From now on the display takes no request from the clients it passed
    // through, and still sends them what the server sends: a display that
    // drops the program while it runs.
    void refuse_requests()
    {
        requests_refused = true;
        std::lock_guard<std::mutex> hold(clients_lock);
        for (int client : clients)
            shutdown(client, SHUT_RD);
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

    // Copies what comes on either socket to the other until one closes or
    // the relay stops. Once requests are refused, only the server's side is
    // copied: the client's next request fails to be written.
    void relay_between(int client, int server)
    {
        char buffer[65536];
        short client_events = POLLIN;
        for (;;) {
            pollfd ready[3] = {
                {client, client_events, 0}, {server, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (poll(ready, 3, -1) < 0 || ready[2].revents != 0)
                break;
            bool open = true;
            for (int side = 0; side < 2 && open; ++side) {
                if (ready[side].revents == 0)
                    continue;
                ssize_t got = read(ready[side].fd, buffer, sizeof buffer);
                if (side == 0 && got == 0 && requests_refused) {
                    client_events = 0;
                    continue;
                }
                // A side that has closed fails the send, not the test by SIGPIPE.
                int to = side == 0 ? server : client;
                open = got > 0 && send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) == got;
            }
            if (!open)
                break;
        }
        std::lock_guard<std::mutex> hold(clients_lock);
        clients.erase(std::find(clients.begin(), clients.end(), client));
        close(client);
        close(server);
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
            std::lock_guard<std::mutex> hold(clients_lock);
            clients.push_back(client);
            relays.emplace_back(&RefusingDisplay::relay_between, this, client, server);
        }
    }

    fs::path server_socket;
    int refused;
    int display = -1;
    int listener = -1;
    int stop[2] = {-1, -1};
    std::thread acceptor;
    std::vector<std::thread> relays;
    std::atomic<bool> requests_refused{false};
    std::mutex clients_lock;
    std::vector<int> clients;
};

enum class Outcome {
    window,          // the window, scaled and titled, and the show in it
    display_line,    // the program's line naming the display, status 1
    connection_lost, // the program's line naming the lost display, status 1
};

struct RefusalCase {
    const char *name;
    int refused; // connections refused before the others pass
    Outcome outcome;
};

void PrintTo(const RefusalCase &refusal, std::ostream *out)
{
    *out << refusal.name;
}

class RefusedConnection : public testing::TestWithParam<RefusalCase> {};

// The program's one window, once it is on view; 0 when there is none.
unsigned long program_window(const VirtualDisplay &server, const ProgramProcess &program)
{
    std::vector<std::string> windows;
    if (!wait_until([&] { return (windows = windows_of(program)).size() == 1; }, start_bound))
        return 0;
    unsigned long window = std::stoul(windows[0]);
    bool on_view =
        wait_until([&] { return window_facts(server.name, window).viewable; }, start_bound);
    return on_view ? window : 0;
}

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
    StartOptions options;
    options.capture_stderr = true;
    ProgramProcess program = start_program(folder.work, variables, options);
    ProgramGuard guard(program);

    if (refusal.outcome == Outcome::display_line) {
        ProgramExit ended = wait_for_program(program, end_bound);
        EXPECT_TRUE(ended.exited) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.status, 1);
        std::vector<std::string> lines = output_lines(ended.output);
        ASSERT_EQ(lines.size(), 1u) << ended.output;
        EXPECT_EQ(lines[0].rfind("Cannot open the X display " + relay.name + " (", 0), 0u)
            << lines[0];
        // SDL_Init's try and the program's own.
        EXPECT_GE(relay.connections, 2);
        return;
    }

    if (!wait_for_frames(folder.frame_log, title_frame, start_bound)) {
        ProgramExit ended = kill_program(program);
        FAIL() << "no title after " << relay.connections << " connections; the program "
               << (ended.signalled ? "ended by signal " + std::to_string(ended.signal)
                                   : "was still running")
               << "; output: " << ended.output << ended.errors;
    }
    unsigned long window = program_window(server, program);
    ASSERT_NE(window, 0u) << "no window of the program on view";
    WindowFacts seen = window_facts(server.name, window);
    EXPECT_EQ(seen.title, window_title);
    EXPECT_EQ(seen.width, scaled_width);
    EXPECT_EQ(seen.height, scaled_height);
    // The refusal happened, and SDL's video was started afresh after it.
    EXPECT_GT(relay.connections, refusal.refused);

    if (refusal.outcome == Outcome::connection_lost) {
        relay.refuse_requests();
        // The press reaches the program, whose next requests find the
        // connection shut.
        ASSERT_TRUE(tap_keys(server.name, window, {"Return"}));
        ProgramExit ended = wait_for_program(program, end_bound);
        ASSERT_FALSE(ended.timed_out) << "still running with its requests refused";
        EXPECT_TRUE(ended.exited) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.status, 1);
        // The show's console line may come first: the press starts the show
        // before its first frame meets the shut connection.
        std::vector<std::string> lines = output_lines(ended.output);
        ASSERT_FALSE(lines.empty());
        if (lines.size() == 2) {
            EXPECT_EQ(lines[0], console_line);
        }
        ASSERT_LE(lines.size(), 2u) << ended.output;
        EXPECT_EQ(lines.back().rfind("Lost the X display " + relay.name + " (", 0), 0u)
            << lines.back();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, RefusedConnection,
    testing::Values(RefusalCase{"RefusedOnce", 1, Outcome::window},
                    RefusalCase{"RefusedAlways", all_connections, Outcome::display_line},
                    RefusalCase{"RequestsRefusedOnTheTitle", 0, Outcome::connection_lost}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

} // namespace
