// Byte-mutated copies of the shipped picture and font through the program's
// own loading and drawing. Each copy runs in a forked child, because a file
// that cannot be loaded stops the program (and so the child) with status 1;
// anything else than status 0, or 1 after the one line naming the file, is a
// failure, and a signal or a sanitizer report is one.
//
// The run is seeded: ORBITRAK_MUTATION_SEED picks another seed, and
// ORBITRAK_MUTATION_INDEX replays one copy. A failing copy is kept in the
// test's working folder under a name that holds its seed and index.
#include "constants.h"
#include "drawing.h"
#include "lifecycle.h"
#include "png_fixtures.h"
#include "program_process.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

// The program hands back to the device's menu when it stops; here that must
// fail as it does where there is no menu, so the child goes on to its exit.
extern "C" int __wrap_execl(const char *, const char *, ...)
{
    errno = ENOENT;
    return -1;
}

namespace {

bool in_mutant_child = false;

} // namespace

// LeakSanitizer's hook, asked at exit: a leak check in each of the 600
// children would take most of the run's time, and it is the real executable's
// stops (tests/robustness/bad_files_test.cpp) that are checked for leaks.
extern "C" int __lsan_is_turned_off()
{
    return in_mutant_child ? 1 : 0;
}

namespace {

const unsigned default_seed = 5;
const int picture_mutant_count = 500;
const int font_mutant_count = 100;

// Per mutant: at most this many bytes are overwritten.
const int max_mutated_bytes = 4;

// Where in a PNG the header fields lie: width, height, bit depth, colour
// type, compression, filter and interlace method of IHDR.
const std::size_t png_header_fields_begin = 16;
const std::size_t png_header_fields_end = 29;

// Half of the font mutants are aimed at its first bytes, where the table
// directory and the small header tables are; the rest land anywhere.
const std::size_t font_head_size = 2048;

// A child that decodes one small file and draws a few lines takes
// milliseconds; only a hang comes near this.
const std::chrono::seconds child_bound(60);

unsigned mutation_seed()
{
    const char *value = std::getenv("ORBITRAK_MUTATION_SEED");
    return value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : default_seed;
}

std::optional<int> replayed_index()
{
    const char *value = std::getenv("ORBITRAK_MUTATION_INDEX");
    if (!value)
        return std::nullopt;
    return std::atoi(value);
}

// The generator for mutant `index` under `seed`: the same two numbers always
// give the same mutant, whatever ran before.
std::mt19937 mutant_generator(unsigned seed, int index)
{
    std::seed_seq sequence{seed, static_cast<unsigned>(index)};
    return std::mt19937(sequence);
}

// Overwrites 1 to max_mutated_bytes random bytes in [begin, end) with random values.
void overwrite_bytes(std::vector<std::uint8_t> &bytes, std::mt19937 &generator, std::size_t begin,
                     std::size_t end)
{
    end = std::min(end, bytes.size());
    if (begin >= end)
        return;
    std::uniform_int_distribution<std::size_t> position(begin, end - 1);
    std::uniform_int_distribution<int> count(1, max_mutated_bytes);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = count(generator); n > 0; --n)
        bytes[position(generator)] = static_cast<std::uint8_t>(byte(generator));
}

// The kinds of damage, in turn by index, and what each is for.
const char *const picture_damage_kinds[] = {"anywhere", "anywhere, chunk CRCs repaired",
                                            "in the header fields, chunk CRCs repaired",
                                            "in the inflated image data, packed again"};
const char *const font_damage_kinds[] = {"in the first 2048 bytes", "anywhere"};

