/*
 * Numbers the frames of a run from the two lengths of the show, and gives the tests stage names, a
 * sample frame per stage, press lists and saved file names built on those numbers.
 */
#include "frame_numbers.h"

#include "constants.h"
#include "saved_frames.h"

#include <cstdio>
#include <numeric>

const int title_frame = 1;
// With 3 locating and 2 found frames, the show is frames 2 to 6, the found hold starts at 5, and
// the result is 7, which is also the run's length.
const int show_frame_count = locating_frame_count + found_frame_count;
const int first_show_frame = title_frame + 1;
const int first_found_frame = first_show_frame + locating_frame_count;
const int last_show_frame = title_frame + show_frame_count;
const int result_frame = last_show_frame + 1;
const int run_frame_count = result_frame;

namespace {

// A fixed number, so it must stay from first_show_frame up to just below first_found_frame when
// the show's lengths change.
const int mid_show_frame = 150;

} // namespace

const char *stage_name(Stage stage)
{
    switch (stage) {
    case Stage::title:
        return "Title";
    case Stage::show:
        return "Show";
    case Stage::result:
        return "Result";
    }
    return "";
}

int frame_in_stage(Stage stage)
{
    switch (stage) {
    case Stage::title:
        return title_frame;
    case Stage::show:
        return mid_show_frame;
    case Stage::result:
        return result_frame;
    }
    return 0;
}

std::vector<int> frames_up_to(int count)
{
    std::vector<int> frames(static_cast<size_t>(count));
    std::iota(frames.begin(), frames.end(), 1);
    return frames;
}

std::string presses_after_title_and_result()
{
    return std::to_string(title_frame) + "," + std::to_string(result_frame);
}

std::string saved_frame_name(int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, saved_frame_format, frame);
    return name;
}
