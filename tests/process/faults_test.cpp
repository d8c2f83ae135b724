// Faults a user or a broken system can bring: no display, a screen smaller
// than the picture, standard error closed, a font cut short, a FIFO in place
// of the font or the picture, a picture that declares a huge size. Each run
// ends with one line naming what is wrong and exit status 1, or by the signal
// the test sends, within a bound that only a hang comes near. The display
// rows are the desktop's; the file rows run on every build.
#include "process_checks.h"
#include "virtual_display.h"

#include <csignal>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const auto fault_bound = std::chrono::seconds(30);
const auto signal_pause = std::chrono::seconds(2); // before "then SIGTERM"
const int frames_before_signal = 30;               // into the show, where the screen is filled
const int huge_side = 16383;
const size_t cut_font_size = 50000;

enum class Display { dummy, unset, nonexistent, virtual_screen };
enum class Damage { none, font_cut, font_fifo, picture_fifo, picture_huge };

struct FaultCase {
    const char *name;
    Display display;
    const char *screen; // Xvfb's screen, for Display::virtual_screen
    bool fullscreen;
    bool stderr_closed;
    Damage damage;
    int signal;              // sent once frames_before_signal are presented, or after
                             // signal_pause where no frame comes; 0: none
    const char *line_start;  // the failure line expected, or nullptr where the signal ends it
    bool console_line_first; // the console line comes before the failure line
    bool frames_fill_screen; // every frame presented is the whole screen
};

void PrintTo(const FaultCase &fault, std::ostream *out)
{
    *out << fault.name;
}

const char missing_display[] = ":65431";

const FaultCase desktop_cases[] = {
    {"NoDisplay", Display::unset, nullptr, false, false, Damage::none, 0,
     "Cannot open the X display (DISPLAY is not set)", false, false},
    {"NonexistentDisplay", Display::nonexistent, nullptr, false, false, Damage::none, 0,
     "Cannot open the X display :65431 (", false, false},
    {"Fullscreen320x200", Display::virtual_screen, "320x200", true, false, Damage::none, SIGTERM,
     nullptr, false, true},
    {"Fullscreen100x100", Display::virtual_screen, "100x100", true, false, Damage::none, SIGTERM,
     nullptr, false, true},
    {"StandardErrorClosed", Display::virtual_screen, "640x480", false, true, Damage::none, SIGTERM,
     nullptr, false, false},
};

const FaultCase file_cases[] = {
    {"FontCut", Display::dummy, nullptr, false, false, Damage::font_cut, 0,
     "Cannot open the font arial.ttf (cut short", false, false},
    {"FontFifoThenSigterm", Display::dummy, nullptr, false, false, Damage::font_fifo, SIGTERM,
     "Cannot open the font arial.ttf (a FIFO, not a regular file)", false, false},
    {"PictureFifo", Display::dummy, nullptr, false, false, Damage::picture_fifo, 0,
     "Cannot load the picture satellite.png (a FIFO, not a regular file)", true, false},
    {"PictureHuge", Display::dummy, nullptr, false, false, Damage::picture_huge, 0,
     "Cannot load the picture satellite.png (it declares 16383 x 16383 pixels", true, false},
};

