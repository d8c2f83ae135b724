// What one frame of the show costs when the program's own functions make it,
// beside its floor: the same library calls made directly, with nothing of the
// program around them. SDL runs on its dummy drivers, whose flip does nothing.
//
// Run from bench/run.sh; the data folder comes from CMake.
#include "constants.h"
#include "drawing.h"
#include "floor.h"
#include "joystick_events.h"
#include "lifecycle.h"
#include "platform.h"
#include "search_show.h"
#include "stand_in/buttons.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// --- The program: the show's own steps.

void BM_ProgramLocatingFrame(benchmark::State &state)
{
    int frame = 0;
    for (auto _ : state) {
        show_locating_frame(frame);
        frame = (frame + 1) % locating_frame_count;
    }
}

void BM_ProgramFoundFrame(benchmark::State &state)
{
    for (auto _ : state)
        show_found_frame();
}

void BM_ProgramResultScreen(benchmark::State &state)
{
    for (auto _ : state)
        show_result_screen();
}

// The whole search show as the program runs it: the locating, the found hold
// and the result screen, whose button wait finds a press that was queued
// beforehand.
void BM_ProgramSearchShow(benchmark::State &state)
{
    for (auto _ : state) {
        SDL_Event press = button_event(button_start, true);
        SDL_PushEvent(&press);
        search_show();
    }
}

// --- The floor: the same library calls, made directly (floor.h).

void BM_FloorLocatingFrame(benchmark::State &state)
{
    int frame = 0;
    for (auto _ : state) {
        floor_locating_frame(frame);
        frame = (frame + 1) % locating_frame_count;
    }
}

void BM_FloorFoundFrame(benchmark::State &state)
{
    for (auto _ : state)
        floor_found_frame();
}

void BM_FloorResultScreen(benchmark::State &state)
{
    for (auto _ : state)
        floor_result_screen();
}

void BM_FloorSearchShow(benchmark::State &state)
{
    for (auto _ : state) {
        for (int frame = 0; frame < locating_frame_count; ++frame)
            floor_locating_frame(frame);
        for (int frame = 0; frame < found_frame_count; ++frame)
            floor_found_frame();
        floor_result_screen();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }
}

BENCHMARK(BM_ProgramLocatingFrame);
BENCHMARK(BM_FloorLocatingFrame);
BENCHMARK(BM_ProgramFoundFrame);
BENCHMARK(BM_FloorFoundFrame);
BENCHMARK(BM_ProgramResultScreen);
BENCHMARK(BM_FloorResultScreen);
BENCHMARK(BM_ProgramSearchShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSearchShow)->Unit(benchmark::kMillisecond);

} // namespace

// The program's start-up and title screen make the state both sides draw
// on: the display, the open audio device, the 12-point font.
int main(int argc, char **argv)
{
    if (chdir(ORBITRAK_DATA_DIR) != 0) {
        std::perror(ORBITRAK_DATA_DIR);
        return 1;
    }
    open_media();
    show_title_screen();
    floor_use(screen_surface, TTF_OpenFont(font_file, small_font_size));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0); // the program's state is never torn down, as on the device
}
