/*
 * Checks that a picture's bytes match its size, has libpng write them to a file, and offers an
 * in-memory RGB canvas that is saved the same way. write_png prepares the row pointers and
 * palette, opens the file and owns the libpng structs, while write_with_libpng makes the calls
 * that may jump out on an error. The message of such an error waits in a string held by write_png,
 * which passes it on once everything is released.
 */
#include "png_writer.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Returning false lets a caller report and leave in one statement; with a null error the message
// is dropped.
bool fail(std::string *error, const std::string &message)
{
    if (error)
        *error = message;
    return false;
}

int samples_per_pixel(PngColour colour)
{
    switch (colour) {
    case PngColour::grey:
    case PngColour::palette:
        return 1;
    case PngColour::rgb:
        return 3;
    case PngColour::rgba:
        return 4;
    }
    return 0;
}

// libpng reports an error by calling this, which must not return: it keeps
// the message and jumps back to the setjmp in write_with_libpng.
void keep_error_and_jump(png_structp png, png_const_charp message)
{
    static_cast<std::string *>(png_get_error_ptr(png))->assign(message);
    png_longjmp(png, 1);
}

// The libpng calls of write_png. Returns false after an error. It holds no
// object with a destructor, which the jump back from an error would skip.
bool write_with_libpng(png_structp png, png_infop info, std::FILE *file, const PngPicture &picture,
                       const std::vector<png_bytep> &rows, const std::vector<png_color> &palette)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), picture.bit_depth,
                 static_cast<int>(picture.colour), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Palette entries past the end of this list stay opaque.
    if (!picture.palette_alpha.empty())
        png_set_tRNS(png, info, picture.palette_alpha.data(),
                     static_cast<int>(picture.palette_alpha.size()), nullptr);
    // Pixel art packs smallest unfiltered at zlib's best level: 476 bytes for
    // the satellite, where libpng's adaptive filters and level 6 make 734.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    // The filter and compression level have to be set before the first row is compressed.
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool write_png(const std::string &path, const PngPicture &picture, std::string *error)
{
    // Negative sizes count as 0 instead of turning into huge unsigned numbers. A row of 64 pixels
    // in 8-bit RGB takes 64 * 3 * 8 / 8 = 192 bytes, so 48 rows must bring exactly 9216.
    const std::size_t row_bytes = static_cast<std::size_t>(std::max(picture.width, 0)) *
                                  samples_per_pixel(picture.colour) * picture.bit_depth / 8;
    if (picture.pixels.size() != row_bytes * static_cast<std::size_t>(std::max(picture.height, 0)))
        return fail(error, "cannot write " + path + ": the pixels do not fill " +
                               std::to_string(picture.width) + " x " +
                               std::to_string(picture.height));

    // Both vectors are built here because write_with_libpng must not hold anything with a
    // destructor. The row pointers lead into picture.pixels, which must stay unchanged until the
    // write ends.
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        // libpng copies each row before filtering it; it never writes to it.
        rows.push_back(const_cast<png_bytep>(picture.pixels.data()) + row_bytes * y);
    std::vector<png_color> palette;
    for (Rgb c : picture.palette)
        palette.push_back(png_color{c.r, c.g, c.b});

    // Opening empties an existing file, so the size check comes first.
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return fail(error, "cannot write " + path + ": " + std::strerror(errno));
    // This text stays when a create call returns null without reporting an error of its own.
    std::string reason = "libpng could not start";
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, keep_error_and_jump, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && write_with_libpng(png, info, file, picture, rows, palette);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only here, so a full disk can first show as a failed
    // close. Closing before either result is checked releases the file on both paths.
    const bool closed = std::fclose(file) == 0;
    if (!written)
        return fail(error, "cannot write " + path + ": " + reason);
    if (!closed)
        return fail(error, "cannot write " + path + ": " + std::strerror(errno));
    return true;
}

Image::Image(int w, int h, Rgb fill) : width(w), height(h)
{
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

bool Image::contains(int x, int y) const
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

void Image::set(int x, int y, Rgb c)
{
    if (!contains(x, y))
        return;
    // Rows follow each other without padding, 3 bytes per pixel: (2, 1) in a picture 64 wide
    // starts at (64 + 2) * 3 = 198.
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
}

void Image::set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    set(x, y, Rgb{r, g, b});
}

Rgb Image::get(int x, int y) const
{
    if (!contains(x, y))
        return {0, 0, 0};
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::fill_rect(int x, int y, int w, int h, Rgb c)
{
    // Clipping happens pixel by pixel in set, so a rectangle partly outside still draws its inner
    // part; a zero or negative w or h draws nothing.
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            set(xx, yy, c);
}

bool Image::save(const std::string &path, std::string *error) const
{
    // The default colour and depth, 8-bit RGB, already match the layout of rgb.
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels = rgb;
    return write_png(path, picture, error);
}
