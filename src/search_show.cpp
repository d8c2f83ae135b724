/*
 * Plays the show as a fixed run of frames: the moving search, the still found picture, then the
 * result screen, which stays until a button is pressed. Every frame is painted whole, background
 * first, then text, then picture, and presented last. The status text uses whichever font is
 * already selected.
 */
#include "search_show.h"

#include "button_wait.h"
#include "constants.h"
#include "drawing.h"
#include "platform.h"

Sint16 locating_satellite_y(int frame)
{
    // With the turn at frame 100 and ten frames a step, frame 99 gives the start height minus 9
    // and frame 100 gives 10. The second branch ignores the start height, so changing one of these
    // constants alone can make the picture jump at the turn.
    if (frame < locating_turn_frame) {
        return static_cast<Sint16>(locating_start_y - frame / frames_per_vertical_step);
    }
    return static_cast<Sint16>(frame / frames_per_vertical_step);
}

static void draw_status_text(const char *text)
{
    draw_text(screen_surface, text, status_text_position.x, status_text_position.y, text_colour.r,
              text_colour.g, text_colour.b);
}

// The picture is read from its file in every frame: on the device that
// decoding is part of what paces the animation.
static void draw_satellite(Sint16 x, Sint16 y)
{
    load_satellite_image();
    draw_image_region(satellite_image, screen_surface, 0, 0, x, y, satellite_width,
                      satellite_height);
}

void show_locating_frame(int frame)
{
    fill_screen(search_background_blue);
    draw_status_text(locating_text);
    draw_satellite(static_cast<Sint16>(frame), locating_satellite_y(frame));
    platform_present_frame(screen_surface);
}

void show_found_frame()
{
    fill_screen(search_background_blue);
    draw_status_text(found_text);
    draw_satellite(found_satellite_position.x, found_satellite_position.y);
    platform_present_frame(screen_surface);
}

void show_result_screen()
{
    fill_screen(result_background_blue);
    select_font(mark_font_size);
    draw_text(screen_surface, mark_text, mark_text_position.x, mark_text_position.y, text_colour.r,
              text_colour.g, text_colour.b);
    // The small font is selected again because the mark needed its own size.
    select_font(small_font_size);
    draw_text(screen_surface, result_text, result_text_position.x, result_text_position.y,
              text_colour.r, text_colour.g, text_colour.b);
    platform_present_frame(screen_surface);
}

void search_show()
{
    for (int frame = 0; frame < locating_frame_count; ++frame) {
        show_locating_frame(frame);
    }
    for (int frame = 0; frame < found_frame_count; ++frame) {
        show_found_frame();
    }
    show_result_screen();
    wait_for_button();
}
