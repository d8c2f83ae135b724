// Checks that two PNG files hold the same picture: the same format and the same
// pixels, however each was compressed. When they do, prints that format, e.g.
// "64 x 48, 8-bit RGB, tRNS" (interlacing and colour chunks follow the colour).
// Usage: compare_png <expected.png> <made.png>
// Exit status: 0 the same, 1 they differ, 2 a file cannot be read.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Decoded {
    std::string format;
    std::size_t row_bytes = 0;
    int bits_per_pixel = 0;
    std::vector<png_byte> pixels; // rows as stored, without transformation
    std::vector<png_bytep> rows;  // where each row of pixels starts
};

std::string colour_name(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY:
        return "grey";
    case PNG_COLOR_TYPE_RGB:
        return "RGB";
    case PNG_COLOR_TYPE_PALETTE:
        return "palette";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return "grey+alpha";
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return "RGBA";
    }
    return "colour type " + std::to_string(colour_type);
}

// The chunks besides the pixels that change what a reader shows.
const struct {
    png_uint_32 flag;
    const char *name;
} shown_chunks[] = {
    {PNG_INFO_PLTE, "PLTE"}, {PNG_INFO_tRNS, "tRNS"}, {PNG_INFO_gAMA, "gAMA"},
    {PNG_INFO_cHRM, "cHRM"}, {PNG_INFO_sRGB, "sRGB"}, {PNG_INFO_iCCP, "iCCP"},
    {PNG_INFO_sBIT, "sBIT"}, {PNG_INFO_bKGD, "bKGD"},
};

// libpng reports an error by calling this, which must not return: it keeps
// the message and jumps back to the setjmp in read_with_libpng.
void keep_error_and_jump(png_structp png, png_const_charp message)
{
    static_cast<std::string *>(png_get_error_ptr(png))->assign(message);
    png_longjmp(png, 1);
}

// The libpng calls of decode. Returns false after an error. It holds no
// object with a destructor, which the jump back from an error would skip.
bool read_with_libpng(png_structp png, png_infop info, std::FILE *file, Decoded &decoded)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    decoded.row_bytes = png_get_rowbytes(png, info);
    decoded.bits_per_pixel = png_get_channels(png, info) * png_get_bit_depth(png, info);
    decoded.pixels.resize(decoded.row_bytes * height);
    for (png_uint_32 y = 0; y < height; ++y)
        decoded.rows.push_back(decoded.pixels.data() + decoded.row_bytes * y);
    png_read_image(png, decoded.rows.data());
    png_read_end(png, info);

    decoded.format = std::to_string(png_get_image_width(png, info)) + " x " +
                     std::to_string(height) + ", " + std::to_string(png_get_bit_depth(png, info)) +
                     "-bit " + colour_name(png_get_color_type(png, info));
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        decoded.format += ", interlaced";
    for (const auto &chunk : shown_chunks)
        if (png_get_valid(png, info, chunk.flag))
            decoded.format += std::string(", ") + chunk.name;
    return true;
}

// Reads path; false with one line on stderr naming it and libpng's reason.
bool decode(const char *path, Decoded &decoded)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::perror(path);
        return false;
    }
    std::string reason = "libpng could not start";
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &reason, keep_error_and_jump, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool read = info && read_with_libpng(png, info, file, decoded);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!read)
        std::fprintf(stderr, "%s: not a readable PNG file: %s\n", path, reason.c_str());
    return read;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <expected.png> <made.png>\n", argv[0]);
        return 2;
    }
    Decoded expected, made;
    if (!decode(argv[1], expected) || !decode(argv[2], made))
        return 2;
    if (made.format != expected.format) {
        std::fprintf(stderr, "%s is [%s] where %s is [%s]\n", argv[2], made.format.c_str(), argv[1],
                     expected.format.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        if (made.pixels[i] != expected.pixels[i]) {
            const std::size_t x = i % expected.row_bytes * 8 / expected.bits_per_pixel;
            const std::size_t y = i / expected.row_bytes;
            std::fprintf(stderr, "%s and %s differ first at pixel (%zu, %zu)\n", argv[2], argv[1],
                         x, y);
            return 1;
        }
    }
    std::printf("%s\n", expected.format.c_str());
    return 0;
}
