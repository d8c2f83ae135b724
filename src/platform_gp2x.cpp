// The GP2X: SDL's port reads the buttons itself and reports them as joystick 0.
#include "platform.h"

const char platform_menu_directory[] = "/usr/gp2x";
const char platform_menu_program[] = "/usr/gp2x/gp2xmenu";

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
