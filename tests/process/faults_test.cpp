// Faults a user or a broken system can bring: no display, a screen smaller
// than the picture, standard error closed, a font cut short, a FIFO in place
// of the font or the picture, a picture that declares a huge size, a sound
// server that never answers, no sound card, a start from another folder. Each
// run ends with one line naming what is wrong and exit status 1, by the signal
// the test sends, or with the whole show, within a bound that only a hang
// comes near. The display, sound and folder rows are the desktop's (the device
// reads its files from its working folder only); the file rows run on every build.
#include "png_fixtures.h"
#include "process_checks.h"
#include "virtual_display.h"

#include <SDL.h>

#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const auto fault_bound = std::chrono::seconds(30);
const auto signal_pause = std::chrono::seconds(2); // before "then SIGTERM"
const int frames_before_signal = 30;               // into the show, where the screen is filled
const int huge_side = 16383;
const size_t cut_font_size = 50000;

// unset_beside_wayland: no X display, and a Wayland compositor's socket that
// takes every connection and never answers, as a hung compositor does.
enum class Display { dummy, unset, unset_beside_wayland, nonexistent, virtual_screen };
// The folder rows empty the working folder: the program's files then lie only
// beside the program, or nowhere (a copy of the program alone in a folder).
enum class Damage {
    none,
    font_cut,
    font_fifo,
    picture_fifo,
    picture_too_many_pixels,
    files_beside_program,
    files_nowhere
};

// The sound the program is started with: SDL's silent driver named, as in
// every other test; the program's own choice on this machine; the program's
// own choice, or PulseAudio named by the user, with a sound server that takes
// connections and never answers.
enum class Sound { silent_named, own_choice, own_choice_server_silent, pulse_named_server_silent };

struct FaultCase {
    const char *name;
    Display display;
    const char *screen; // Xvfb's screen, for Display::virtual_screen
    bool fullscreen;
    bool stderr_closed;
    Damage damage;
    int signal; // sent once frames_before_signal are presented, once the sound server has
                // a connection for Sound::pulse_named_server_silent, or after signal_pause
                // where no frame comes; 0: none
    // The failure line expected, with {work} and {program} for the working folder
    // and the program's; nullptr where the signal ends the run, or the whole show.
    const char *line_start;
    bool console_line_first; // the console line comes before the failure line
    bool frames_fill_screen; // every frame presented is the whole screen
    Sound sound = Sound::silent_named;
};

void PrintTo(const FaultCase &fault, std::ostream *out)
{
    *out << fault.name;
}

const char missing_display[] = ":65431";

const FaultCase desktop_cases[] = {
    {"NoDisplay", Display::unset, nullptr, false, false, Damage::none, 0,
     "Cannot open the X display (DISPLAY is not set", false, false},
    {"NoDisplayBesideWayland", Display::unset_beside_wayland, nullptr, false, false, Damage::none,
     SIGTERM, "Cannot open the X display (DISPLAY is not set", false, false},
    {"NonexistentDisplay", Display::nonexistent, nullptr, false, false, Damage::none, 0,
     "Cannot open the X display :65431 (", false, false},
    {"Fullscreen320x200", Display::virtual_screen, "320x200", true, false, Damage::none, SIGTERM,
     nullptr, false, true},
    {"Fullscreen100x100", Display::virtual_screen, "100x100", true, false, Damage::none, SIGTERM,
     nullptr, false, true},
    {"StandardErrorClosed", Display::virtual_screen, "640x480", false, true, Damage::none, SIGTERM,
     nullptr, false, false},
    {"NoSoundCard", Display::dummy, nullptr, false, false, Damage::none, 0, nullptr, false, false,
     Sound::own_choice},
    {"SoundServerSilent", Display::dummy, nullptr, false, false, Damage::none, 0, nullptr, false,
     false, Sound::own_choice_server_silent},
    {"SoundServerSilentNamedByUserThenSigterm", Display::dummy, nullptr, false, false, Damage::none,
     SIGTERM, nullptr, false, false, Sound::pulse_named_server_silent},
    {"FilesBesideTheProgram", Display::dummy, nullptr, false, false, Damage::files_beside_program,
     0, nullptr, false, false},
    {"FilesNowhere", Display::dummy, nullptr, false, false, Damage::files_nowhere, 0,
     "Cannot open the font arial.ttf (not in the working folder {work}, nor beside the program "
     "in {program})",
     false, false},
};

