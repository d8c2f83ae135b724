// Runs the program's screens in this process on the real SDL stack and checks
// every frame it presents. SDL_Flip is wrapped at link time to keep a copy.
#include "button_wait.h"
#include "constants.h"
#include "drawing.h"
#include "frame_numbers.h"
#include "joystick_events.h"
#include "lifecycle.h"
#include "media_release.h"
#include "screen_capture.h"
#include "search_show.h"
#include "stand_in/buttons.h"
#include "test_picture.h"
#include "working_folder.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Every frame presented, in order: frame n (frame_numbers.h) is presented[n - 1].
std::vector<Frame> presented;

// Frame numbers start at 1, so frame 1 is element 0 and frame 352 is element 351. A number outside
// the run, 0 included, makes at() throw instead of reading past the vector; the tests check the
// size first, so a short run fails with a plain message.
const Frame &presented_frame(int frame)
{
    return presented.at(static_cast<size_t>(frame - 1));
}

const Rgb title_blue{0, 0, 255};
const Rgb search_blue{0, 0, 200};
const Rgb result_blue{0, 0, 255};
const Rgb white{255, 255, 255};

// SDL_PushEvent copies the event into SDL's queue, so the local may go out of scope. The press
// then waits there until a button wait reads it.
void push_button_press()
{
    SDL_Event press = button_event(button_start, true);
    SDL_PushEvent(&press);
}

// Passed as a predicate to Frame::count, to count both of the satellite's colours in one pass.
bool is_satellite_colour(Rgb pixel)
{
    return pixel == band_colour || pixel == square_colour;
}

// Checks that every pixel outside the given text boxes is the background, and
// that the pixels inside are the background or white text blended over it.
void expect_text_only_in(const Frame &frame, Rgb background, const std::vector<Box> &boxes,
                         const std::string &what)
{
    // Misplaced pixels are counted and checked once at the end, so a wrong background gives one
    // failure instead of up to 76,800.
    int outside = 0, not_text = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            Rgb pixel = frame.at(x, y);
            bool in_box = false;
            for (const Box &box : boxes)
                in_box = in_box || box.contains(x, y);
            if (!in_box && pixel != background)
                ++outside;
            if (in_box && !is_white_over_blue(pixel, background))
                ++not_text;
        }
    EXPECT_EQ(outside, 0) << what << ": pixels drawn outside the text";
    EXPECT_EQ(not_text, 0) << what << ": pixels in the text that are not white over blue";
    // A blank screen passes both counts above, so each box must also hold at least one fully white
    // pixel.
    for (const Box &box : boxes) {
        int white_pixels = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                white_pixels += frame.at(x, y) == white ? 1 : 0;
        EXPECT_GT(white_pixels, 0) << what << ": no text in the box at " << box.x << "," << box.y;
    }
}

} // namespace

// The linker's wrap option sends calls of SDL_Flip to __wrap_SDL_Flip and leaves the library's own
// as __real_SDL_Flip. Both need C linkage, or their mangled names would not match the ones the
// linker looks for.
extern "C" int __real_SDL_Flip(SDL_Surface *screen);
extern "C" int __wrap_SDL_Flip(SDL_Surface *screen)
{
    // The copy is taken before the real flip, so it holds what was drawn for this frame whatever
    // the flip does to the surface.
    presented.push_back(capture_frame(screen));
    return __real_SDL_Flip(screen);
}

// Runs the screens once, from title to result, and leaves the frames in `presented` for the tests
// to read. The tests only look at that record and draw nothing, so they can run in any order. What
// they share is static, because googletest makes a new fixture object for each test.
class PresentedFrames : public ::testing::Test {
  protected:
    // Both suites below share the one run.
    static void SetUpTestSuite()
    {
        // googletest calls this again for the derived suite. Without the return a second run would
        // append its frames and make 704 of them.
        if (folder)
            return;
        folder = std::make_unique<WorkingFolder>("frames");
        ASSERT_TRUE(folder->picture_saved);

        open_media();
        show_title_screen();
        // The press is queued before the wait, which would otherwise have no press to read and
        // hold up the run.
        push_button_press();
        wait_for_button();
        push_button_press(); // already queued when the result screen waits
        search_show();

        // Read right after the show, while the font it left selected is still current; the last
        // test compares it.
        status_font_height = TTF_FontHeight(current_font);
    }

    static Box small_text(const char *text, int x, int y)
    {
        return text_box("arial.ttf", 12, text, x, y);
    }

    static inline std::unique_ptr<WorkingFolder> folder;
    static inline int status_font_height = 0;
};

