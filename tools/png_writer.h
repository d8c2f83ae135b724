// Writes PNG files through libpng, and an RGB picture in memory to draw them
// from. Used by the image generator and by tests that need fixture pictures.
#ifndef ORBITRAK_PNG_WRITER_H
#define ORBITRAK_PNG_WRITER_H

#include <cstdint>
#include <string>
#include <vector>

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

// PNG colour types; the value is the one in IHDR.
enum class PngColour : std::uint8_t {
    grey = 0,    // 1 sample per pixel
    rgb = 2,     // 3 samples per pixel
    palette = 3, // 1 byte per pixel: an index into the palette
    rgba = 6,    // 4 samples per pixel
};

// A picture as a PNG file holds it: rows top to bottom without padding, each
// sample bit_depth bits (16-bit samples high byte first, as in the file).
struct PngPicture {
    int width = 0;
    int height = 0;
    PngColour colour = PngColour::rgb;
    int bit_depth = 8; // 8, or 16 for grey, rgb and rgba
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb> palette;                // PngColour::palette only
    std::vector<std::uint8_t> palette_alpha; // tRNS: alpha of the first palette entries
};

// Writes picture to path. Returns false and sets *error (if given) to one line
// naming the file and the reason.
bool write_png(const std::string &path, const PngPicture &picture, std::string *error = nullptr);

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

    // Writes an 8-bit RGB PNG without transparency.
    bool save(const std::string &path, std::string *error = nullptr) const;
};

#endif