const FaultCase file_cases[] = {
    {"FontCut", Display::dummy, nullptr, false, false, Damage::font_cut, 0,
     "Cannot open the font arial.ttf (cut short", false, false},
    {"FontFifoThenSigterm", Display::dummy, nullptr, false, false, Damage::font_fifo, SIGTERM,
     "Cannot open the font arial.ttf (a FIFO, not a regular file)", false, false},
    {"PictureFifo", Display::dummy, nullptr, false, false, Damage::picture_fifo, 0,
     "Cannot load the picture satellite.png (a FIFO, not a regular file)", true, false},
    {"PictureDeclaresTooManyPixels", Display::dummy, nullptr, false, false,
     Damage::picture_too_many_pixels, 0,
     "Cannot load the picture satellite.png (it declares 16383 x 16383 pixels", true, false},
};

// The device reads its files from its working folder, wherever the program lies.
const FaultCase device_cases[] = {
    {"FilesBesideTheProgram", Display::dummy, nullptr, false, false, Damage::files_beside_program,
     0, "Cannot open the font arial.ttf (No such file or directory)", false, false},
};

// Where the program of a Damage::files_nowhere run lies, alone, beside the working folder.
fs::path lone_program(const fs::path &work)
{
    return work.parent_path() / "alone" / program_path().filename();
}

void damage(const fs::path &work, Damage damage)
{
    const fs::path font = work / "arial.ttf";
    const fs::path picture = work / "satellite.png";
    switch (damage) {
    case Damage::none:
        return;
    case Damage::files_beside_program:
        for (const auto &entry : fs::directory_iterator(work))
            fs::remove(entry.path());
        return;
    case Damage::files_nowhere:
        for (const auto &entry : fs::directory_iterator(work))
            fs::remove(entry.path());
        fs::create_directory(lone_program(work).parent_path());
        fs::copy_file(program_path(), lone_program(work));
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
    case Damage::picture_too_many_pixels:
        // A decoder would spend a 268 MB surface and seconds on it in every frame.
        write_bytes(picture, black_one_bit_png(huge_side, huge_side));
        return;
    }
}

