// The satellite picture the in-process tests load instead of the shipped one.
// It is larger than the region the program shows, so that anything copied
// from outside that region stands out in the marker colour.
#ifndef ORBITRAK_TEST_PICTURE_H
#define ORBITRAK_TEST_PICTURE_H

#include "png_writer.h"

const int shown_width = 64; // the region of the picture the program shows
const int shown_height = 48;

const Rgb magenta{255, 0, 255};
const Rgb band_colour{30, 160, 90};    // rows 0-5 of the shown region
const Rgb square_colour{200, 180, 40}; // a square in the middle and the last pixel
const Rgb marker_colour{255, 128, 0};  // everything outside the shown region

inline Image make_test_picture()
{
    Image picture(80, 60, marker_colour);
    picture.fill_rect(0, 0, shown_width, shown_height, magenta);
    picture.fill_rect(0, 0, shown_width, 6, band_colour);
    picture.fill_rect(20, 16, 24, 24, square_colour);
    picture.set(shown_width - 1, shown_height - 1, square_colour);
    return picture;
}

#endif