// The one place the run's shape is written as numbers: every other check
// counts frames as frame_numbers.h derives them from the program's constants
// (the scripts and pages through show-facts), so this is where those
// constants are held to the show.
TEST_F(PresentedFrames, TitleLocatingFoundAndResultMake352Frames)
{
    // One title frame, 250 locating, 100 found and one result: 1 + 250 + 100 + 1 = 352. Locating
    // is thus frames 2 to 251, found 252 to 351.
    EXPECT_EQ(presented.size(), 352u);
    EXPECT_EQ(run_frame_count, 352);
    EXPECT_EQ(first_found_frame, 252) << "250 locating frames after the title";
    for (const Frame &frame : presented) {
        EXPECT_EQ(frame.width, 320);
        EXPECT_EQ(frame.height, 240);
    }
}

TEST_F(PresentedFrames, TitleScreenIsWhiteTextOnBlue)
{
    ASSERT_GE(presented.size(), size_t(title_frame));
    expect_text_only_in(presented_frame(title_frame), title_blue,
                        {text_box("arial.ttf", 24, "Orbitrak System.", 50, 0),
                         small_text("Press any key to continue...", 80, 30)},
                        "title");
}

struct SatellitePlace {
    int frame; // its number (frame_numbers.h)
    int x, y;
};

// googletest prints a failing parameter through this operator instead of as raw bytes.
std::ostream &operator<<(std::ostream &out, const SatellitePlace &place)
{
    return out << "frame " << place.frame << " at (" << place.x << ", " << place.y << ")";
}

// PresentedFrames is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class SatellitePosition : public PresentedFrames,
                          public ::testing::WithParamInterface<SatellitePlace> {};

// The satellite is drawn over the status line: its opaque pixels are exactly
// the picture's, its magenta pixels show what lies beneath, and nothing of it
// appears anywhere else.
TEST_P(SatellitePosition, PictureRegionLiesWhereExpected)
{
    const SatellitePlace place = GetParam();
    ASSERT_GE(presented.size(), size_t(place.frame));
    const Frame &frame = presented_frame(place.frame);
    const Image picture = make_test_picture();
    int band = 0, square = 0, wrong = 0;
    for (int py = 0; py < shown_height; ++py)
        for (int px = 0; px < shown_width; ++px) {
            Rgb drawn = frame.at(place.x + px, place.y + py);
            Rgb source = picture.get(px, py);
            band += source == band_colour ? 1 : 0;
            square += source == square_colour ? 1 : 0;
            bool right =
                source == magenta ? is_white_over_blue(drawn, search_blue) : drawn == source;
            wrong += right ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0) << "pixels of the satellite's region differ from the picture";
    // The region was just matched pixel by pixel, so a higher count over the whole frame means the
    // colour also lies elsewhere.
    EXPECT_EQ(frame.count(band_colour), band) << "band colour outside the satellite's region";
    EXPECT_EQ(frame.count(square_colour), square) << "square colour outside the region";
}

// For locating frame i, x is i and y is 10 + |10 - i / 10| in whole numbers: 20 at 0, 19 at 10, 10
// at 100, 24 at 249. The rows sit on both sides of the steps and of the turn at 100. The found
// frames stand still at (180, 30).
INSTANTIATE_TEST_SUITE_P(LocatingAndFound, SatellitePosition,
                         ::testing::Values(SatellitePlace{first_show_frame + 0, 0, 20},
                                           SatellitePlace{first_show_frame + 9, 9, 20},
                                           SatellitePlace{first_show_frame + 10, 10, 19},
                                           SatellitePlace{first_show_frame + 99, 99, 11},
                                           SatellitePlace{first_show_frame + 100, 100, 10},
                                           SatellitePlace{first_show_frame + 109, 109, 10},
                                           SatellitePlace{first_show_frame + 110, 110, 11},
                                           SatellitePlace{first_show_frame + 249, 249, 24},
                                           SatellitePlace{first_found_frame, 180, 30},
                                           SatellitePlace{last_show_frame, 180, 30}),
                         [](const auto &info) {
                             return "frame_" + std::to_string(info.param.frame);
                         });

