// Copies of what the program drew, for checking pixels in in-process tests.
#ifndef ORBITRAK_SCREEN_CAPTURE_H
#define ORBITRAK_SCREEN_CAPTURE_H

#include "png_writer.h"

#include <SDL.h>
#include <functional>
#include <vector>

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Rgb at(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * width + x];
    }
    // How many pixels satisfy the predicate.
    int count(const std::function<bool(Rgb)> &predicate) const;
    int count(Rgb colour) const;
};

// Reads every pixel of surface through its own pixel format.
Frame capture_frame(SDL_Surface *surface);

// The program's own 320x240 frame from a frame as it was presented, which a
// desktop's window shows at a whole scale, every pixel an N x N block. Empty
// when the size is no whole multiple of 320x240 or a block is not all one colour.
Frame unscaled_frame(const Frame &presented);

// The box a line of text occupies when drawn at (x, y): the size SDL_ttf
// reports for it in the shipped font at the given point size.
struct Box {
    int x, y, width, height;
    bool contains(int px, int py) const
    {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};
Box text_box(const char *font_file, int point_size, const char *text, int x, int y);

// Anti-aliased white text blended over a pure blue background keeps red equal
// to green and blue at least the background's (less the library's rounding).
bool is_white_over_blue(Rgb pixel, Rgb background);

#endif
