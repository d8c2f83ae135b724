// The frames of a run, numbered one way in every test: from 1, in the order
// the program presents them, as the test driver logs and saves them
// (frame-001.bmp is the title). The counts come from the program's own
// constants; frames_test checks the run those constants make.
#ifndef ORBITRAK_FRAME_NUMBERS_H
#define ORBITRAK_FRAME_NUMBERS_H

#include <string>
#include <vector>

extern const int title_frame;       // the title screen, the first frame of a run
extern const int show_frame_count;  // the show's frames: locating, then the found hold
extern const int first_show_frame;  // the first locating frame
extern const int first_found_frame; // the first frame of the found hold
extern const int last_show_frame;   // the last found frame
extern const int result_frame;      // the result screen, the last frame of a run
extern const int
    run_frame_count; // every frame a whole run presents: the title, the show, the result

// The three stages a run is in, and a frame presented in each: the title's,
// one well into the locating, the result's.
enum class Stage { title, show, result };
const char *stage_name(Stage stage); // "Title", "Show", "Result"
int frame_in_stage(Stage stage);

// 1, 2, ..., count.
std::vector<int> frames_up_to(int count);

// The driver's ORBITRAK_TEST_PRESS_AFTER for a whole run: a press after the
// title and one after the result.
std::string presses_after_title_and_result();

// The driver's name for a saved frame (saved_frames.h).
std::string saved_frame_name(int frame);

#endif
