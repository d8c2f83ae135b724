// The floor of the whole show, for the ARM instruction counts: the start-up
// and title screen, the locating frames, the found frames and the result
// screen, made by the bare library calls (bench/floor.h), each presented with
// SDL_Flip, where bench/arm/instructions.sh splits the count.
#include "constants.h"
#include "floor.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int, char **)
{
    if (chdir(ORBITRAK_DATA_DIR) != 0) {
        std::perror(ORBITRAK_DATA_DIR);
        return 1;
    }
    TTF_Font *font = floor_start_up();
    floor_use(SDL_GetVideoSurface(), font);
    for (int frame = 0; frame < locating_frame_count; ++frame)
        floor_locating_frame(frame);
    for (int frame = 0; frame < found_frame_count; ++frame)
        floor_found_frame();
    floor_result_screen();
    std::fflush(stdout);
    std::_Exit(0);
}
