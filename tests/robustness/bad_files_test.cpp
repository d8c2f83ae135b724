// The real executable with a bad or unusual satellite.png or arial.ttf in its
// working folder. Every row states what must happen: either the whole show
// runs to its end, or the program stops in order with its one line naming
// the file and exit status 1. Never a crash, never a hang; every line it
// prints is printable, and libpng speaks at most once.
#include "font_fixtures.h"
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

// Long enough for the slowest row (the largest picture the program accepts,
// decoded in each of the show's frames, under the sanitizers); only a hang
// comes near it.
const std::chrono::minutes run_bound(4);

const unsigned random_bytes_seed = 20061215;
const std::size_t random_bytes_size = 4096;
// The largest picture the program accepts: half a million pixels.
const int largest_picture_width = 1024, largest_picture_height = 512;
const int widest_surface = 16383; // SDL 1.2's 16-bit row length, at 4 bytes a pixel

enum class Outcome {
    show_runs, // status 0 after all frames: no menu program to hand back to
    stops,     // status 1 after the one line naming the file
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

// Writes the shipped font changed by `change`.
std::function<void(const fs::path &)> shipped_font_as(FontBytes (*change)(const FontBytes &))
{
    return
        [change](const fs::path &p) { write_bytes(p, change(read_bytes(data_dir() / font_name))); };
}

// A GIF of 16 x 0 pixels: SDL_image's reader gave a surface without rows,
// which crashed the first copy from it.
const std::vector<std::uint8_t> gif_without_rows = {
    'G', 'I', 'F', '8', '9', 'a', 16, 0, 0, 0, 0x80, 0, 0, 0,    0, 0, 255, 255,
    255, ',', 0,   0,   0,   0,   16, 0, 0, 0, 0,    2, 2, 0x44, 1, 0, ';'};

// A GIF cut inside its first extension block: SDL_image's reader looped for good.
const std::vector<std::uint8_t> gif_cut_in_extension = {'G', 'I', 'F', '8', '9',  'a', 16, 0, 16, 0,
                                                        0,   0,   0,   '!', 0xf9, 4,   1,  0, 0};

void put_segment(std::vector<std::uint8_t> &jpeg, std::uint8_t marker,
                 const std::vector<std::uint8_t> &data)
{
    const std::size_t length = data.size() + 2;
    jpeg.insert(jpeg.end(), {0xff, marker, static_cast<std::uint8_t>(length >> 8),
                             static_cast<std::uint8_t>(length)});
    jpeg.insert(jpeg.end(), data.begin(), data.end());
}

// A baseline JPEG of 156 bytes declaring 16383 x 16383 grey pixels, with one
// Huffman code each for a flat block and its end, and a scan that runs out:
// libjpeg decodes the whole size, a second and 268 MB in each frame.
std::vector<std::uint8_t> huge_jpeg()
{
    std::vector<std::uint8_t> jpeg = {0xff, 0xd8};
    std::vector<std::uint8_t> quantisation(65, 1);
    quantisation[0] = 0;
    put_segment(jpeg, 0xdb, quantisation);
    put_segment(jpeg, 0xc0, {8, 0x3f, 0xff, 0x3f, 0xff, 1, 1, 0x11, 0});
    std::vector<std::uint8_t> one_code(17, 0); // one code of one bit, for symbol 0
    one_code[1] = 1;
    one_code.push_back(0);
    one_code[0] = 0x00; // DC table 0
    put_segment(jpeg, 0xc4, one_code);
    one_code[0] = 0x10; // AC table 0
    put_segment(jpeg, 0xc4, one_code);
    put_segment(jpeg, 0xda, {1, 1, 0, 0, 0x3f, 0});
    jpeg.insert(jpeg.end(), 16, 0);
    jpeg.insert(jpeg.end(), {0xff, 0xd9});
    return jpeg;
}

// The shipped picture with a chunk of this type and data after its IHDR; the
// chunk's CRC is right, or one off.
std::vector<std::uint8_t> shipped_picture_with_chunk(const std::string &type,
                                                     const std::string &data, bool crc_right)
{
    std::vector<std::uint8_t> png = read_bytes(data_dir() / picture_name);
    const std::size_t after_header = 8 + 12 + 13;
    std::vector<std::uint8_t> chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<std::uint8_t>(data.size() >> shift));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    chunk.insert(chunk.end(), 4, 0);
    png.insert(png.begin() + after_header, chunk.begin(), chunk.end());
    repair_png_chunk_crcs(png);
    if (!crc_right)
        png[after_header + chunk.size() - 1] ^= 1;
    return png;
}

