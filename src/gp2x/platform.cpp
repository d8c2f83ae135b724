// The GP2X: SDL's port reads the buttons itself and reports them as joystick 0,
// and the program is left only through its screens, back to the menu.
#include "platform.h"
#include "constants.h"

#include <csignal>

// The menu starts programs without arguments, in the folder of their files.
void platform_prepare_process(int, char **)
{
}

// SDL turns SIGINT and SIGTERM into quit events by pushing them from inside
// its signal handler, which takes the event queue's lock. The button wait
// polls without pause, so the handler often lands while the same thread holds
// that lock and deadlocks. The program ignores quit events anyway, so it
// ignores these signals instead; SDL keeps a disposition it finds set.
static struct sigaction inherited_interrupt;
static struct sigaction inherited_termination;

void platform_set_signal_handling()
{
    struct sigaction ignore;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ignore.sa_flags = 0;
    sigaction(SIGINT, &ignore, &inherited_interrupt);
    sigaction(SIGTERM, &ignore, &inherited_termination);
}

void platform_restore_signal_handling()
{
    sigaction(SIGINT, &inherited_interrupt, NULL);
    sigaction(SIGTERM, &inherited_termination, NULL);
}

// The port offers 16-bit modes only; SDL gives a 32-bit surface to draw on and
// converts it at each flip.
SDL_Surface *platform_open_display()
{
    return SDL_SetVideoMode(screen_width, screen_height, screen_bits_per_pixel, screen_mode_flags);
}

int platform_poll_event(SDL_Event *event)
{
    return SDL_PollEvent(event);
}

// The frames follow each other as fast as their work allows; that work is
// what paces the show on the device.
void platform_present_frame(SDL_Surface *screen)
{
    SDL_Flip(screen);
}