void put_big_endian(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(std::vector<std::uint8_t> &out, const char *type,
               const std::vector<std::uint8_t> &data)
{
    put_big_endian(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put_big_endian(out, static_cast<std::uint32_t>(crc32(0, typed.data(), typed.size())));
}

// A complete, valid PNG of huge_side x huge_side one-bit grey pixels, all
// black: 33 MB of rows deflated into a file of a few tens of kilobytes, which
// a decoder would spend a 268 MB surface and seconds on in every frame.
std::vector<std::uint8_t> huge_png()
{
    std::vector<std::uint8_t> png = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
    std::vector<std::uint8_t> header;
    put_big_endian(header, huge_side);
    put_big_endian(header, huge_side);
    header.insert(header.end(), {1, 0, 0, 0, 0}); // bit depth 1, grey, no interlace
    put_chunk(png, "IHDR", header);

    const std::vector<std::uint8_t> row(1 + (huge_side + 7) / 8, 0); // filter 0, then pixels
    std::vector<std::uint8_t> deflated(1 << 20);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    stream.next_out = deflated.data();
    stream.avail_out = static_cast<uInt>(deflated.size());
    for (int y = 0; y < huge_side; ++y) {
        stream.next_in = const_cast<Bytef *>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        deflate(&stream, y + 1 == huge_side ? Z_FINISH : Z_NO_FLUSH);
    }
    deflated.resize(stream.total_out);
    deflateEnd(&stream);
    put_chunk(png, "IDAT", deflated);
    put_chunk(png, "IEND", {});
    return png;
}

void damage(const fs::path &work, Damage damage)
{
    const fs::path font = work / "arial.ttf";
    const fs::path picture = work / "satellite.png";
    switch (damage) {
    case Damage::none:
        return;
    case Damage::font_cut:
        fs::resize_file(font, cut_font_size);
        return;
    case Damage::font_fifo:
        fs::remove(font);
        ASSERT_EQ(mkfifo(font.c_str(), 0644), 0);
        return;
    case Damage::picture_fifo:
        fs::remove(picture);
        ASSERT_EQ(mkfifo(picture.c_str(), 0644), 0);
        return;
    case Damage::picture_huge: {
        const std::vector<std::uint8_t> png = huge_png();
        std::ofstream(picture, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char *>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        return;
    }
    }
}

class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsWithOneLineOrBySignal)
{
    const FaultCase fault = GetParam();
    RunFolder folder(fault.name);
    damage(folder.work, fault.damage);
    std::unique_ptr<VirtualDisplay> server;
    auto variables = folder.without_menu();
    variables["ORBITRAK_TEST_PRESS_AFTER"] =
        std::to_string(title_frame); // into the show, where the picture is loaded
    if (fault.display != Display::dummy) {
        variables["SDL_VIDEODRIVER"] = ""; // the program's own choice
        variables["DISPLAY"] = "";
    }
    if (fault.display == Display::nonexistent)
        variables["DISPLAY"] = missing_display;
    if (fault.display == Display::virtual_screen) {
        server = std::make_unique<VirtualDisplay>(folder.scratch.path / "xvfb.log", fault.screen);
        ASSERT_NE(server->name, "")
            << "Xvfb did not start: " << read_file(folder.scratch.path / "xvfb.log");
        variables["DISPLAY"] = server->name;
    }
    StartOptions options;
    options.stderr_closed = fault.stderr_closed;
    if (fault.stderr_closed) // ALSA without a sound card writes complaints to standard error
        variables["SDL_AUDIODRIVER"] = "alsa";
    if (fault.fullscreen)
        options.arguments = {"--fullscreen"};

    ProgramProcess program = start_program(folder.work, variables, options);
    ProgramGuard guard(program);
    if (fault.signal != 0) {
        if (fault.line_start != nullptr) {
            wait_until([&] { return !program_running(program); }, signal_pause);
        } else {
            ASSERT_TRUE(wait_for_frames(folder.frame_log, frames_before_signal, run_bound))
                << "frames: " << read_frame_log(folder.frame_log).size();
        }
        if (program_running(program))
            kill(program.pid, fault.signal);
    }
    ProgramExit ended = wait_for_program(program, fault_bound);

    ASSERT_FALSE(ended.timed_out) << "still running after " << fault_bound.count() << " s";
    const std::vector<std::string> lines = output_lines(ended.output);
    if (fault.line_start != nullptr && !(fault.signal != 0 && ended.signalled)) {
        ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.status, 1);
        const size_t failure = fault.console_line_first ? 1 : 0;
        ASSERT_EQ(lines.size(), failure + 1) << ended.output;
        if (fault.console_line_first) {
            EXPECT_EQ(lines[0], console_line);
        }
        EXPECT_EQ(lines[failure].rfind(fault.line_start, 0), 0u) << lines[failure];
        EXPECT_EQ(lines[failure].back(), ')') << lines[failure];
    } else {
        ASSERT_TRUE(ended.signalled)
            << "exited with status " << ended.status << ": " << ended.output;
        EXPECT_EQ(ended.signal, fault.signal);
    }
    if (fault.frames_fill_screen) {
        const std::string screen = fault.screen;
        const int width = std::stoi(screen);
        const int height = std::stoi(screen.substr(screen.find('x') + 1));
        for (const LoggedFrame &frame : read_frame_log(folder.frame_log)) {
            ASSERT_EQ(frame.width, width) << "frame " << frame.frame;
            ASSERT_EQ(frame.height, height) << "frame " << frame.frame;
        }
    }
}

const auto case_name = [](const auto &info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Files, Fault, testing::ValuesIn(file_cases), case_name);
INSTANTIATE_TEST_SUITE_P(Desktop, Fault, testing::ValuesIn(desktop_cases), case_name);

} // namespace
