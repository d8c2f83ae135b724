// What the desktop settles before any library starts.
#include "desktop.h"

#include <cstdlib>
#include <fcntl.h>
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

// Left to itself, SDL falls back from a display it cannot open to a text-mode
// driver that draws on the terminal and takes it over, or to an invisible
// surface that waits for keys no one can press. The desktop takes the X
// display, or the driver the user names.
static void hold_sdl_to_a_display()
{
    const char *named = getenv("SDL_VIDEODRIVER");
    if (named == NULL || *named == '\0') {
        setenv("SDL_VIDEODRIVER", display_driver, 1);
    }
}

void ready_process()
{
    open_closed_standard_descriptors();
    hold_sdl_to_a_display();
}
