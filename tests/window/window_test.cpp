// The desktop build as a person uses it: in a real X window (on Xvfb), keys
// pressed with xdotool, the screen read back with ImageMagick's import.
// Screenshots of a failed run are kept in the build folder, under
// tests/window/artifacts.
#include "process_checks.h"
#include "x_client.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <png_writer.h>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int window_width = 320;
const int window_height = 240;
const Rgb screen_blue = {0, 0, 255};
const Rgb text_white = {255, 255, 255};
const auto command_bound = std::chrono::seconds(20);
const auto display_bound = std::chrono::seconds(10);
const auto screen_bound = std::chrono::seconds(10); // for a presented frame to show
const auto exit_bound = std::chrono::seconds(10);
const long long cpu_ticks_while_closing = 5;

struct CommandResult {
    bool finished = false;
    int status = -1;
    std::string output;
};

// Runs a command with the test's environment, standard output captured,
// killed after the bound.
CommandResult run_command(const std::vector<std::string> &arguments)
{
    CommandResult result;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return result;
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    auto deadline = std::chrono::steady_clock::now() + command_bound;
    char buffer[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready = {ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(ends[0]);
    ProgramProcess process;
    process.pid = child;
    if (!wait_until([&] { return !program_running(process); },
                    std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())))
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    result.finished = WIFEXITED(status);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// An Xvfb server on a display number it picks itself, for the test's life.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const fs::path &log)
    {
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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0",
                   "640x480x24", "-nolisten", "tcp", static_cast<char *>(nullptr));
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
    ~VirtualDisplay()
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
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    std::string name; // empty when the server did not start
  private:
    pid_t server = -1;
};

// Reads a binary PPM with 8-bit samples.
Image read_ppm(const fs::path &file)
{
    std::istringstream in(read_file(file));
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    Image image;
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0)
        return image;
    image = Image(width, height);
    in.read(reinterpret_cast<char *>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    return in ? image : Image();
}

struct Region {
    int left, top, right, bottom; // right and bottom excluded
};

int count_colour(const Image &image, Region region, Rgb colour)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            count += image.get(x, y) == colour;
    return count;
}

// Text is white, anti-aliased over blue: its pixels have red and green.
int count_text_pixels(const Image &image, Region region)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            count += image.get(x, y).r >= 128 && image.get(x, y).g >= 128;
    return count;
}

// The smallest region holding every pixel of the colour within `within`.
Region bounds_of(const Image &image, Region within, Rgb colour)
{
    Region found = {within.right, within.bottom, within.left, within.top};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
            if (image.get(x, y) == colour) {
                found.left = std::min(found.left, x);
                found.top = std::min(found.top, y);
                found.right = std::max(found.right, x + 1);
                found.bottom = std::max(found.bottom, y + 1);
            }
    return found;
}

class RealWindow : public testing::Test {
  protected:
    void SetUp() override
    {
        if (!desktop_build())
            GTEST_SKIP() << "only the desktop build opens a window of its own";
        display = std::make_unique<VirtualDisplay>(folder.scratch.path / "xvfb.log");
        ASSERT_FALSE(display->name.empty()) << "Xvfb did not start";
        ASSERT_TRUE(wait_until([&] { return display_accepts_clients(display->name); }, start_bound))
            << "Xvfb on " << display->name << " takes no clients; it said:\n"
            << read_file(folder.scratch.path / "xvfb.log");
        setenv("DISPLAY", display->name.c_str(), 1); // for xdotool, import and Xlib
    }

    void TearDown() override
    {
        if (!HasFailure())
            return;
        fs::path kept = fs::path(ORBITRAK_WINDOW_ARTIFACTS) /
                        testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(kept);
        for (const auto &shot : fs::directory_iterator(folder.scratch.path))
            if (shot.path().extension() == ".png")
                fs::copy_file(shot.path(), kept / shot.path().filename(),
                              fs::copy_options::overwrite_existing);
        std::cout << "screenshots kept in " << kept << "\n";
    }

    // Screenshot of the window; also kept as NAME.png for a failed run.
    Image screenshot(const std::string &window, const std::string &name)
    {
        fs::path ppm = folder.scratch.path / (name + ".ppm");
        CommandResult taken =
            run_command({"import", "-window", window, "-depth", "8", "ppm:" + ppm.string()});
        Image image = taken.status == 0 ? read_ppm(ppm) : Image();
        if (image.width > 0)
            image.save((folder.scratch.path / (name + ".png")).string());
        return image;
    }

    // Screenshots until the window's corner shows `background` (the frame
    // logged last has reached the screen), at most screen_bound.
    Image screenshot_when(const std::string &window, const std::string &name, Rgb background)
    {
        Image image;
        wait_until(
            [&] {
                image = screenshot(window, name);
                return image.width == window_width && image.height == window_height &&
                       image.get(window_width - 1, window_height - 1) == background;
            },
            screen_bound);
        return image;
    }

