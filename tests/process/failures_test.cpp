// The failures a user can hit: a missing or damaged font or picture, and a
// display that cannot be set. Each gives one line naming the file or the
// display with the library's own reason, then the orderly stop: the hand-back
// to the menu, or exit status 1 where there is no menu. A missing or damaged
// window icon is no failure at all.
#include "process_checks.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char icon_file[] = "orbitrak.png";
const char missing_video_driver[] = "nosuchdriver";
const auto failure_bound = std::chrono::seconds(30);
const size_t truncated_size = 64; // the signature and a little of the first table or chunk

enum class Broken { font, picture, display };
enum class Fault { missing, empty, foreign, truncated, none };

struct FailureCase {
    const char *name;
    Broken broken;
    Fault fault;
};

void PrintTo(const FailureCase &failure, std::ostream *out)
{
    *out << failure.name;
}

const FailureCase failure_cases[] = {
    {"FontMissing", Broken::font, Fault::missing},
    {"FontEmpty", Broken::font, Fault::empty},
    {"FontForeign", Broken::font, Fault::foreign},
    {"FontTruncated", Broken::font, Fault::truncated},
    {"PictureMissing", Broken::picture, Fault::missing},
    {"PictureEmpty", Broken::picture, Fault::empty},
    {"PictureForeign", Broken::picture, Fault::foreign},
    {"PictureTruncated", Broken::picture, Fault::truncated},
    {"NoDisplay", Broken::display, Fault::none},
};

// What the run shows of each kind of failure.
struct FailureSigns {
    const char *message;     // the line's text before the library's reason
    bool console_line_first; // the console line is written before the failure
    size_t frames_before_stop;
};

FailureSigns signs_of(Broken broken)
{
    switch (broken) {
    case Broken::font: // opened before the console line is written
        return {"Cannot open the font arial.ttf", false, 0};
    case Broken::picture: // first loaded for the first locating frame
        return {"Cannot load the picture satellite.png", true, 1};
    case Broken::display:
        return {"SDL_SetVideoMode screen not initialised.", false, 0};
    }
    return {};
}

void damage(const fs::path &file, Fault fault)
{
    std::string original = read_file(file);
    std::ofstream out;
    switch (fault) {
    case Fault::missing:
        fs::remove(file);
        return;
    case Fault::empty:
        out.open(file, std::ios::binary | std::ios::trunc);
        return;
    case Fault::foreign: // readable, but not the kind of file it is named for
        out.open(file, std::ios::binary | std::ios::trunc);
        for (int line = 0; line < 100; ++line)
            out << "This is a text file, neither a font nor a picture.\n";
        return;
    case Fault::truncated: // the right kind of file, cut off after its start
        out.open(file, std::ios::binary | std::ios::trunc);
        out << original.substr(0, truncated_size);
        return;
    case Fault::none:
        return;
    }
}

// Runs `reason` in a child process working in folder and returns what it
// gave: the library's own message for the same failure, fresh from the
// library, without touching this process's SDL state.
std::string in_child(const fs::path &folder, const std::function<std::string()> &reason)
{
    ProgramExit child = run_in_child(
        folder,
        [&] {
            std::fputs(reason().c_str(), stdout);
            std::fflush(stdout);
            _exit(0);
        },
        failure_bound);
    return child.exited && child.status == 0 ? child.output : "(the child failed)";
}

std::string library_reason(const fs::path &folder, Broken broken)
{
    return in_child(folder, [broken]() -> std::string {
        switch (broken) {
        case Broken::font:
            TTF_Init();
            if (TTF_OpenFont(font_file, title_font_size) != nullptr)
                return "(the font opens)";
            return TTF_GetError();
        case Broken::picture:
            if (IMG_Load(satellite_file) != nullptr)
                return "(the picture loads)";
            return IMG_GetError();
        case Broken::display:
            setenv("SDL_VIDEODRIVER", missing_video_driver, 1);
            if (SDL_Init(SDL_INIT_VIDEO) == 0)
                return "(the display opens)";
            return SDL_GetError();
        }
        return "";
    });
}

class Failure : public testing::TestWithParam<std::tuple<FailureCase, bool>> {};

