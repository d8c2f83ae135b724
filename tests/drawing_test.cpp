// The drawing primitives and the drawing state, on the real SDL stack.
// IMG_Load and SDL_FreeSurface are wrapped at link time to follow which
// picture surfaces are alive.
#include "drawing.h"
#include "frame_numbers.h"
#include "lifecycle.h"
#include "media_release.h"
#include "screen_capture.h"
#include "test_picture.h"
#include "working_folder.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

// Filled by the IMG_Load wrapper and emptied by the SDL_FreeSurface one, so its size is the number
// of pictures alive.
std::set<SDL_Surface *> loaded_pictures;

// Open descriptors of this process that refer to the font file.
int open_font_files()
{
    int open = 0;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        // With an error code a descriptor that cannot be read is passed over instead of throwing.
        // Only the file name is compared, so the folder of the font does not matter.
        std::error_code error;
        fs::path target = fs::read_symlink(entry.path(), error);
        open += !error && target.filename() == "arial.ttf" ? 1 : 0;
    }
    return open;
}

// Opens a handle of its own and closes it again, so that the next count of open font files sees
// only the program's. A font that does not open gives -1, which matches no real height.
int font_height_at(int size)
{
    TTF_Font *font = TTF_OpenFont("arial.ttf", size);
    int height = font ? TTF_FontHeight(font) : -1;
    TTF_CloseFont(font);
    return height;
}

} // namespace

extern "C" SDL_Surface *__real_IMG_Load(const char *file);
// The linker's wrap option sends calls of IMG_Load here and leaves the library's function under
// the __real_ name; both need C linkage to keep those exact names. A failed load is not recorded.
extern "C" SDL_Surface *__wrap_IMG_Load(const char *file)
{
    SDL_Surface *picture = __real_IMG_Load(file);
    if (picture)
        loaded_pictures.insert(picture);
    return picture;
}

extern "C" void __real_SDL_FreeSurface(SDL_Surface *surface);
// Surfaces that never came from IMG_Load pass through here as well; erasing one that is not in the
// set does nothing.
extern "C" void __wrap_SDL_FreeSurface(SDL_Surface *surface)
{
    loaded_pictures.erase(surface);
    __real_SDL_FreeSurface(surface);
}

class Drawing : public ::testing::Test {
  protected:
    // Shared by both suites below: the program starts its media once per run.
    static void SetUpTestSuite()
    {
        // The folder doubles as the mark that the media are open: RegionCopies inherits this
        // function, and its run must not open them again.
        if (folder)
            return;
        folder = std::make_unique<WorkingFolder>("drawing");
        ASSERT_TRUE(folder->picture_saved);
        open_media();
    }

    static Frame screen()
    {
        return capture_frame(screen_surface);
    }

    // Kept until the process ends, not until a suite does, so that the second suite still finds
    // it.
    static inline std::unique_ptr<WorkingFolder> folder;
};

TEST_F(Drawing, OneFontHandleIsOpenAfterEachChangeOfSize)
{
    // The sizes go down, up and back to one used before. A handle left open by a change would make
    // the count 2.
    for (int size : {24, 12, 124, 12}) {
        select_font(static_cast<Uint8>(size));
        ASSERT_NE(current_font, nullptr);
        EXPECT_EQ(open_font_files(), 1) << "after select_font(" << size << ")";
        EXPECT_EQ(TTF_FontHeight(current_font), font_height_at(size)) << size;
    }
    EXPECT_GT(font_height_at(124), 100) << "point sizes are pixels at 72 dpi";
}

TEST_F(Drawing, OnePictureSurfaceIsHeldAfterEveryLoad)
{
    for (int load = 1; load <= show_frame_count; ++load) { // once a frame of the show
        load_satellite_image();
        // One picture alive, and that one being satellite_image, means that each load freed the
        // picture before it.
        ASSERT_EQ(loaded_pictures.size(), 1u) << "after load " << load;
        ASSERT_EQ(*loaded_pictures.begin(), satellite_image);
    }
}

TEST_F(Drawing, LoadedPictureKeysOutMagentaWithoutRunLengthAcceleration)
{
    load_satellite_image();
    ASSERT_NE(satellite_image, nullptr);
    // Masking with all three flags and expecting only the colour key also checks that both
    // run-length flags are clear.
    EXPECT_EQ(satellite_image->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK | SDL_RLEACCEL),
              Uint32(SDL_SRCCOLORKEY));
    EXPECT_EQ(satellite_image->format->colorkey, SDL_MapRGB(satellite_image->format, 255, 0, 255));
}