// The shipped picture whose image data no longer inflates, every CRC right:
// only libpng can tell, and says so.
std::vector<std::uint8_t> shipped_picture_with_bad_image_data()
{
    std::vector<std::uint8_t> png = read_bytes(data_dir() / picture_name);
    const std::size_t data_at =
        std::search(png.begin(), png.end(), std::begin("IDAT"), std::begin("IDAT") + 4) -
        png.begin() + 4;
    for (std::size_t i = data_at + 2; i < data_at + 40; ++i)
        png.at(i) ^= 0x55;
    repair_png_chunk_crcs(png);
    return png;
}

struct BadFileCase {
    const char *name;
    const char *file;
    std::function<void(const fs::path &)> make; // empty: the file is missing
    Outcome outcome;
    Sight sight;
    const char *line_start = nullptr; // the stop's line, where more than the file's name is sure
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
    // Each frame of the show decodes all of it; the limit keeps the show short.
    {"PictureLargestAccepted", picture_name,
     [](const fs::path &p) {
         write_satellite_like_png(p, largest_picture_width, largest_picture_height, PngColour::rgb);
     },
     Outcome::show_runs, Sight::body},
    {"PictureOneRowOverTheLimit", picture_name,
     [](const fs::path &p) {
         write_satellite_like_png(p, largest_picture_width, largest_picture_height + 1,
                                  PngColour::grey);
     },
     Outcome::stops, Sight::unchecked,
     "Cannot load the picture satellite.png (it declares 1024 x 513 pixels, more than the "
     "524288 allowed)"},
    // Within the pixels allowed, but wider than an SDL 1.2 surface can be.
    {"PictureWiderThanASurface", picture_name,
     [](const fs::path &p) {
         write_satellite_like_png(p, widest_surface + 1, 32, PngColour::rgba);
     },
     Outcome::stops, Sight::unchecked,
     "Cannot load the picture satellite.png (it declares 16384 x 32 pixels, wider than the "
     "16383 allowed)"},
    // Only a PNG is read, whatever the name says.
    {"PictureGifWithoutRows", picture_name,
     [](const fs::path &p) { write_bytes(p, gif_without_rows); }, Outcome::stops, Sight::unchecked,
     "Cannot load the picture satellite.png (a GIF, not a PNG)"},
    {"PictureGifCutInExtension", picture_name,
     [](const fs::path &p) { write_bytes(p, gif_cut_in_extension); }, Outcome::stops,
     Sight::unchecked, "Cannot load the picture satellite.png (a GIF, not a PNG)"},
    {"PictureJpegHuge", picture_name, [](const fs::path &p) { write_bytes(p, huge_jpeg()); },
     Outcome::stops, Sight::unchecked, "Cannot load the picture satellite.png (a JPEG, not a PNG)"},
    // libpng warned of it at each of the show's loads, one a frame, and drew the picture.
    {"PictureTextChunkCrcError", picture_name,
     [](const fs::path &p) {
         write_bytes(p, shipped_picture_with_chunk("tEXt", std::string("Comment\0x", 9), false));
     },
     Outcome::stops, Sight::unchecked,
     "Cannot load the picture satellite.png (a damaged PNG: its 'tEXt' chunk fails its CRC "
     "check)"},
    {"PictureChunkTypeClearsTerminal", picture_name,
     [](const fs::path &p) { write_bytes(p, shipped_picture_with_chunk("\x1b[2J", "", true)); },
     Outcome::stops, Sight::unchecked,
     "Cannot load the picture satellite.png (a damaged PNG: no chunk can start with '\\x1b[2J' "
     "at byte 37)"},
    // libpng's one line on standard error, then the program's.
    {"PictureImageDataDamaged", picture_name,
     [](const fs::path &p) { write_bytes(p, shipped_picture_with_bad_image_data()); },
     Outcome::stops, Sight::unchecked},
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
    // SDL_ttf placed the 'r' before the start of the line it rendered, and on
    // its first row before the surface's memory: a crash at the title.
    {"FontGlyphFarLeft", font_name,
     shipped_font_as([](const FontBytes &f) { return font_with_glyph_far_left(f, 'r'); }),
     Outcome::stops, Sight::unchecked,
     "Cannot draw with the font arial.ttf (it would draw 'r' of \"Orbitrak System.\" outside "
     "the line)"},
    // Every table within the file, but the glyphs past glyf's first 16 bytes
    // came out empty: a show without text.
    {"FontGlyfTableShort", font_name,
     shipped_font_as([](const FontBytes &f) { return font_with_table_length(f, "glyf", 16); }),
     Outcome::stops, Sight::unchecked,
     "Cannot draw with the font arial.ttf (it draws nothing for 'O')"},
    {"FontCollection", font_name, shipped_font_as(font_in_collection), Outcome::show_runs,
     Sight::unchecked},
    {"FontCollectionCut", font_name, shipped_font_as([](const FontBytes &f) {
         FontBytes collection = font_in_collection(f);
         collection.resize(collection.size() / 2);
         return collection;
     }),
     Outcome::stops, Sight::unchecked,
     "Cannot open the font arial.ttf (cut short: 205364 bytes, its 'FFTM' table needs 410728)"},
    {"FontVersion2Cut", font_name, shipped_font_as([](const FontBytes &f) {
         FontBytes version_2 = font_with_version(f, 0x00020000);
         version_2.resize(version_2.size() / 2);
         return version_2;
     }),
     Outcome::stops, Sight::unchecked, "Cannot open the font arial.ttf (cut short: "},
    // A tag from the file is named in the line, its control bytes escaped.
    {"FontTagClearsTerminal", font_name,
     shipped_font_as([](const FontBytes &f) { return font_cut_with_tag(f, "\x1b[2J"); }),
     Outcome::stops, Sight::unchecked,
     "Cannot open the font arial.ttf (cut short: 205356 bytes, its '\\x1b[2J' table needs "},
    {"FontTagNewlineAndNul", font_name, shipped_font_as([](const FontBytes &f) {
         return font_cut_with_tag(f, std::string("\n\0\0t", 4));
     }),
     Outcome::stops, Sight::unchecked,
     "Cannot open the font arial.ttf (cut short: 205356 bytes, its '\\x0a\\x00\\x00t' table "
     "needs "},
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
    StartOptions options;
    options.capture_stderr = true;
    ProgramExit ended = run_program(folder.path, variables, run_bound, options);

    ASSERT_FALSE(ended.timed_out) << "still running after the bound";
    ASSERT_FALSE(ended.signalled) << "ended by signal " << ended.signal;
    ASSERT_TRUE(ended.exited);
    std::vector<std::string> lines = output_lines(ended.output);
    for (const std::string &line : lines)
        EXPECT_TRUE(
            std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c <= 0x7e; }))
            << "not printable: " << line;
    const std::vector<std::string> errors = output_lines(ended.errors);
    EXPECT_LE(std::count_if(errors.begin(), errors.end(),
                            [](const std::string &e) { return e.rfind("libpng", 0) == 0; }),
              1)
        << ended.errors.substr(0, 400);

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
    EXPECT_EQ(stop_line.rfind(row.line_start ? row.line_start : failure.line_start, 0), 0u)
        << stop_line;
    EXPECT_EQ(stop_line.back(), ')') << stop_line;
}

INSTANTIATE_TEST_SUITE_P(Matrix, BadFile, testing::ValuesIn(bad_file_cases),
                         [](const testing::TestParamInfo<BadFileCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
