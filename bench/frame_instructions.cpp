// Work for callgrind to count (bench/run.sh): only calls inside
// measured_work() are collected (--toggle-collect=measured_work).
//   frame_instructions locating N    N locating frames, made by the show's
//                                    own show_locating_frame
//   frame_instructions conversion N  N conversions of the 32-bit display surface
//                                    to a 16-bit RGB565 one: what each flip costs
//                                    on the GP2X, where the dummy flip costs nothing
#include "constants.h"
#include "drawing.h"
#include "lifecycle.h"
#include "platform.h"
#include "search_show.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

SDL_Surface *display_16_bit = nullptr;

void make_frames(bool locating, int count)
{
    for (int frame = 0; frame < count; ++frame) {
        if (locating) {
            show_locating_frame(frame % locating_frame_count);
        } else {
            SDL_BlitSurface(screen_surface, nullptr, display_16_bit, nullptr);
        }
    }
}

} // namespace

extern "C" __attribute__((noinline)) void measured_work(bool locating, int count)
{
    make_frames(locating, count);
}

int main(int argc, char **argv)
{
    if (argc != 3 ||
        (std::strcmp(argv[1], "locating") != 0 && std::strcmp(argv[1], "conversion") != 0)) {
        std::fprintf(stderr, "usage: %s locating|conversion COUNT\n", argv[0]);
        return 2;
    }
    if (chdir(ORBITRAK_DATA_DIR) != 0) {
        std::perror(ORBITRAK_DATA_DIR);
        return 1;
    }
    open_media();
    show_title_screen();
    // RGB565, as the GP2X's display.
    display_16_bit = SDL_CreateRGBSurface(SDL_SWSURFACE, screen_width, screen_height, 16, 0xf800,
                                          0x07e0, 0x001f, 0);
    // One frame first, so that the counted ones find the libraries warmed up.
    make_frames(std::strcmp(argv[1], "locating") == 0, 1);
    measured_work(std::strcmp(argv[1], "locating") == 0, std::atoi(argv[2]));
    std::fflush(stdout);
    std::_Exit(0);
}
