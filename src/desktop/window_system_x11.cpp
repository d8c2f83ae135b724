// The window system's connection where SDL draws through X11: the X
// connection's descriptor, from SDL's window-manager information, and the
// program's end when that connection breaks.
#include "desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

// The X library SDL loads for its X11 driver. The program takes its handler
// from there rather than linking it: where SDL draws otherwise (a handheld's
// KMS, say), there is no X library to load.
static const char x_library_file[] = "libX11.so.6";

typedef int (*LostConnectionHandler)(Display *);
typedef LostConnectionHandler (*SetLostConnectionHandler)(LostConnectionHandler);

int window_system_descriptor()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11 &&
        info.info.x11.display != NULL) {
        return ConnectionNumber(info.info.x11.display);
    }
    return -1;
}

// The X library's own handler says so on standard error and calls exit(),
// whose handlers unload libraries under SDL's threads, still running (SDL 2's
// audio thread then crashes); the orderly release would talk to the display
// that is gone. So: the program's one line, and out at once.
static int leave_on_lost_connection(Display *display)
{
    const int reason = errno;
    printf("%s %s (%s)\n", lost_display_line, DisplayString(display),
           reason != 0 ? strerror(reason) : "the display closed the connection");
    fflush(stdout);
    _exit(EXIT_FAILURE);
    return 0;
}

void leave_when_the_display_is_lost()
{
    void *x_library = dlopen(x_library_file, RTLD_LAZY | RTLD_NOLOAD);
    if (x_library == NULL) {
        return;
    }
    SetLostConnectionHandler set_handler = NULL;
    look_up(x_library, "XSetIOErrorHandler", &set_handler);
    if (set_handler != NULL) {
        set_handler(leave_on_lost_connection);
    }
    dlclose(x_library); // SDL's own reference keeps it loaded
}
