// The window system's connection where SDL has no X11 driver (a static SDL
// built for a device, say): none that SDL tells, so a waiting screen looks
// at intervals.
#include "desktop.h"

int window_system_descriptor()
{
    return -1;
}

void leave_when_the_display_is_lost()
{
    // Whatever SDL draws on, SDL itself reports its loss.
}