// A server's socket that takes every connection and never answers, as a hung
// sound server or compositor does: a client waits for its reply until it
// gives up.
struct SilentServer {
    explicit SilentServer(const fs::path &socket_path) : socket_path(socket_path)
    {
        fs::create_directories(socket_path.parent_path());
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket_path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(listener, 16) != 0)
            throw std::runtime_error("cannot listen on " + socket_path.string());
    }
    ~SilentServer()
    {
        for (int connection : held)
            close(connection);
        close(listener);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    // True once a client has connected; its connection is held open, unanswered.
    bool connected()
    {
        for (int connection; (connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
            held.push_back(connection);
        return !held.empty();
    }

    fs::path socket_path;
    int listener = -1;
    std::vector<int> held;
};

// sdl12-compat reports SDL 1.2.50 and later; the classic library ends at 1.2.15.
bool on_sdl12_compat()
{
    const int first_compat_patch = 50;
    return SDL_Linked_Version()->patch >= first_compat_patch;
}

std::string replaced(std::string text, const std::string &name, const std::string &value)
{
    const size_t at = text.find(name);
    return at == std::string::npos ? text : text.replace(at, name.size(), value);
}

class Fault : public testing::TestWithParam<FaultCase> {};

TEST_P(Fault, EndsWithOneLineOrBySignal)
{
    const FaultCase fault = GetParam();
    RunFolder folder(fault.name);
    damage(folder.work, fault.damage);
    std::unique_ptr<VirtualDisplay> server;
    auto variables = folder.without_menu();
    // Into the show, where the picture is loaded; where nothing fails, to its end.
    variables["ORBITRAK_TEST_PRESS_AFTER"] = presses_after_title_and_result();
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
    std::unique_ptr<SilentServer> wayland_server;
    if (fault.display == Display::unset_beside_wayland) {
        wayland_server = std::make_unique<SilentServer>(folder.scratch.path / "wayland-0");
        variables["WAYLAND_DISPLAY"] = wayland_server->socket_path.string();
    }
    std::unique_ptr<SilentServer> sound_server;
    if (fault.sound != Sound::silent_named)
        variables["SDL_AUDIODRIVER"] = ""; // the program's own choice
    if (fault.sound == Sound::pulse_named_server_silent)
        variables["SDL_AUDIODRIVER"] = "pulse";
    if (fault.sound == Sound::own_choice_server_silent ||
        fault.sound == Sound::pulse_named_server_silent) {
        sound_server =
            std::make_unique<SilentServer>(folder.scratch.path / "runtime" / "pulse" / "native");
        variables["XDG_RUNTIME_DIR"] = (folder.scratch.path / "runtime").string();
        variables["PULSE_SERVER"] = "unix:" + sound_server->socket_path.string();
    }
    StartOptions options;
    options.stderr_closed = fault.stderr_closed;
    options.capture_stderr = !fault.stderr_closed;
    if (fault.damage == Damage::files_nowhere)
        options.executable = lone_program(folder.work);
    if (fault.stderr_closed) // ALSA without a sound card writes complaints to standard error
        variables["SDL_AUDIODRIVER"] = "alsa";
    if (fault.fullscreen)
        options.arguments = {"--fullscreen"};

    ProgramProcess program = start_program(folder.work, variables, options);
    ProgramGuard guard(program);
    if (fault.signal != 0) {
        if (fault.sound == Sound::pulse_named_server_silent) {
            ASSERT_TRUE(wait_until([&] { return sound_server->connected(); }, start_bound))
                << "the sound driver the user named never reached its server";
        } else if (fault.line_start != nullptr) {
            wait_until([&] { return !program_running(program); }, signal_pause);
        } else {
            ASSERT_TRUE(wait_for_frames(folder.frame_log, frames_before_signal, run_bound))
                << "frames: " << read_frame_log(folder.frame_log).size();
        }
        if (program_running(program))
            kill(program.pid, fault.signal);
    }
    const bool wayland_asked = wayland_server != nullptr && wayland_server->connected();
    ProgramExit ended = wait_for_program(program, fault_bound);

    ASSERT_FALSE(ended.timed_out) << "still running after " << fault_bound.count() << " s";
    const std::vector<std::string> lines = output_lines(ended.output);
    if (wayland_server != nullptr) {
        // Without an X display, SDL 2 is left to find a display of its own
        // (a handheld's, a Wayland compositor), and waits on this one as any
        // of its programs would, until the signal; the classic SDL is held to
        // X, never falling back to drawing on the terminal, and says so.
        EXPECT_EQ(wayland_asked, on_sdl12_compat());
    }
    if (sound_server != nullptr) {
        // The program's own choice waits for no sound server; the user's is used.
        EXPECT_EQ(sound_server->connected(), fault.sound == Sound::pulse_named_server_silent);
    }
    if (fault.sound == Sound::own_choice || fault.sound == Sound::own_choice_server_silent) {
        EXPECT_EQ(ended.errors, "") << "nothing about sound";
    }
    if (fault.line_start == nullptr && fault.signal == 0) {
        ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.status, 0) << ended.output;
        EXPECT_EQ(lines, std::vector<std::string>{console_line});
        EXPECT_EQ(frame_numbers(read_frame_log(folder.frame_log)), frames_up_to(run_frame_count));
    } else if (fault.line_start != nullptr && !(fault.signal != 0 && ended.signalled)) {
        const std::string line_start = replaced(
            replaced(fault.line_start, "{work}", fs::canonical(folder.work).string()), "{program}",
            fs::weakly_canonical(lone_program(folder.work).parent_path()).string());
        ASSERT_TRUE(ended.exited) << "ended by signal " << ended.signal;
        EXPECT_EQ(ended.status, 1);
        const size_t failure = fault.console_line_first ? 1 : 0;
        ASSERT_EQ(lines.size(), failure + 1) << ended.output;
        if (fault.console_line_first) {
            EXPECT_EQ(lines[0], console_line);
        }
        EXPECT_EQ(lines[failure].rfind(line_start, 0), 0u) << lines[failure];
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
INSTANTIATE_TEST_SUITE_P(Device, Fault, testing::ValuesIn(device_cases), case_name);

} // namespace