// Picture mutants take four kinds of damage in turn. Damage anywhere mostly
// stops at libpng's chunk checks, so the other kinds get past them: chunk
// CRCs made valid again, then damage aimed at the header fields, then damage
// to the inflated image data (row filters and pixels) packed up again.
std::vector<std::uint8_t> picture_mutant(const std::vector<std::uint8_t> &original, unsigned seed,
                                         int index)
{
    std::mt19937 generator = mutant_generator(seed, index);
    std::vector<std::uint8_t> bytes = original;
    switch (index % std::size(picture_damage_kinds)) {
    case 0:
        overwrite_bytes(bytes, generator, 0, bytes.size());
        break;
    case 1:
        overwrite_bytes(bytes, generator, 0, bytes.size());
        repair_png_chunk_crcs(bytes);
        break;
    case 2:
        overwrite_bytes(bytes, generator, png_header_fields_begin, png_header_fields_end);
        repair_png_chunk_crcs(bytes);
        break;
    default: {
        std::vector<std::uint8_t> data = png_image_data(bytes);
        overwrite_bytes(data, generator, 0, data.size());
        bytes = with_png_image_data(bytes, data);
        break;
    }
    }
    return bytes;
}

std::vector<std::uint8_t> font_mutant(const std::vector<std::uint8_t> &original, unsigned seed,
                                      int index)
{
    std::mt19937 generator = mutant_generator(seed, index);
    std::vector<std::uint8_t> bytes = original;
    overwrite_bytes(bytes, generator, 0,
                    index % std::size(font_damage_kinds) == 0 ? font_head_size : bytes.size());
    return bytes;
}

// What the child does with the file in its working folder: the calls the
// show makes with it.
void draw_with_picture()
{
    // The first and last locating positions and the found one.
    const Position places[] = {{0, 20}, {249, 24}, found_satellite_position};
    for (const Position &at : places) {
        load_satellite_image();
        draw_image_region(satellite_image, screen_surface, 0, 0, at.x, at.y, satellite_width,
                          satellite_height);
        SDL_Flip(screen_surface);
    }
}

void draw_in_size(Uint8 size, const char *text, Position at)
{
    select_font(size);
    draw_text(screen_surface, text, at.x, at.y, text_colour.r, text_colour.g, text_colour.b);
}

void draw_with_font()
{
    draw_in_size(title_font_size, title_text, title_text_position);
    draw_in_size(small_font_size, locating_text, status_text_position);
    draw_in_size(mark_font_size, mark_text, mark_text_position);
    SDL_Flip(screen_surface);
}

bool starts_with_one_of(const std::string &text, const std::vector<std::string> &starts)
{
    for (const std::string &start : starts)
        if (text.rfind(start, 0) == 0)
            return true;
    return false;
}

struct ChildResult {
    std::string verdict; // empty when the child ended as it may
    std::string output;  // standard output
    std::string errors;  // standard error: the libraries' complaints, sanitizer reports
};

// Whether a mutant got past the file's first checks to the decoding itself:
// a picture that loaded, or that libpng stopped for anything but its
// signature or a chunk's CRC (its complaint, on standard error, names it); a
// font that FreeType opened, whether or not it then drew. Without such
// mutants the test would show those first checks only.
bool picture_reached_decoder(const ChildResult &result)
{
    for (const char *first_check :
         {"Unsupported image format", "corrupted by ASCII conversion", "CRC error"})
        if (result.output.find(first_check) != std::string::npos ||
            result.errors.find(first_check) != std::string::npos)
            return false;
    return true;
}

bool font_reached_decoder(const ChildResult &result)
{
    return result.output.rfind("Cannot open the font", 0) != 0;
}

// Runs `work` in a child in `folder`, then the program's own hand-back, and
// judges how the child ended.
ChildResult run_mutant(const fs::path &folder, void (*work)(),
                       const std::vector<std::string> &line_starts)
{
    ProgramExit ended = run_in_child(
        folder,
        [work] {
            in_mutant_child = true;
            work();
            return_to_menu();
        },
        child_bound);
    if (ended.timed_out)
        return {"hung", ended.output, ended.errors};
    ChildResult result{"", ended.output, ended.errors};
    if (ended.signalled)
        result.verdict = "ended by signal " + std::to_string(ended.signal);
    else if (ended.status == 0 && !result.output.empty())
        result.verdict = "wrote output although it loaded the file";
    else if (ended.status == 1 && !(starts_with_one_of(result.output, line_starts) &&
                                    result.output.find('\n') == result.output.size() - 1))
        result.verdict = "stopped without its one line";
    else if (ended.status > 1)
        result.verdict = "exit status " + std::to_string(ended.status);
    return result;
}