TEST_P(Failure, WritesOneLineAndStopsInOrder)
{
    const auto &[failure, menu_present] = GetParam();
    const FailureSigns signs = signs_of(failure.broken);
    RunFolder folder(failure.name);
    if (failure.broken == Broken::font)
        damage(folder.work / font_file, failure.fault);
    if (failure.broken == Broken::picture)
        damage(folder.work / satellite_file, failure.fault);
    auto variables = menu_present ? folder.with_menu_stand_in() : folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] =
        std::to_string(title_frame); // into the show, where the picture is loaded
    if (failure.broken == Broken::display)
        variables["SDL_VIDEODRIVER"] = missing_video_driver;
    // A file that is not there is named with the system's reason, a file cut
    // short with the part it lacks, a picture that is no PNG as what it is;
    // the rest with the library's own.
    std::string reason = library_reason(folder.work, failure.broken);
    ASSERT_FALSE(reason.empty());
    ASSERT_NE(reason[0], '(') << reason;
    if (failure.fault == Fault::missing && failure.broken != Broken::display)
        reason = std::strerror(ENOENT);
    if (failure.broken == Broken::picture && failure.fault == Fault::empty)
        reason = "an empty file, not a PNG";
    if (failure.broken == Broken::picture && failure.fault == Fault::foreign)
        reason = "not a PNG";
    const bool cut_short = failure.broken != Broken::display && failure.fault == Fault::truncated;

    ProgramExit ended = run_program(folder.work, variables, failure_bound);

    ASSERT_FALSE(ended.timed_out);
    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
    std::vector<std::string> expected_lines;
    if (signs.console_line_first)
        expected_lines.push_back(console_line);
    if (cut_short) {
        const std::vector<std::string> lines = output_lines(ended.output);
        ASSERT_EQ(lines.size(), expected_lines.size() + 1) << ended.output;
        EXPECT_TRUE(std::equal(expected_lines.begin(), expected_lines.end(), lines.begin()))
            << ended.output;
        EXPECT_EQ(lines.back().rfind(std::string(signs.message) + " (cut short: ", 0), 0u)
            << lines.back();
    } else {
        expected_lines.push_back(std::string(signs.message) + " (" + reason + ")");
        EXPECT_EQ(output_lines(ended.output), expected_lines);
    }
    EXPECT_EQ(read_frame_log(folder.frame_log).size(), signs.frames_before_stop);

    MenuRecord menu = read_menu_record(folder.menu_record);
    ASSERT_EQ(menu.started, menu_present);
    if (menu_present) {
        EXPECT_EQ(menu.arguments, std::vector<std::string>{menu_program});
        EXPECT_EQ(fs::path(menu.working_folder), fs::canonical(folder.menu_folder));
        EXPECT_EQ(ended.status, 0) << "the menu's own status";
    } else {
        EXPECT_EQ(ended.status, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Failure,
                         testing::Combine(testing::ValuesIn(failure_cases), testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_StandInMenu" : "_NoMenu");
                         });

// The icon only decorates the desktop's window: without a usable one the
// whole show runs as ever, and nothing is written about it. The desktop
// build's test only: the device build never reads the icon.
class DesktopDamagedIcon : public testing::TestWithParam<Fault> {};

const char *const fault_names[] = {"Missing", "Empty", "Foreign", "Truncated", "None"};

void PrintTo(Fault fault, std::ostream *out)
{
    *out << fault_names[static_cast<int>(fault)];
}

TEST_P(DesktopDamagedIcon, OnlyMeansNoIcon)
{
    RunFolder folder("icon");
    damage(folder.work / icon_file, GetParam());
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] = presses_after_title_and_result();
    StartOptions options;
    options.capture_stderr = true;

    ProgramExit ended = run_program(folder.work, variables, failure_bound, options);

    ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(output_lines(ended.output), std::vector<std::string>{console_line});
    EXPECT_EQ(ended.errors, "");
    EXPECT_EQ(read_frame_log(folder.frame_log).size(), static_cast<size_t>(run_frame_count));
}

INSTANTIATE_TEST_SUITE_P(Faults, DesktopDamagedIcon,
                         testing::Values(Fault::missing, Fault::empty, Fault::foreign,
                                         Fault::truncated),
                         [](const auto &info) {
                             return std::string(fault_names[static_cast<int>(info.param)]);
                         });

} // namespace
