// The real executable with a bad or unusual satellite.png or arial.ttf in its
// working folder. Every row states what must happen: either the whole show
// runs to its end, or the program stops in order with its one line naming
// the file and exit status 1. Never a crash, never a hang.
#include "frame_numbers.h"
#include "png_fixtures.h"
#include "process_checks.h"
#include "screen_capture.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char picture_name[] = "satellite.png";
const char font_name[] = "arial.ttf";

// Long enough for the slowest row (a 4000 x 4000 picture decoded in each of
// the show's frames, under the sanitizers); only a hang comes near it.
const std::chrono::minutes run_bound(4);

const unsigned random_bytes_seed = 20061215;
const std::size_t random_bytes_size = 4096;
const int huge_picture_side = 4000;

enum class Outcome {
    show_runs,        // status 0 after all frames: no menu program to hand back to
    stops,            // status 1 after the one line naming the file
    stops_at_drawing, // the font opens but gives no glyphs: stops at the first text
};

// What the first found frame shows where the satellite is drawn: its body,
// and the magenta around it, which the colour key or the alpha channel hides.
enum class Sight {
    unchecked,         // the shipped picture (the font rows)
    nothing,           // no pixel of the picture lands there
    body,              // the body, with the magenta around it hidden
    body_and_surround, // greyscale has no magenta to key out
};

// The first found frame's background, and two pixels of the picture (drawn
// at found_at): one on the body of write_satellite_like_png's satellite and
// one in the magenta around it.
const Rgb search_background{0, 0, 200};
const int found_at_x = 180, found_at_y = 30;
const int body_x = 32, body_y = 20;
const int surround_x = 2, surround_y = 2;

// Where and how each file's failure shows: the font is opened before the
// console line is written and before any frame; the picture is first loaded
// in the first locating frame, after the title screen.
struct FileFailure {
    std::string line_start;
    std::vector<std::string> lines_before;
    int frames_before;
};

FileFailure failure_of(const std::string &file)
{
    if (file == font_name)
        return {"Cannot open the font arial.ttf (", {}, 0};
    return {"Cannot load the picture satellite.png (", {console_line}, title_frame};
}

std::vector<std::uint8_t> random_bytes()
{
    std::mt19937 generator(random_bytes_seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(random_bytes_size);
    for (std::uint8_t &b : bytes)
        b = static_cast<std::uint8_t>(byte(generator));
    return bytes;
}

// The first half of a shipped file.
std::vector<std::uint8_t> shipped_first_half(const char *name)
{
    std::vector<std::uint8_t> bytes = read_bytes(data_dir() / name);
    bytes.resize(bytes.size() / 2);
    return bytes;
}

struct BadFileCase {
    const char *name;
    const char *file;
    std::function<void(const fs::path &)> make; // empty: the file is missing
    Outcome outcome;
    Sight sight;
};

const BadFileCase bad_file_cases[] = {
    {"PictureMissing", picture_name, {}, Outcome::stops, Sight::unchecked},
    {"PictureEmpty", picture_name, [](const fs::path &p) { write_bytes(p, {}); }, Outcome::stops,
     Sight::unchecked},
    {"PictureRandomBytes", picture_name, [](const fs::path &p) { write_bytes(p, random_bytes()); },
     Outcome::stops, Sight::unchecked},
    {"PictureTruncated", picture_name,
     [](const fs::path &p) { write_bytes(p, shipped_first_half(picture_name)); }, Outcome::stops,
     Sight::unchecked},
    // The program copies a 64 x 48 region; SDL clips it to the one pixel there is.
    {"PictureOnePixel", picture_name,
     [](const fs::path &p) { write_satellite_like_png(p, 1, 1, PngColour::rgb); },
     Outcome::show_runs, Sight::nothing},
    {"Picture16BitsPerChannel", picture_name,
     [](const fs::path &p) { write_satellite_like_png(p, 64, 48, PngColour::rgb, 16); },
     Outcome::show_runs, Sight::body},
    {"PictureGreyscale", picture_name,
     [](const fs::path &p) { write_satellite_like_png(p, 64, 48, PngColour::grey); },
     Outcome::show_runs, Sight::body_and_surround},
    {"PicturePaletteWithTransparency", picture_name,
     [](const fs::path &p) { write_satellite_like_png(p, 64, 48, PngColour::palette); },
     Outcome::show_runs, Sight::body},
    // Blended by its alpha; the magenta key then plays no part.
    {"PictureRgba", picture_name,
     [](const fs::path &p) { write_satellite_like_png(p, 64, 48, PngColour::rgba); },
     Outcome::show_runs, Sight::body},
    // Mostly one grey, so it compresses well, but each frame of the show still
    // decodes all 16 million pixels (about 40 ms each here; 8-bit grey keeps
    // the decoded surface at 16 MB, a third of what RGB would take).
    {"PictureHuge", picture_name,
     [](const fs::path &p) {
         write_satellite_like_png(p, huge_picture_side, huge_picture_side, PngColour::grey);
     },
     Outcome::show_runs, Sight::body_and_surround},
    {"FontMissing", font_name, {}, Outcome::stops, Sight::unchecked},
    {"FontEmpty", font_name, [](const fs::path &p) { write_bytes(p, {}); }, Outcome::stops,
     Sight::unchecked},
    {"FontRandomBytes", font_name, [](const fs::path &p) { write_bytes(p, random_bytes()); },
     Outcome::stops, Sight::unchecked},
    // FreeType would open the face from its table directory, which is whole,
    // and give the glyphs past the cut as empty outlines, so that the show ran
    // on blue screens without text; the tables that end past the file's end
    // stop the program before the font is opened.
    {"FontTruncated", font_name,
     [](const fs::path &p) { write_bytes(p, shipped_first_half(font_name)); }, Outcome::stops,
     Sight::unchecked},
    {"FontDejaVuSans", font_name,
     [](const fs::path &p) {
         fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", p,
                       fs::copy_options::overwrite_existing);
     },
     Outcome::show_runs, Sight::unchecked},
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const BadFileCase &row, std::ostream *out)
{
    *out << row.name;
}

