// The floor of the program's costs: the library calls that start it up and
// make its frames, made directly with nothing of the program around them.
// The frame benchmarks, bare_startup and the ARM instruction counts
// (bench/arm/) all measure this same floor.
#ifndef ORBITRAK_BENCH_FLOOR_H
#define ORBITRAK_BENCH_FLOOR_H

#include <SDL.h>
#include <SDL_ttf.h>

// The program's SDL, text and mixer start-up calls and its title screen,
// presented. Returns the 12-point font, left open for the frames.
TTF_Font *floor_start_up();

// The frames draw on this display with this 12-point font (the screen is
// the program's own when the benchmarks start it up with open_media).
void floor_use(SDL_Surface *screen, TTF_Font *font);

// One frame each, presented with SDL_Flip.
void floor_locating_frame(int frame); // frame 0 to locating_frame_count - 1
void floor_found_frame();
void floor_result_screen();

#endif