// The display and the text engine, set up once as the program does it on the
// dummy video driver. No audio or timer: the children must stay single-threaded
// after the fork, and the hand-back closes only what was opened. Without SDL's
// parachute a crash shows as the signal it is, not as an exit status.
class Mutation : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
        screen_surface =
            SDL_SetVideoMode(screen_width, screen_height, screen_bits_per_pixel, screen_mode_flags);
        ASSERT_NE(screen_surface, nullptr) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
    }

    template <std::size_t kind_count>
    void run_mutants(const char *name, int count,
                     std::vector<std::uint8_t> (*make_mutant)(const std::vector<std::uint8_t> &,
                                                              unsigned, int),
                     void (*work)(), const std::vector<std::string> &line_starts,
                     const char *const (&kinds)[kind_count],
                     bool (*reached_decoder)(const ChildResult &))
    {
        const unsigned seed = mutation_seed();
        const std::vector<std::uint8_t> original = read_bytes(data_dir() / name);
        ScratchFolder folder(std::string("mutation-") + name);
        copy_data_files(folder.path);

        int first = 0;
        int last = count - 1;
        if (std::optional<int> only = replayed_index())
            first = last = *only;
        int loaded = 0;
        int reached[kind_count] = {};
        int made[kind_count] = {};
        for (int index = first; index <= last; ++index) {
            std::vector<std::uint8_t> mutant = make_mutant(original, seed, index);
            write_bytes(folder.path / name, mutant);
            ChildResult result = run_mutant(folder.path, work, line_starts);
            ++made[index % kind_count];
            reached[index % kind_count] += reached_decoder(result) ? 1 : 0;
            if (!result.verdict.empty()) {
                std::string kept =
                    "mutant-" + std::to_string(seed) + "-" + std::to_string(index) + "-" + name;
                write_bytes(kept, mutant);
                ADD_FAILURE() << name << " mutant " << index << " (seed " << seed
                              << "): " << result.verdict << "\noutput: " << result.output
                              << "\nerrors: " << result.errors << "\nkept as " << fs::absolute(kept)
                              << "; replay with ORBITRAK_MUTATION_SEED=" << seed
                              << " ORBITRAK_MUTATION_INDEX=" << index;
            } else if (result.output.empty()) {
                ++loaded;
            }
        }
        std::printf("%s: %d of %d mutants loaded and drawn, the rest stopped in order\n", name,
                    loaded, last - first + 1);
        for (std::size_t kind = 0; kind < kind_count; ++kind) {
            std::printf("  damage %s: %d of %d past the first checks\n", kinds[kind], reached[kind],
                        made[kind]);
            // A replayed copy is one mutant of one kind.
            if (!replayed_index()) {
                EXPECT_GT(reached[kind], 0)
                    << name << ": no mutant damaged " << kinds[kind]
                    << " got past the file's first checks (seed " << seed << ")";
            }
        }
    }
};

TEST_F(Mutation, PictureCopiesLoadAndDrawOrStopInOrder)
{
    run_mutants("satellite.png", picture_mutant_count, picture_mutant, draw_with_picture,
                {"Cannot load the picture satellite.png ("}, picture_damage_kinds,
                picture_reached_decoder);
}

TEST_F(Mutation, FontCopiesOpenAndDrawOrStopInOrder)
{
    run_mutants("arial.ttf", font_mutant_count, font_mutant, draw_with_font,
                // A font can also open and then fail to render a line ("Text has zero
                // width" for copy 64 of seed 5).
                {"Cannot open the font arial.ttf (", "Cannot draw with the font arial.ttf ("},
                font_damage_kinds, font_reached_decoder);
}

} // namespace
