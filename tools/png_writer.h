// A tiny PNG writer: 8-bit greyscale, RGB or RGBA, no ancillary chunks, so the
// same pixels always give the same bytes. Used by the image generator and by
// tests that need fixture pictures.
#ifndef ORBITRAK_PNG_WRITER_H
#define ORBITRAK_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

// PNG colour types this writer supports; the value is the one in IHDR.
enum class PngColour : std::uint8_t {
    grey = 0, // 1 byte per pixel
    rgb = 2,  // 3 bytes per pixel
    rgba = 6, // 4 bytes per pixel
};

// Bytes per pixel for a colour type.
int png_channels(PngColour colour);

// Encodes pixels (rows top to bottom, no padding) as a complete PNG file.
// Returns false and sets *error (if given) when the sizes do not match or
// compression fails.
bool encode_png(int width, int height, PngColour colour, const std::vector<std::uint8_t> &pixels,
                std::vector<std::uint8_t> *out, std::string *error = nullptr);

// Encodes and writes to path. Returns false and sets *error on failure.
bool write_png(const std::string &path, int width, int height, PngColour colour,
               const std::vector<std::uint8_t> &pixels, std::string *error = nullptr);

// Shorthand for write_png(..., PngColour::rgb, ...).
bool write_png_rgb(const std::string &path, int width, int height,
                   const std::vector<std::uint8_t> &rgb, std::string *error = nullptr);

struct Rgb {
    std::uint8_t r, g, b;
};

inline bool operator==(Rgb a, Rgb b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(Rgb a, Rgb b)
{
    return !(a == b);
}

// An RGB picture in memory. Drawing outside it is silently clipped.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3 bytes

    Image() = default;
    Image(int w, int h, Rgb fill = {0, 0, 0});

    bool contains(int x, int y) const;
    void set(int x, int y, Rgb c);
    void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    Rgb get(int x, int y) const; // {0,0,0} outside the picture
    void fill_rect(int x, int y, int w, int h, Rgb c);

    bool save(const std::string &path, std::string *error = nullptr) const;
};

#endif
