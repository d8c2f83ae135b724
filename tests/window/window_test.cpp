// The desktop build as a person uses it: in a real X window (on Xvfb), keys
// pressed with xdotool, the window closed as a window manager's close button
// does, the screen read back with ImageMagick's import. Screenshots of a
// failed run are kept in the build folder, under tests/window/artifacts.
#include "process_checks.h"
#include "screen_capture.h"
#include "x_client.h"
#include "x_server.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <memory>
#include <png_writer.h>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const int frame_width = 320; // the program's own frame, shown at a whole scale
const int frame_height = 240;
const Rgb screen_blue = {0, 0, 255};
const Rgb search_blue = {0, 0, 200}; // behind the locating and the found hold
const Rgb text_white = {255, 255, 255};
const auto command_bound = std::chrono::seconds(20);
const auto screen_bound = std::chrono::seconds(10); // for a presented frame to show
const auto exit_bound = std::chrono::seconds(10);
const long long cpu_ticks_while_closing = 5;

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

// The picture at a whole scale: every pixel an N x N block.
Image scaled(const Image &frame, int scale)
{
    Image big(frame.width * scale, frame.height * scale);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            big.set(x, y, frame.get(x / scale, y / scale));
    return big;
}

// Reads a frame the test driver saved (a BMP of what was flipped).
Image read_saved_frame(const fs::path &file)
{
    Image image;
    SDL_Surface *surface = SDL_LoadBMP(file.c_str());
    if (surface == nullptr)
        return image;
    Frame frame = capture_frame(surface);
    SDL_FreeSurface(surface);
    image = Image(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            image.set(x, y, frame.at(x, y));
    return image;
}

class WindowTest : public testing::Test {
  protected:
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

    // Starts an X server of the given size for the test's life; false (with
    // the failure reported) when it cannot.
    bool start_x(const std::string &size)
    {
        server = std::make_unique<XServer>(folder.scratch.path, size);
        std::string trouble = server->trouble();
        EXPECT_EQ(trouble, "");
        return trouble.empty();
    }

    // Starts the program on the test's X server with the given options and
    // waits for its title and its one window; empty when none appears. The
    // window is looked up once the title is presented: SDL may replace the
    // first window it makes while it sets the mode.
    std::string start_in_window(const std::vector<std::string> &arguments,
                                std::map<std::string, std::string> extra = {})
    {
        auto variables = folder.without_menu(); // logs frames; presses come from the keyboard
        variables["SDL_VIDEODRIVER"] = "x11";
        variables["DISPLAY"] = server->display.name;
        for (const auto &[name, value] : extra)
            variables[name] = value;
        StartOptions options;
        options.arguments = arguments;
        options.capture_stderr = true;
        program = start_program(folder.work, variables, options);
        guard = std::make_unique<ProgramGuard>(program);
        std::vector<std::string> windows;
        if (!wait_for_frames(folder.frame_log, title_frame, start_bound) ||
            !wait_until([&] { return (windows = windows_of(program)).size() == 1; }, start_bound)) {
            // Where a program that never showed its title waits tells why.
            std::string waiting_in =
                read_file(fs::path("/proc") / std::to_string(program.pid) / "wchan");
            ADD_FAILURE() << "no title or no one window with the program's process id on "
                          << server->display.name << "; program "
                          << (program_running(program) ? "running" : "ended") << " with "
                          << read_frame_log(folder.frame_log).size() << " frames and "
                          << windows_of(program).size() << " windows, waiting in '" << waiting_in
                          << "', output: " << read_file(program.stdout_file)
                          << ", errors: " << read_file(program.stderr_file);
            return "";
        }
        return windows[0];
    }

    // The program's one window of the given size, shown; empty while there is none.
    std::string shown_window(int width, int height)
    {
        std::vector<std::string> found;
        for (const std::string &window : windows_of(program)) {
            WindowFacts seen = facts(window);
            if (seen.viewable && seen.width == width && seen.height == height)
                found.push_back(window);
        }
        return found.size() == 1 ? found[0] : "";
    }

    // Screenshot of a window (or "root"); also kept as NAME.png for a failed run.
    Image screenshot(const std::string &window, const std::string &name)
    {
        Image image = take_screenshot(window, folder.scratch.path / (name + ".ppm"));
        if (image.width > 0)
            image.save((folder.scratch.path / (name + ".png")).string());
        return image;
    }

    // Screenshots until `shown` holds for one, at most screen_bound: a frame
    // logged by the program takes a moment to reach the screen.
    Image screenshot_when(const std::string &window, const std::string &name,
                          const std::function<bool(const Image &)> &shown)
    {
        Image image;
        wait_until(
            [&] {
                image = screenshot(window, name);
                return image.width > 0 && shown(image);
            },
            screen_bound);
        return image;
    }

    bool xdotool(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run_command(command, command_bound).status == 0;
    }

    // A key of the keyboard, held until `seen` holds (the program reads the
    // keyboard's state, so a press too short for a poll is not seen). The
    // window gets the focus first, where one is named.
    bool press_key_until(const std::string &window, const std::string &key,
                         const std::function<bool()> &seen, std::chrono::milliseconds bound)
    {
        if (!window.empty())
            xdotool({"windowfocus", window});
        xdotool({"keydown", key});
        bool happened = wait_until(seen, bound);
        xdotool({"keyup", key});
        return happened;
    }

    WindowFacts facts(const std::string &window)
    {
        return window_facts(server->display.name, std::stoul(window));
    }

    // The program's title frame at scale 1, as it presents it headless.
    Image reference_title()
    {
        RunFolder reference("window-reference");
        fs::path frames = reference.scratch.path / "frames";
        fs::create_directory(frames);
        auto variables = reference.without_menu();
        variables["ORBITRAK_TEST_SAVE_FRAMES"] = frames.string();
        StartOptions options;
        options.arguments = {"--scale", "1"};
        ProgramProcess headless = start_program(reference.work, variables, options);
        ProgramGuard stop(headless);
        EXPECT_TRUE(wait_for_frames(reference.frame_log, title_frame, start_bound));
        return read_saved_frame(frames / saved_frame_name(title_frame));
    }

    RunFolder folder{"window"};
    std::unique_ptr<XServer> server;
    ProgramProcess program;
    std::unique_ptr<ProgramGuard> guard;
};

const Region title_lines = {0, 0, frame_width, 50};
const Region below_title = {0, 50, frame_width, frame_height};

bool corner_is(const Image &image, Rgb colour)
{
    return image.get(image.width - 1, image.height - 1) == colour;
}

// The whole run by keys of the map: the title, Return, the show, the result, z.
TEST_F(WindowTest, TitledWithIconShowsTheShowAndLeavesOnAKeyOfTheMap)
{
    ASSERT_TRUE(start_x("640x480"));
    const std::string window = start_in_window({});
    ASSERT_FALSE(window.empty());

    WindowFacts seen = facts(window);
    EXPECT_EQ(seen.title, "Orbitrak");
    EXPECT_TRUE(seen.has_icon) << "the window carries no icon";

    // The title screen: blue, with white text in its top lines only. At 640x480
    // the window is shown at scale 1: 90 % of the screen holds no larger one.
    Image title = screenshot_when(window, "title", [](const Image &shot) {
        return shot.width == frame_width && corner_is(shot, screen_blue);
    });
    ASSERT_EQ(title.width, frame_width);
    ASSERT_EQ(title.height, frame_height);
    const Region whole = {0, 0, frame_width, frame_height};
    EXPECT_GT(count_colour(title, whole, screen_blue), frame_width * frame_height * 9 / 10);
    EXPECT_GT(count_text_pixels(title, title_lines), 300);
    EXPECT_EQ(count_text_pixels(title, below_title), 0);

    auto show_started = [&] {
        return read_frame_log(folder.frame_log).size() >= static_cast<size_t>(first_show_frame);
    };
    ASSERT_TRUE(press_key_until(window, "Return", show_started, start_bound))
        << "Return did not start the show";

    // The result screen: a large white X about the middle, a line below it.
    ASSERT_TRUE(wait_for_frames(folder.frame_log, result_frame, run_bound));
    Image result = screenshot_when(window, "result",
                                   [](const Image &shot) { return corner_is(shot, screen_blue); });
    ASSERT_EQ(result.width, frame_width);
    const Region above_result_line = {0, 0, frame_width, 175};
    const Region result_line = {0, 175, frame_width, frame_height};
    Region mark = bounds_of(result, above_result_line, text_white);
    EXPECT_GE(mark.right - mark.left, 60) << "the X is not large";
    EXPECT_GE(mark.bottom - mark.top, 60) << "the X is not large";
    EXPECT_NEAR((mark.left + mark.right) / 2, frame_width / 2, 30);
    EXPECT_NEAR((mark.top + mark.bottom) / 2, frame_height / 2, 30);
    // Its strokes cross in its middle; its sides are open in the middle.
    EXPECT_EQ(result.get((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2), text_white);
    EXPECT_EQ(result.get(mark.left + 2, (mark.top + mark.bottom) / 2), screen_blue);
    EXPECT_GT(count_text_pixels(result, result_line), 100);
    EXPECT_EQ(read_frame_log(folder.frame_log).size(), static_cast<size_t>(run_frame_count));

    // One more key of the map (z is A) ends the run; there is no menu to start.
    xdotool({"keydown", "z"});
    ProgramExit ended = wait_for_program(program, exit_bound);
    xdotool({"keyup", "z"});
    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
}

class WindowScale : public WindowTest, public testing::WithParamInterface<int> {};

// What reaches the screen is exactly the program's frame, every pixel an N x N
// block: compared with the frame it presents at scale 1.
TEST_P(WindowScale, ScreenshotIsTheFrameInWholeBlocks)
{
    const int scale = GetParam();
    const Image frame = reference_title();
    ASSERT_EQ(frame.width, frame_width);
    ASSERT_TRUE(start_x("1280x1024"));
    const std::string window = start_in_window({"--scale", std::to_string(scale)});
    ASSERT_FALSE(window.empty());

    const Image expected = scaled(frame, scale);
    Image shot = screenshot_when(window, "scaled",
                                 [&](const Image &taken) { return taken.rgb == expected.rgb; });
    ASSERT_EQ(shot.width, frame_width * scale);
    ASSERT_EQ(shot.height, frame_height * scale);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            differing += shot.get(x, y) != expected.get(x, y);
    EXPECT_EQ(differing, 0) << "pixels of the window differ from the frame at scale " << scale;
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowScale, testing::Values(2, 3));

struct ScreenCase {
    const char *screen;
    int scale; // the default window's
};

void PrintTo(const ScreenCase &screen, std::ostream *out)
{
    *out << screen.screen;
}

class DefaultScale : public WindowTest, public testing::WithParamInterface<ScreenCase> {};

// Without --scale the window is as large as fits in 90 % of the screen.
TEST_P(DefaultScale, IsTheLargestThatFitsNinetyPercentOfTheScreen)
{
    ASSERT_TRUE(start_x(GetParam().screen));
    const std::string window = start_in_window({});
    ASSERT_FALSE(window.empty());
    WindowFacts seen = facts(window);
    EXPECT_EQ(seen.width, frame_width * GetParam().scale);
    EXPECT_EQ(seen.height, frame_height * GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P(Screens, DefaultScale,
                         testing::Values(ScreenCase{"640x480", 1}, ScreenCase{"1280x1024", 3},
                                         ScreenCase{"1920x1080", 4}),
                         [](const auto &info) {
                             return "Screen" + std::string(info.param.screen);
                         });

struct NamedScreenCase {
    const char *name;
    const char *screens; // the X display's, screen 0 first
    int screen;          // the one DISPLAY names
    int scale;           // the default window's there
};

void PrintTo(const NamedScreenCase &screen, std::ostream *out)
{
    *out << screen.name;
}

class NamedScreen : public WindowTest, public testing::WithParamInterface<NamedScreenCase> {};

// With two X screens the window opens on the one DISPLAY names (":N.1"),
// sized for that screen, and shows the frame there in whole blocks.
TEST_P(NamedScreen, WindowOpensThereSizedForIt)
{
    const NamedScreenCase screen = GetParam();
    const Image frame = reference_title();
    ASSERT_EQ(frame.width, frame_width);
    ASSERT_TRUE(start_x(screen.screens));
    const std::string display = server->display.name + "." + std::to_string(screen.screen);
    const std::string window = start_in_window({}, {{"DISPLAY", display}});
    ASSERT_FALSE(window.empty());

    WindowFacts seen = facts(window);
    EXPECT_EQ(seen.screen, screen.screen) << "the window is not on the screen " << display;
    EXPECT_EQ(seen.width, frame_width * screen.scale);
    EXPECT_EQ(seen.height, frame_height * screen.scale);
    setenv("DISPLAY", display.c_str(), 1); // import takes its screen from it
    const Image expected = scaled(frame, screen.scale);
    Image shot = screenshot_when(window, "named-screen",
                                 [&](const Image &taken) { return taken.rgb == expected.rgb; });
    ASSERT_EQ(shot.width, expected.width);
    ASSERT_EQ(shot.height, expected.height);
    int differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            differing += shot.get(x, y) != expected.get(x, y);
    EXPECT_EQ(differing, 0) << "pixels of the window on " << display
                            << " differ from the frame at scale " << screen.scale;
}

INSTANTIATE_TEST_SUITE_P(
    TwoScreens, NamedScreen,
    testing::Values(NamedScreenCase{"SecondOfSmallAndLarge", "640x480,1280x1024", 1, 3},
                    NamedScreenCase{"SecondOfLargeAndSmall", "1280x1024,640x480", 1, 1},
                    NamedScreenCase{"FirstOfSmallAndLarge", "640x480,1280x1024", 0, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// sdl12-compat reports SDL 1.2.50 and later; the classic library ends at 1.2.15.
bool on_sdl12_compat()
{
    const int first_compat_patch = 50;
    return SDL_Linked_Version()->patch >= first_compat_patch;
}

// On a 256-colour screen the classic SDL shows the program's own blues
// through its palette: the title's, the locating's 200 (not the title's 255),
// the result's. SDL 2 has no renderer for such a screen: on sdl12-compat one
// line names the display and SDL's reason, and the program ends with status 1.
// Never a picture in the wrong blue.
TEST_F(WindowTest, EightBitScreenShowsTheProgramsBluesOrSaysWhyNot)
{
    ASSERT_TRUE(start_x("1280x1024x8"));
    if (on_sdl12_compat()) {
        auto variables = folder.without_menu();
        variables["SDL_VIDEODRIVER"] = "x11";
        variables["DISPLAY"] = server->display.name;
        StartOptions options;
        options.capture_stderr = true;
        program = start_program(folder.work, variables, options);
        guard = std::make_unique<ProgramGuard>(program);
        ProgramExit ended = wait_for_program(program, exit_bound);
        ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
        EXPECT_EQ(ended.status, 1);
        const std::vector<std::string> lines = output_lines(ended.output);
        ASSERT_EQ(lines.size(), 1u) << ended.output;
        const std::string start =
            "Cannot show the window on the 256-colour screen of the X display " +
            server->display.name + " (";
        EXPECT_EQ(lines[0].rfind(start, 0), 0u) << lines[0];
        EXPECT_EQ(lines[0].back(), ')') << lines[0];
        EXPECT_EQ(read_frame_log(folder.frame_log).size(), 0u) << "frames were presented";
        return;
    }
    const std::string window =
        start_in_window({}, {{"ORBITRAK_TEST_PRESS_AFTER", std::to_string(title_frame)}});
    ASSERT_FALSE(window.empty());
    const int scale = 3; // at 1280x1024
    const Region whole = {0, 0, frame_width * scale, frame_height * scale};
    const int most = frame_width * frame_height * scale * scale * 8 / 10;
    struct Shown {
        int frame;
        Rgb blue;
    };
    for (Shown shown :
         {Shown{first_show_frame + 100, search_blue}, Shown{result_frame, screen_blue}}) {
        ASSERT_TRUE(wait_for_frames(folder.frame_log, shown.frame, run_bound));
        Image shot = screenshot_when(
            window, "frame-" + std::to_string(shown.frame), [&](const Image &taken) {
                return taken.width == whole.right && count_colour(taken, whole, shown.blue) > most;
            });
        ASSERT_EQ(shot.width, whole.right);
        EXPECT_GT(count_colour(shot, whole, shown.blue), most)
            << "frame " << shown.frame << " is not in its blue " << int(shown.blue.b);
        EXPECT_GT(count_text_pixels(shot, whole), 0) << "no text on frame " << shown.frame;
    }
}

enum class Way { close_button, escape, escape_tap };
const char *const way_names[] = {"CloseButton", "Escape", "EscapeTap"};

struct LeavingCase {
    Way way;
    Stage stage;
};

void PrintTo(const LeavingCase &leaving, std::ostream *out)
{
    *out << way_names[static_cast<int>(leaving.way)] << " on the " << stage_name(leaving.stage);
}

class Leaving : public WindowTest, public testing::WithParamInterface<LeavingCase> {};

// The close button and Escape, held or tapped with no time held, leave at any
// point as the end of the show does: the hand-back, here exit status 0 as
// there is no menu, the console line out.
TEST_P(Leaving, EndsTheProgramAsTheShowsEndDoes)
{
    const LeavingCase leaving = GetParam();
    ASSERT_TRUE(start_x("640x480"));
    // Into the show by a press after the title, where the stage asks for it.
    std::map<std::string, std::string> press;
    if (leaving.stage != Stage::title)
        press["ORBITRAK_TEST_PRESS_AFTER"] = std::to_string(title_frame);
    const std::string window = start_in_window({}, press);
    ASSERT_FALSE(window.empty());
    const int stage_frame = frame_in_stage(leaving.stage);
    ASSERT_TRUE(wait_for_frames(folder.frame_log, stage_frame, run_bound));

    if (leaving.way == Way::close_button) {
        ASSERT_TRUE(request_window_close(server->display.name, std::stoul(window)));
    } else if (leaving.way == Way::escape_tap) {
        ASSERT_TRUE(tap_keys(server->display.name, std::stoul(window), {"Escape"}));
    } else {
        xdotool({"windowfocus", window});
        xdotool({"keydown", "Escape"});
    }
    ProgramExit ended = wait_for_program(program, exit_bound);
    xdotool({"keyup", "Escape"});

    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
    const size_t presented = read_frame_log(folder.frame_log).size();
    if (leaving.stage == Stage::show)
        EXPECT_LT(presented, static_cast<size_t>(result_frame)) << "the show ran on";
    else
        EXPECT_EQ(presented, static_cast<size_t>(stage_frame));
}

INSTANTIATE_TEST_SUITE_P(WaysAndStages, Leaving,
                         testing::Values(LeavingCase{Way::close_button, Stage::title},
                                         LeavingCase{Way::close_button, Stage::show},
                                         LeavingCase{Way::close_button, Stage::result},
                                         LeavingCase{Way::escape, Stage::title},
                                         LeavingCase{Way::escape, Stage::show},
                                         LeavingCase{Way::escape, Stage::result},
                                         LeavingCase{Way::escape_tap, Stage::title},
                                         LeavingCase{Way::escape_tap, Stage::show},
                                         LeavingCase{Way::escape_tap, Stage::result}),
                         [](const auto &info) {
                             return std::string(way_names[static_cast<int>(info.param.way)]) +
                                    "On" + stage_name(info.param.stage);
                         });

class Fullscreen : public WindowTest, public testing::WithParamInterface<bool> {
  protected:
    // F11 held until `seen` holds, or tapped with no time held and then
    // waited for.
    bool press_f11_until(const std::string &window, const std::function<bool()> &seen)
    {
        if (!GetParam())
            return press_key_until(window, "F11", seen, screen_bound);
        unsigned long focused = window.empty() ? 0 : std::stoul(window);
        return tap_keys(server->display.name, focused, {"F11"}) && wait_until(seen, screen_bound);
    }
};

// F11 takes the program to fullscreen: the whole screen shows the same frame
// at the largest scale that fits, centred on black. F11 again brings the
// window back as it was. SDL may make a new window for each mode, so the
// windows are looked up anew.
TEST_P(Fullscreen, F11TogglesFullscreenKeepingTheFrame)
{
    const Image frame = reference_title();
    ASSERT_EQ(frame.width, frame_width);
    const int screen_width = 1280, screen_height = 1024;
    const int fullscreen_scale = 4; // 1280x960, 32 rows of black above and below
    ASSERT_TRUE(start_x("1280x1024"));
    WindowManager manager(server->display.name, folder.scratch.path / "openbox.log");
    ASSERT_TRUE(manager.running) << read_file(folder.scratch.path / "openbox.log");
    const std::string window = start_in_window({"--scale", "2"});
    ASSERT_FALSE(window.empty());
    const Image windowed = scaled(frame, 2);
    ASSERT_EQ(screenshot_when(window, "before",
                              [&](const Image &shot) { return shot.rgb == windowed.rgb; })
                  .rgb,
              windowed.rgb);

    Image fullscreen(screen_width, screen_height, {0, 0, 0});
    const Image big = scaled(frame, fullscreen_scale);
    const int left = (screen_width - big.width) / 2, top = (screen_height - big.height) / 2;
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            fullscreen.set(left + x, top + y, big.get(x, y));
    Image screen;
    auto screen_is_fullscreen = [&] {
        screen = screenshot("root", "fullscreen");
        return screen.rgb == fullscreen.rgb;
    };
    EXPECT_TRUE(press_f11_until(window, screen_is_fullscreen))
        << "after F11 the screen is not the frame at scale " << fullscreen_scale
        << " centred on black";

    auto windowed_again = [&] {
        std::string shown = shown_window(frame_width * 2, frame_height * 2);
        return !shown.empty() && screenshot(shown, "after").rgb == windowed.rgb;
    };
    EXPECT_TRUE(press_f11_until("", windowed_again))
        << "F11 again did not bring the window back with the frame it showed";
    EXPECT_NE(screenshot("root", "after-root").rgb, fullscreen.rgb);
    EXPECT_TRUE(program_running(program));
}

INSTANTIATE_TEST_SUITE_P(HeldOrTapped, Fullscreen, testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Tapped" : "Held"; });

// Presses as people and their tools make them: taps with no time held (a
// press and a release sent in one flush), clicks, a key held through the
// show, a flood of taps. A press counts from the moment a waiting screen's
// frame is presented.
class Presses : public WindowTest {
  protected:
    std::string start_logging_polls()
    {
        return start_in_window({}, {{"ORBITRAK_TEST_POLL_LOG", folder.poll_log.string()}});
    }

    bool tap(const std::string &window, const std::vector<std::string> &keys, int times = 1)
    {
        return tap_keys(server->display.name, std::stoul(window), keys, times);
    }

    // From the title, by a tap of Return, into the show.
    std::string start_the_show()
    {
        const std::string window = start_logging_polls();
        if (window.empty() || !tap(window, {"Return"}) ||
            !wait_for_frames(folder.frame_log, first_show_frame, start_bound))
            return "";
        return window;
    }

    void expect_ended_after_the_result_screen()
    {
        ProgramExit ended = wait_for_program(program, exit_bound);
        ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
        EXPECT_EQ(ended.status, 0);
        EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(run_frame_count));
    }
};

struct TapCase {
    const char *name;
    const char *key; // an X keysym name; none for a click of the mouse
};

void PrintTo(const TapCase &tap, std::ostream *out)
{
    *out << tap.name;
}

class InstantTap : public Presses, public testing::WithParamInterface<TapCase> {
  protected:
    bool press(const std::string &window)
    {
        if (GetParam().key == nullptr)
            return click_window(server->display.name, std::stoul(window));
        return tap(window, {GetParam().key});
    }
};

// Any key, mapped or not, or a click, tapped once with no time held, starts
// the show from the title and ends the result screen, tapped as soon as each
// is presented (while its frame is held, before its wait has begun).
TEST_P(InstantTap, StartsTheShowAndEndsTheResultScreen)
{
    ASSERT_TRUE(start_x("640x480"));
    const std::string window = start_logging_polls();
    ASSERT_FALSE(window.empty());

    ASSERT_TRUE(press(window));
    EXPECT_TRUE(wait_for_frames(folder.frame_log, first_show_frame, start_bound))
        << "the tap on the title did not start the show";
    ASSERT_TRUE(wait_for_frames(folder.frame_log, result_frame, run_bound));

    ASSERT_TRUE(press(window));
    expect_ended_after_the_result_screen();
}

INSTANTIATE_TEST_SUITE_P(KeysAndClick, InstantTap,
                         testing::Values(TapCase{"Return", "Return"}, TapCase{"MappedLetterZ", "z"},
                                         TapCase{"ArrowLeft", "Left"},
                                         TapCase{"UnmappedLetterK", "k"}, TapCase{"Digit1", "1"},
                                         TapCase{"Tab", "Tab"},
                                         TapCase{"PunctuationSlash", "slash"},
                                         TapCase{"Click", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

// Taps and clicks made during the animation and the found hold are never
// seen: the result screen appears and waits, and the next tap ends it. A
// press seen there would end its wait at the second empty poll.
TEST_F(Presses, TapsDuringTheShowDoNotSkipTheResultScreen)
{
    ASSERT_TRUE(start_x("640x480"));
    const std::string window = start_the_show();
    ASSERT_FALSE(window.empty());
    for (int frame : {20, 120, 260, 330}) {
        ASSERT_TRUE(wait_for_frames(folder.frame_log, frame, run_bound));
        EXPECT_TRUE(tap(window, {"Return", "k", "z", "space", "1"}));
        EXPECT_TRUE(click_window(server->display.name, std::stoul(window)));
    }

    ASSERT_TRUE(wait_for_frames(folder.frame_log, result_frame, run_bound));
    // An empty poll, then asleep in poll(): the screen waits for what the X
    // connection brings next, with nothing left from the show.
    const size_t polls_before_sleeping = 1;
    EXPECT_TRUE(
        wait_for_empty_polls(folder.poll_log, result_frame, polls_before_sleeping, start_bound) &&
        wait_until(
            [&] {
                return read_file(fs::path("/proc") / std::to_string(program.pid) / "wchan")
                           .find("poll") != std::string::npos;
            },
            start_bound))
        << "the result screen did not wait: waiting in '"
        << read_file(fs::path("/proc") / std::to_string(program.pid) / "wchan") << "', poll log "
        << read_file(folder.poll_log).size() << " bytes";
    ASSERT_TRUE(program_running(program)) << "a tap made during the show ended the result screen";

    ASSERT_TRUE(tap(window, {"x"}));
    expect_ended_after_the_result_screen();
}

// As on the device, a button still held when the result screen starts
// waiting is a press there.
TEST_F(Presses, AKeyHeldThroughTheEndOfTheShowEndsTheResultScreen)
{
    ASSERT_TRUE(start_x("640x480"));
    const std::string window = start_the_show();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(wait_for_frames(folder.frame_log, 300, run_bound));
    ASSERT_TRUE(hold_key(server->display.name, std::stoul(window), "x", true));

    expect_ended_after_the_result_screen();
    hold_key(server->display.name, 0, "x", false);
}

// Taps piling up during the show leave room in SDL's queue for the close
// button's request, which ends the program at once.
TEST_F(Presses, AFloodOfTapsLeavesRoomForTheCloseButton)
{
    ASSERT_TRUE(start_x("640x480"));
    const std::string window = start_the_show();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(wait_for_frames(folder.frame_log, 100, run_bound));

    const int taps_of_each_key = 100; // 400 taps of four keys: 800 key events
    ASSERT_TRUE(tap(window, {"k", "l", "1", "Tab"}, taps_of_each_key));
    ASSERT_TRUE(request_window_close(server->display.name, std::stoul(window)));

    ProgramExit ended = wait_for_program(program, exit_bound);
    ASSERT_TRUE(ended.exited) << "signal " << ended.signal << ", timed out " << ended.timed_out;
    EXPECT_EQ(ended.status, 0);
    EXPECT_LT(read_frame_log(folder.frame_log).size(), static_cast<size_t>(result_frame))
        << "the show ran on";
}

} // namespace
