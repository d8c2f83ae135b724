// A test's own X server, and what a test does on it as a person's tools do:
// a window manager, screenshots with ImageMagick's import.
#ifndef ORBITRAK_X_SERVER_H
#define ORBITRAK_X_SERVER_H

#include "png_writer.h"
#include "virtual_display.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramProcess;

// An Xvfb server of the given screen size ("WIDTHxHEIGHT") for the test's
// life, its messages in folder.
class XServer {
  public:
    XServer(const std::filesystem::path &folder, const std::string &size);

    // Empty once the server is up and takes clients, and DISPLAY names it
    // (for xdotool, import and Xlib); otherwise why not.
    std::string trouble();

    VirtualDisplay display;
    std::filesystem::path log;
};

// A window manager (openbox) on the display for the object's life: a
// desktop's fullscreen is the window manager's to grant. Its messages go to log.
class WindowManager {
  public:
    WindowManager(const std::string &display, const std::filesystem::path &log);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    bool running = false; // it runs and manages windows

  private:
    pid_t manager = -1;
};

// Reads a binary PPM with 8-bit samples; an empty image when it cannot.
Image read_ppm(const std::filesystem::path &file);

// A screenshot of a window (or "root") on DISPLAY, taken with import; an
// empty image when none could be taken.
Image take_screenshot(const std::string &window, const std::filesystem::path &ppm);

// The program's windows on DISPLAY, found by its process id with xdotool.
std::vector<std::string> windows_of(const ProgramProcess &program);

#endif
