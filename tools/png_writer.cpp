#include "png_writer.h"

#include <zlib.h>

#include <fstream>

namespace {

// Fixed so that output never depends on zlib's default.
const int compression_level = 9;

void put_u32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Appends length, type, data and the CRC over type + data.
void put_chunk(std::vector<std::uint8_t> &out, const char type[4],
               const std::vector<std::uint8_t> &data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + data.size()));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

bool fail(std::string *error, const std::string &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

int png_channels(PngColour colour)
{
    switch (colour) {
    case PngColour::grey:
        return 1;
    case PngColour::rgb:
        return 3;
    case PngColour::rgba:
        return 4;
    }
    return 0;
}

bool encode_png(int width, int height, PngColour colour, const std::vector<std::uint8_t> &pixels,
                std::vector<std::uint8_t> *out, std::string *error)
{
    const int channels = png_channels(colour);
    if (width <= 0 || height <= 0 || channels == 0)
        return fail(error, "bad picture size or colour type");
    const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
    if (pixels.size() != row_bytes * height)
        return fail(error, "pixel data does not match width * height * channels");

    // Each row gets filter type 0 (none): simple, and small enough for icons.
    std::vector<std::uint8_t> raw;
    raw.reserve((row_bytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        auto row = pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(row_bytes));
    }

    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()),
                  compression_level) != Z_OK)
        return fail(error, "zlib compression failed");
    packed.resize(packed_size);

    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.push_back(8); // bits per channel
    header.push_back(static_cast<std::uint8_t>(colour));
    header.push_back(0); // compression: deflate
    header.push_back(0); // filter method: adaptive
    header.push_back(0); // no interlace

    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out->assign(signature, signature + 8);
    put_chunk(*out, "IHDR", header);
    put_chunk(*out, "IDAT", packed);
    put_chunk(*out, "IEND", {});
    return true;
}

bool write_png(const std::string &path, int width, int height, PngColour colour,
               const std::vector<std::uint8_t> &pixels, std::string *error)
{
    std::vector<std::uint8_t> bytes;
    if (!encode_png(width, height, colour, pixels, &bytes, error))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        return fail(error, "cannot write " + path);
    return true;
}

bool write_png_rgb(const std::string &path, int width, int height,
                   const std::vector<std::uint8_t> &rgb, std::string *error)
{
    return write_png(path, width, height, PngColour::rgb, rgb, error);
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
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            set(xx, yy, c);
}

bool Image::save(const std::string &path, std::string *error) const
{
    return write_png_rgb(path, width, height, rgb, error);
}
