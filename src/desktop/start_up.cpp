// What the desktop settles before any library starts.
#include "desktop.h"
#include "lifecycle.h"
#include "platform.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A program started with a standard descriptor closed (`2>&-`) would hand its
// number to the first file a library opens: the X connection would then take
// the complaints written to standard error, and go out of step for good.
static void open_closed_standard_descriptors()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) < 0) {
            // The lowest free number, this one: those below are open by now.
            open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        }
    }
}

// Sets an SDL driver variable unless the user has named a driver in it.
static void use_driver_unless_named(const char *variable, const char *driver)
{
    const char *named = getenv(variable);
    if (named == NULL || *named == '\0') {
        setenv(variable, driver, 1);
    }
}

// Closed standard descriptors are opened on /dev/null, SDL is held to a
// real display and to silent audio.
static void ready_process()
{
    open_closed_standard_descriptors();
    // Left to itself, the classic SDL falls back from a display it cannot
    // open to a text-mode driver that draws on the terminal and takes it
    // over, or to an invisible surface that waits for keys no one can press.
    // SDL 2 falls back to real displays only: where no X display is named,
    // it takes the Wayland compositor or a handheld's screen itself.
    if (!display_left_to_sdl2()) {
        use_driver_unless_named("SDL_VIDEODRIVER", display_driver);
    }
    // The program plays no sound. A sound server that takes the connection and
    // never answers would hold the start for half a minute, and a machine
    // without a sound card gets the sound library's complaints on every start.
    use_driver_unless_named("SDL_AUDIODRIVER", silent_audio_driver);
    ready_window();
}

// True when folder ("" for the working folder) holds the font or the picture,
// whatever kind of file: one that cannot be used is named by its own line.
static bool holds_program_files(const std::string &folder)
{
    const std::string prefix = folder.empty() ? "" : folder + "/";
    struct stat facts;
    return lstat((prefix + font_file).c_str(), &facts) == 0 ||
           lstat((prefix + satellite_file).c_str(), &facts) == 0;
}

// The folder the running executable lies in, or "" where /proc cannot tell.
static std::string program_folder()
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "";
    }
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) {
        return "";
    }
    return slash == 0 ? "/" : program.substr(0, slash);
}

static std::string working_folder()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != NULL ? path : ".";
}

// Makes the folder that holds the program's files the working folder: the
// working folder when it holds the font or the picture, else the folder of
// the program itself, where they are installed beside it. Where neither holds
// them, stops with one line naming both.
static void go_to_program_files()
{
    if (holds_program_files("")) {
        return;
    }
    const std::string beside = program_folder();
    if (!beside.empty() && holds_program_files(beside)) {
        if (chdir(beside.c_str()) != 0) {
            // The font's own line names the file that cannot be opened.
        }
        return;
    }
    const std::string here = working_folder();
    std::string places = "not in the working folder " + here;
    if (!beside.empty() && beside != here) {
        places += ", nor beside the program in " + beside;
    }
    stop_program((std::string("Cannot open the font ") + font_file).c_str(), places.c_str());
}

void platform_prepare_process(int argc, char **argv)
{
    ready_process();
    read_command_line(argc, argv);
    go_to_program_files(); // once the options are read: --help needs no files
}