TEST_F(Drawing, FillScreenPaintsEveryPixelThatBlue)
{
    for (int blue : {0, 200, 255}) {
        fill_screen(static_cast<Uint8>(blue));
        EXPECT_EQ(screen().count(Rgb{0, 0, static_cast<std::uint8_t>(blue)}), 320 * 240) << blue;
    }
}

struct RegionCopy {
    const char *what;
    int sx, sy, dx, dy, w, h;
    // The smaller of what the picture and the display leave. For past_both the picture leaves 100
    // - 70 = 30 by 80 - 60 = 20 and the display 320 - 300 = 20 by 240 - 230 = 10, so 20 by 10 is
    // seen.
    int visible_width, visible_height; // what is left after clipping
};

class RegionCopies : public Drawing, public ::testing::WithParamInterface<RegionCopy> {};

// A fully opaque gradient picture, so that every copied pixel can be traced
// back to its place in the picture.
TEST_P(RegionCopies, CopiesTheClippedRegionAndNothingElse)
{
    const RegionCopy copy = GetParam();
    Image gradient(100, 80);
    // The largest values, 99 * 2 = 198 and 79 * 3 = 237, fit in a byte, so no two pixels share a
    // colour. The blue of 7 keeps even the pixel at (0, 0) apart from the black background.
    for (int y = 0; y < gradient.height; ++y)
        for (int x = 0; x < gradient.width; ++x)
            gradient.set(x, y, static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3),
                         7);
    ASSERT_TRUE(gradient.save("gradient.png"));
    SDL_Surface *picture = IMG_Load("gradient.png");
    ASSERT_NE(picture, nullptr);

    fill_screen(0);
    draw_image_region(picture, screen_surface, copy.sx, copy.sy, copy.dx, copy.dy, copy.w, copy.h);
    // Freed through the wrapper, so this picture does not stay in loaded_pictures.
    SDL_FreeSurface(picture);

    Frame frame = screen();
    int copied = 0, wrong = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            bool inside = x >= copy.dx && x < copy.dx + copy.visible_width && y >= copy.dy &&
                          y < copy.dy + copy.visible_height;
            // Maps a display pixel back to the picture: in past_both, (319, 239) shows picture
            // pixel (89, 69), which is red 178, green 207, blue 7. Outside the visible part the
            // black fill must remain.
            Rgb expected =
                inside ? gradient.get(copy.sx + x - copy.dx, copy.sy + y - copy.dy) : Rgb{0, 0, 0};
            copied += inside ? 1 : 0;
            wrong += frame.at(x, y) == expected ? 0 : 1;
        }
    // Checks the case itself: the visible part it states must lie wholly on the display.
    EXPECT_EQ(copied, copy.visible_width * copy.visible_height);
    EXPECT_EQ(wrong, 0) << copy.what;
}

INSTANTIATE_TEST_SUITE_P(
    Clipping, RegionCopies,
    ::testing::Values(RegionCopy{"inside_both", 0, 0, 10, 20, 64, 48, 64, 48},
                      RegionCopy{"past_the_picture", 60, 50, 0, 0, 64, 48, 40, 30},
                      RegionCopy{"past_the_display", 0, 0, 280, 210, 64, 48, 40, 30},
                      RegionCopy{"past_both", 70, 60, 300, 230, 64, 48, 20, 10}),
    [](const auto &info) { return std::string(info.param.what); });

TEST_F(Drawing, TextRunningOffTheDisplayIsClippedNotWrapped)
{
    select_font(24);
    fill_screen(255);
    // From (250, 225) only 70 by 15 pixels are left, too few for this text. A wrapped row or
    // column would show up left of or above that corner.
    draw_text(screen_surface, "Orbitrak System.", 250, 225, 255, 255, 255);
    Frame frame = screen();
    int drawn = 0, misplaced = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.at(x, y) != Rgb{0, 0, 255}) {
                ++drawn;
                misplaced += x >= 250 && y >= 225 ? 0 : 1;
            }
    // Without this, a draw_text that drew nothing would pass.
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(misplaced, 0);
}

TEST_F(Drawing, TextTakesItsColourAndBlendsOverTheTarget)
{
    // At this size the strokes are wide enough to have an inside of unblended colour.
    select_font(124);
    fill_screen(0);
    draw_text(screen_surface, "X", 120, 50, 255, 0, 0);
    Frame frame = screen();
    EXPECT_GT(frame.count(Rgb{255, 0, 0}), 1000) << "the letter's inside is the full colour";
    int blended = frame.count([](Rgb p) { return p.r > 0 && p.r < 255 && p.g == 0 && p.b == 0; });
    EXPECT_GT(blended, 0) << "its edges are blended over the black below";
    // Red over black can only give shades of red, blended edges included.
    EXPECT_EQ(frame.count([](Rgb p) { return p.g != 0 || p.b != 0; }), 0);
}