// Between the table's frames: one pixel right per frame, one pixel up or down
// only when a tenth frame begins.
TEST_F(PresentedFrames, SatelliteDriftsOnePixelPerFrame)
{
    ASSERT_EQ(presented.size(), size_t(run_frame_count));
    // Finds the first band pixel in reading order. The picture keeps its shape, so this pixel
    // moves exactly as the satellite does. If the band is missing from both frames the difference
    // is 0, and the check for 1 fails.
    auto band_corner = [](const Frame &frame) {
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.at(x, y) == band_colour)
                    return std::pair<int, int>(x, y);
        return std::pair<int, int>(-1, -1);
    };
    auto previous = band_corner(presented_frame(first_show_frame));
    for (int i = 1; i < locating_frame_count; ++i) {
        auto now = band_corner(presented_frame(first_show_frame + i));
        EXPECT_EQ(now.first - previous.first, 1) << "locating frame " << i;
        int rise = now.second - previous.second;
        // The row must change at i = 10, 20 and so on, and at no other i; either direction is
        // accepted here, since the table above fixes which.
        EXPECT_EQ(rise != 0, i % 10 == 0) << "locating frame " << i;
        EXPECT_LE(std::abs(rise), 1) << "locating frame " << i;
        previous = now;
    }
}

TEST_F(PresentedFrames, StatusLineSaysLocatingThenFound)
{
    ASSERT_EQ(presented.size(), size_t(run_frame_count));
    struct Phase {
        int first, last;
        const char *text;
    };
    for (Phase phase : {Phase{first_show_frame, first_found_frame - 1, "Locating satellite . . ."},
                        Phase{first_found_frame, last_show_frame, "Found satellite."}}) {
        Box status = small_text(phase.text, 100, 0);
        for (int i = phase.first; i <= phase.last; ++i) {
            // Above the lowest point the satellite reaches, only the status line is drawn.
            Frame top = presented_frame(i);
            // The satellite's highest row is 10, so rows 0 to 9 are free of it. The pixels are cut
            // to 320 x 10 = 3200 to match the new height, so that count() sees the strip alone.
            // `top` is a copy, and the recorded frame stays whole.
            top.height = 10;
            top.pixels.resize(static_cast<size_t>(top.width) * top.height);
            // Counts everything drawn in the strip, then takes off what lies in the status text's
            // columns; anything left was drawn beside the line.
            int outside = top.count([](Rgb pixel) { return pixel != search_blue; });
            for (int y = 0; y < top.height; ++y)
                for (int x = status.x; x < status.x + status.width; ++x)
                    outside -= top.at(x, y) != search_blue ? 1 : 0;
            EXPECT_EQ(outside, 0) << phase.text << ": frame " << i << " has text beyond the line";
            EXPECT_GT(top.count(white), 0) << phase.text << ": frame " << i << " has no text";
        }
    }
}

TEST_F(PresentedFrames, FoundHoldIsOneFrameShownOneHundredTimes)
{
    ASSERT_EQ(presented.size(), size_t(run_frame_count));
    // Comparing to a bool keeps a failure to one line instead of a dump of both pixel vectors.
    for (int i = first_found_frame + 1; i <= last_show_frame; ++i)
        EXPECT_EQ(presented_frame(i).pixels == presented_frame(first_found_frame).pixels, true)
            << i;
    // Without this, a show that never changed to the found picture would pass the loop above.
    EXPECT_NE(presented_frame(first_found_frame).pixels,
              presented_frame(first_found_frame - 1).pixels);
}

TEST_F(PresentedFrames, MagentaAndTheMarkerNeverReachTheScreen)
{
    for (int frame = title_frame; frame <= static_cast<int>(presented.size()); ++frame) {
        EXPECT_EQ(presented_frame(frame).count(marker_colour), 0) << "frame " << frame;
        EXPECT_EQ(presented_frame(frame).count(magenta), 0) << "frame " << frame;
    }
}

TEST_F(PresentedFrames, ResultScreenIsAHugeXAboveTheLine)
{
    ASSERT_EQ(presented.size(), size_t(run_frame_count));
    const Frame &result = presented_frame(result_frame);
    Box mark = text_box("arial.ttf", 124, "X", 120, 50);
    expect_text_only_in(result, result_blue, {mark, small_text("You are here (-;", 100, 180)},
                        "result");
    // The box check is content with one white pixel, so the height and the white count are what
    // rule out an X in a small font.
    EXPECT_GT(mark.height, 100);
    int mark_white = 0;
    for (int y = mark.y; y < mark.y + mark.height; ++y)
        for (int x = mark.x; x < mark.x + mark.width; ++x)
            mark_white += result.at(x, y) == white ? 1 : 0;
    EXPECT_GT(mark_white, 1500) << "the X is drawn in the 124-point font";
    EXPECT_EQ(result.count(is_satellite_colour), 0);
}

TEST_F(PresentedFrames, SmallFontStaysSelectedAfterTheShow)
{
    // Opens the 12-point font afresh and compares heights, which differ between the sizes the
    // program uses. This needs SDL_ttf still running after the show.
    TTF_Font *twelve = TTF_OpenFont("arial.ttf", 12);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(status_font_height, TTF_FontHeight(twelve));
    TTF_CloseFont(twelve);
}
