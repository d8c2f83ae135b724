// What one frame of the show costs when the program's own functions make it,
// beside its floor: the same library calls made directly, with nothing of the
// program around them. SDL runs on its dummy drivers, whose flip does nothing.
//
// Run from bench/run.sh; the data folder comes from CMake.
#include "constants.h"
#include "drawing.h"
#include "lifecycle.h"
#include "platform.h"
#include "search_show.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const SDL_Color white = {255, 255, 255, 0};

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

// The whole search show as the program runs it: 250 locating frames, 100
// found frames and the result screen, whose button wait finds a press that
// was queued beforehand.
void BM_ProgramSearchShow(benchmark::State &state)
{
    for (auto _ : state) {
        SDL_Event press;
        press.type = SDL_JOYBUTTONDOWN;
        press.jbutton.which = 0;
        press.jbutton.button = 0;
        press.jbutton.state = SDL_PRESSED;
        SDL_PushEvent(&press);
        search_show();
    }
}

// --- The floor: the same library calls, made directly.

struct Floor {
    SDL_Surface *screen = nullptr;
    TTF_Font *font = nullptr;
    SDL_Surface *picture = nullptr;
};

Floor floor_state;

void floor_text(TTF_Font *font, const char *text, Sint16 x, Sint16 y)
{
    SDL_Surface *line = TTF_RenderText_Blended(font, text, white);
    SDL_Rect at = {x, y, 0, 0};
    SDL_BlitSurface(line, nullptr, floor_state.screen, &at);
    SDL_FreeSurface(line);
}

void floor_show_frame(const char *status, Sint16 x, Sint16 y)
{
    SDL_Surface *screen = floor_state.screen;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, search_background_blue));
    floor_text(floor_state.font, status, 100, 0);
    SDL_Surface *picture = IMG_Load(satellite_file);
    SDL_FreeSurface(floor_state.picture);
    floor_state.picture = picture;
    SDL_SetColorKey(picture, SDL_SRCCOLORKEY, SDL_MapRGB(picture->format, 255, 0, 255));
    SDL_Rect from = {0, 0, 64, 48};
    SDL_Rect to = {x, y, 64, 48};
    SDL_BlitSurface(picture, &from, screen, &to);
    SDL_Flip(screen);
}

void BM_FloorLocatingFrame(benchmark::State &state)
{
    int frame = 0;
    for (auto _ : state) {
        floor_show_frame(locating_text, static_cast<Sint16>(frame), locating_satellite_y(frame));
        frame = (frame + 1) % locating_frame_count;
    }
}

void BM_FloorFoundFrame(benchmark::State &state)
{
    for (auto _ : state)
        floor_show_frame(found_text, 180, 30);
}

void floor_result_screen()
{
    SDL_Surface *screen = floor_state.screen;
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, result_background_blue));
    TTF_Font *mark = TTF_OpenFont(font_file, mark_font_size);
    TTF_CloseFont(floor_state.font);
    floor_text(mark, mark_text, 120, 50);
    floor_state.font = TTF_OpenFont(font_file, small_font_size);
    TTF_CloseFont(mark);
    floor_text(floor_state.font, result_text, 100, 180);
    SDL_Flip(screen);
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
            floor_show_frame(locating_text, static_cast<Sint16>(frame),
                             locating_satellite_y(frame));
        for (int frame = 0; frame < found_frame_count; ++frame)
            floor_show_frame(found_text, 180, 30);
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
    floor_state.screen = screen_surface;
    floor_state.font = TTF_OpenFont(font_file, small_font_size);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    std::_Exit(0); // the program's state is never torn down, as on the device
}
