// Everything the program has built in: sizes, positions, colours, texts,
// frame counts and file names. Nothing here is configurable at run time.
#ifndef ORBITRAK_CONSTANTS_H
#define ORBITRAK_CONSTANTS_H

#include <SDL.h>

struct Position {
    Sint16 x, y;
};

struct Colour {
    Uint8 r, g, b;
};

// The display the program draws on, as the device's platform requests it from
// SDL. The GP2X only offers 16-bit modes, so there SDL hands back a 32-bit
// software surface and converts at each flip.
const int screen_width = 320;
const int screen_height = 240;
const int screen_bits_per_pixel = 32;
const Uint32 screen_mode_flags = SDL_SWSURFACE;

// The audio device is opened at start-up and closed at the hand-back; nothing
// is ever played on it.
const int audio_frequency = 22050;
const Uint16 audio_format = AUDIO_S16LSB;
const int audio_channels = 2;
const int audio_chunk_size = 1024;

// Files read from the working directory.
const char font_file[] = "arial.ttf";
const char satellite_file[] = "satellite.png";

// Point sizes; at 72 dpi a size is the em height in pixels.
const Uint8 title_font_size = 24;
const Uint8 small_font_size = 12;
const Uint8 mark_font_size = 124;

// Backgrounds are shades of pure blue: only the blue channel is given.
const Uint8 title_background_blue = 255;
const Uint8 search_background_blue = 200;
const Uint8 result_background_blue = 255;

const Colour text_colour = {255, 255, 255};
const Colour satellite_key_colour = {255, 0, 255}; // transparent in the picture

// The device's menu program, which the program hands back to at the end. A
// desktop or a page has none: there the hand-back fails and the program ends.
const char menu_directory[] = "/usr/gp2x";
const char menu_program[] = "/usr/gp2x/gp2xmenu";

// Lines written to standard output (the GP2X's serial console).
const char console_line[] = "If you can read this then your Serial Cable is working!";
const char display_failure_line[] = "SDL_SetVideoMode screen not initialised.";

// Title screen.
const char title_text[] = "Orbitrak System.";
const Position title_text_position = {50, 0};
const char press_text[] = "Press any key to continue...";
const Position press_text_position = {80, 30};

// Search show.
const int locating_frame_count = 250;
const int found_frame_count = 100;
const char locating_text[] = "Locating satellite . . .";
const char found_text[] = "Found satellite.";
const Position status_text_position = {100, 0};

// A satellite picture may be far larger than the region shown, but not
// without bound: the show decodes it in each of its 350 frames, so a PNG that
// declares more pixels than this (half a million: 1024 x 512, 724 x 724) is
// refused before it is decoded. At this size the dearest kind to decode,
// 16-bit RGBA noise, interlaced, makes the desktop's show about 1.8 times its
// usual 6 s; at 1024 x 1024 it made 2.5 times (bench/picture_show.sh).
const unsigned long largest_picture_pixels = 512UL * 1024UL;

// SDL 1.2 keeps the length of a surface's row in 16 bits: at four bytes a
// pixel no surface can be wider than this. A wider picture or line is refused.
const unsigned long largest_surface_width = 65535UL / 4;

// Only this top-left region of the satellite picture is ever shown.
const Uint16 satellite_width = 64;
const Uint16 satellite_height = 48;

// While locating, the satellite moves one pixel right per frame and one pixel
// up or down every ten frames: it climbs from y = 20 until frame 100, then sinks.
const Sint16 locating_start_y = 20;
const int frames_per_vertical_step = 10;
const int locating_turn_frame = 100;
const Position found_satellite_position = {180, 30};

// Result screen.
const char mark_text[] = "X";
const Position mark_text_position = {120, 50};
const char result_text[] = "You are here (-;";
const Position result_text_position = {100, 180};

#endif