    bool xdotool(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_command(command).status == 0;
    }

    std::vector<std::string> windows_of(const ProgramProcess &program)
    {
        std::istringstream found(
            run_command({"xdotool", "search", "--pid", std::to_string(program.pid)}).output);
        std::vector<std::string> windows;
        for (std::string window; found >> window;)
            windows.push_back(window);
        return windows;
    }

    std::unique_ptr<VirtualDisplay> display; // started for the desktop build only
    RunFolder folder{"window"};
};

TEST_F(RealWindow, ShowsTheTitleAndTheResultAndLeavesOnAKeyOnly)
{
    const fs::path quit_log = folder.scratch.path / "quits.log";
    auto variables = folder.without_menu(); // logs frames; presses come from the keyboard
    variables["SDL_VIDEODRIVER"] = "x11";
    variables["DISPLAY"] = display->name;
    variables["ORBITRAK_TEST_QUIT_LOG"] = quit_log.string();
    ProgramProcess program = start_program(folder.work, variables);
    ProgramGuard guard(program);

    std::vector<std::string> windows;
    ASSERT_TRUE(wait_until([&] { return !(windows = windows_of(program)).empty(); }, start_bound))
        << "no window with the program's process id on " << display->name << "; program "
        << (program_running(program) ? "running" : "ended")
        << ", output: " << read_file(program.stdout_file);
    ASSERT_EQ(windows.size(), 1u);
    const std::string window = windows[0];
    ASSERT_TRUE(wait_for_frames(folder.frame_log, title_frame, start_bound));

    // The title screen: blue, with white text in its top lines only.
    Image title = screenshot_when(window, "title", screen_blue);
    ASSERT_EQ(title.width, window_width);
    const Region whole = {0, 0, window_width, window_height};
    const Region title_lines = {0, 0, window_width, 50};
    const Region below_title = {0, 50, window_width, window_height};
    EXPECT_GT(count_colour(title, whole, screen_blue), window_width * window_height * 9 / 10);
    EXPECT_GT(count_text_pixels(title, title_lines), 300);
    EXPECT_EQ(count_text_pixels(title, below_title), 0);

    // START, held until the program has seen it: it reads the keyboard's state.
    ASSERT_TRUE(xdotool({"windowfocus", window}));
    ASSERT_TRUE(xdotool({"keydown", "Return"}));
    bool show_started = wait_for_frames(folder.frame_log, first_show_frame, start_bound);
    xdotool({"keyup", "Return"});
    ASSERT_TRUE(show_started) << "Return did not start the show";

    // The result screen: a large white X about the middle, a line below it.
    ASSERT_TRUE(wait_for_frames(folder.frame_log, result_frame, run_bound));
    Image result = screenshot_when(window, "result", screen_blue);
    ASSERT_EQ(result.width, window_width);
    const Region above_result_line = {0, 0, window_width, 175};
    const Region result_line = {0, 175, window_width, window_height};
    Region mark = bounds_of(result, above_result_line, text_white);
    EXPECT_GE(mark.right - mark.left, 60) << "the X is not large";
    EXPECT_GE(mark.bottom - mark.top, 60) << "the X is not large";
    EXPECT_NEAR((mark.left + mark.right) / 2, window_width / 2, 30);
    EXPECT_NEAR((mark.top + mark.bottom) / 2, window_height / 2, 30);
    // Its strokes cross in its middle; its sides are open in the middle.
    EXPECT_EQ(result.get((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2), text_white);
    EXPECT_EQ(result.get(mark.left + 2, (mark.top + mark.bottom) / 2), screen_blue);
    EXPECT_GT(count_text_pixels(result, result_line), 100);
    EXPECT_EQ(read_frame_log(folder.frame_log).size(), static_cast<size_t>(result_frame));

    // A close request becomes a quit event, which the program takes and ignores.
    ASSERT_TRUE(request_window_close(display->name, std::stoul(window)));
    ASSERT_TRUE(wait_until([&] { return !read_file(quit_log).empty(); }, screen_bound))
        << "the close request did not reach the program";
    EXPECT_TRUE(wait_for_cpu_progress(program, cpu_ticks_while_closing, cpu_bound));
    ASSERT_TRUE(program_running(program));
    EXPECT_EQ(windows_of(program), std::vector<std::string>{window});
    Image after_close = screenshot(window, "after-close");
    EXPECT_EQ(after_close.rgb, result.rgb) << "the result screen did not stay";

    // One more key of the map (z is A) ends the run; there is no menu to start.
    ASSERT_TRUE(xdotool({"keydown", "z"}));
    ProgramExit ended = wait_for_program(program, exit_bound);
    xdotool({"keyup", "z"});
    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
}

} // namespace