void expect_sight(const fs::path &saved_frame, Sight sight)
{
    SDL_Surface *surface = SDL_LoadBMP(saved_frame.c_str());
    ASSERT_NE(surface, nullptr) << saved_frame << ": " << SDL_GetError();
    // A desktop's window may show the frame at a whole scale.
    Frame frame = unscaled_frame(capture_frame(surface));
    SDL_FreeSurface(surface);
    ASSERT_EQ(frame.width, 320) << saved_frame << " is not the frame in whole blocks";
    bool body_shown = frame.at(found_at_x + body_x, found_at_y + body_y) != search_background;
    bool surround_shown =
        frame.at(found_at_x + surround_x, found_at_y + surround_y) != search_background;
    EXPECT_EQ(body_shown, sight == Sight::body || sight == Sight::body_and_surround);
    EXPECT_EQ(surround_shown, sight == Sight::body_and_surround);
}

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, RunsToTheEndOrStopsInOrder)
{
    const BadFileCase &row = GetParam();
    ScratchFolder folder(std::string("bad-file-") + row.name);
    copy_data_files(folder.path);
    fs::remove(folder.path / row.file);
    if (row.make)
        row.make(folder.path / row.file);

    const fs::path frame_log = folder.path / ".frames";
    const fs::path frames = folder.path / ".saved";
    std::map<std::string, std::string> variables{
        {"ORBITRAK_TEST_PRESS_AFTER", presses_after_title_and_result()},
        {"ORBITRAK_TEST_FRAME_LOG", frame_log.string()},
        {"ORBITRAK_TEST_MENU", (folder.path / "no-menu").string()}};
    if (row.sight != Sight::unchecked) {
        fs::create_directory(frames);
        variables["ORBITRAK_TEST_SAVE_FRAMES"] = frames.string();
    }
    ProgramExit ended = run_program(folder.path, variables, run_bound);

    ASSERT_FALSE(ended.timed_out) << "still running after the bound";
    ASSERT_FALSE(ended.signalled) << "ended by signal " << ended.signal;
    ASSERT_TRUE(ended.exited);
    std::vector<std::string> lines = output_lines(ended.output);

    if (row.outcome == Outcome::show_runs) {
        EXPECT_EQ(ended.status, 0) << ended.output;
        EXPECT_EQ(frame_numbers(read_frame_log(frame_log)), frames_up_to(run_frame_count));
        EXPECT_EQ(lines, std::vector<std::string>{console_line});
        if (row.sight != Sight::unchecked)
            expect_sight(frames / saved_frame_name(first_found_frame), row.sight);
        return;
    }

    FileFailure failure = failure_of(row.file);
    EXPECT_EQ(ended.status, 1) << ended.output;
    EXPECT_EQ(read_frame_log(frame_log).size(), static_cast<size_t>(failure.frames_before));
    ASSERT_EQ(lines.size(), failure.lines_before.size() + 1) << ended.output;
    EXPECT_TRUE(std::equal(failure.lines_before.begin(), failure.lines_before.end(), lines.begin()))
        << ended.output;
    const std::string &stop_line = lines.back();
    EXPECT_EQ(stop_line.rfind(failure.line_start, 0), 0u) << stop_line;
    EXPECT_EQ(stop_line.back(), ')') << stop_line;
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadFile, testing::ValuesIn(bad_file_cases),
                         [](const testing::TestParamInfo<BadFileCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
