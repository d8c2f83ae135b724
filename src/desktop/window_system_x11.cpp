// The window system's connection where SDL draws through X11: the X
// connection's descriptor, from SDL's window-manager information.
#include "desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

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
