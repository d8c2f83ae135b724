/*
 * Makes PNG files for the tests and takes existing ones apart. One path draws a picture, turns
 * each pixel into samples and leaves the encoding to write_png; another assembles signature,
 * header, deflated rows and end chunk directly in a byte vector. The other PNG functions walk the
 * chunks of a file already in memory to renew checksums, inflate the image data or replace it. A
 * walk stops quietly at the first chunk that doesn't fit, while failures to write a file or to
 * compress throw std::runtime_error.
 */
#include "png_fixtures.h"

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const Rgb magenta{255, 0, 255};
const std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::size_t chunk_overhead = 12; // length, type and CRC

// PNG stores its numbers with the highest byte first, so 258 goes out as 0, 0, 1, 2 whatever the
// byte order of the machine.
void put_u32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The caller must have checked that four bytes are there at `at`. Each byte is widened before its
// shift, because a plain byte becomes a signed int, which a high byte shifted by 24 would
// overflow.
std::uint32_t get_u32(const std::vector<std::uint8_t> &in, std::size_t at)
{
    return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) |
           (std::uint32_t{in[at + 2]} << 8) | std::uint32_t{in[at + 3]};
}

// PNG's checksum covers the chunk's type and data but not its length field, so the pointer must be
// at the type.
std::uint32_t chunk_crc(const std::uint8_t *type_and_data, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(crc32(crc, type_and_data, static_cast<uInt>(size)));
}

void put_chunk(std::vector<std::uint8_t> &out, const char *type,
               const std::vector<std::uint8_t> &data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // Kept as an offset, not a pointer, since the inserts below may move the vector's storage.
    std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, chunk_crc(out.data() + type_at, 4 + data.size()));
}

// Later shapes paint over earlier ones: the body, 16 wide from x 24, covers the middle of the 48
// wide panels, leaving a panel of 16 pixels on each side.
Image make_satellite_like(int width, int height)
{
    Image picture(width, height, magenta);
    picture.fill_rect(8, 18, 48, 12, Rgb{40, 60, 170});    // solar panels
    picture.fill_rect(24, 10, 16, 28, Rgb{200, 200, 210}); // body
    picture.fill_rect(30, 4, 4, 6, Rgb{230, 40, 40});      // antenna
    return picture;
}

// The index of c in the palette, added at its end if it is new.
std::uint8_t palette_entry(std::vector<Rgb> &palette, Rgb c)
{
    auto found = std::find(palette.begin(), palette.end(), c);
    if (found == palette.end()) {
        // An index must fit one byte. The limit is tested only for a new colour, so a full palette
        // still serves the colours it has.
        if (palette.size() == 256)
            throw std::runtime_error("more than 256 colours for a palette PNG");
        // The insert may move the palette's storage, so `found` is taken anew before the index is
        // computed from it.
        found = palette.insert(palette.end(), c);
    }
    return static_cast<std::uint8_t>(found - palette.begin());
}

} // namespace

void write_satellite_like_png(const fs::path &path, int width, int height, PngColour colour,
                              int bit_depth)
{
    const Image picture = make_satellite_like(width, height);
    PngPicture png{width, height, colour, bit_depth, {}, {}, {}};
    if (colour == PngColour::palette) {
        png.palette = {magenta}; // entry 0: the only transparent one
        png.palette_alpha = {0}; // tRNS lists the first entries; the rest stay opaque
    }
    // A 16-bit sample is the 8-bit value v widened to v * 257.
    auto put = [&](std::initializer_list<std::uint8_t> samples) {
        // Writing the byte twice is the same as multiplying by 257: 200 is 0xC8, and 0xC8C8 is
        // 51400.
        for (std::uint8_t v : samples)
            png.pixels.insert(png.pixels.end(), bit_depth == 16 ? 2 : 1, v);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = picture.get(x, y);
            switch (colour) {
            case PngColour::grey:
                // The weights add up to 10, so the result stays within 0 to 255 and the cast loses
                // nothing. Magenta becomes (765 + 0 + 255) / 10 = 102.
                put({static_cast<std::uint8_t>((c.r * 3 + c.g * 6 + c.b) / 10)});
                break;
            case PngColour::rgb:
                put({c.r, c.g, c.b});
                break;
            case PngColour::rgba:
                put({c.r, c.g, c.b, c == magenta ? std::uint8_t{0} : std::uint8_t{255}});
                break;
            case PngColour::palette:
                // The palette grows in the order in which the colours are met, row by row: in a
                // picture that holds all the shapes, the antenna becomes entry 1, the body 2 and
                // the panels 3. It is complete only after the loops, so write_png must come after
                // them.
                put({palette_entry(png.palette, c)});
                break;
            }
        }
    }
    std::string error;
    if (!write_png(path.string(), png, &error))
        throw std::runtime_error(error);
}

std::vector<std::uint8_t> black_one_bit_png(int width, int height)
{
    std::vector<std::uint8_t> png(std::begin(png_signature), std::end(png_signature));
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {1, 0, 0, 0, 0}); // bit depth 1, grey, no interlace
    put_chunk(png, "IHDR", header);

    // The pixels are packed eight to a byte and rounded up: a width of 10 takes 2 bytes, 3 with
    // the filter byte. This one row is fed to zlib again for each line, so the whole picture is
    // never held in memory.
    const std::vector<std::uint8_t> row(1 + (static_cast<std::size_t>(width) + 7) / 8,
                                        0); // filter 0, then black pixels
    std::vector<std::uint8_t> deflated;
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not start deflating");
    std::uint8_t buffer[4096];
    int result = Z_OK;
    for (int y = 0; y < height && result != Z_STREAM_END; ++y) {
        stream.next_in = const_cast<Bytef *>(row.data());
        stream.avail_in = static_cast<uInt>(row.size());
        // A full output buffer means that zlib may hold more, so the same row goes round again
        // until some room is left over.
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            // Only the last row asks zlib to finish the stream. With a height of 0 no row does,
            // result stays Z_OK and the function throws below.
            result = deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            deflated.insert(deflated.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0 && result != Z_STREAM_END);
    }
    // Frees zlib's state before the check below can throw.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib could not deflate the rows");
    put_chunk(png, "IDAT", deflated);
    put_chunk(png, "IEND", {});
    return png;
}

void repair_png_chunk_crcs(std::vector<std::uint8_t> &png)
{
    std::size_t at = sizeof png_signature;
    while (at + chunk_overhead <= png.size()) {
        std::size_t length = get_u32(png, at);
        // Written as a subtraction, which the loop condition keeps from going below zero; adding a
        // huge length to `at` could wrap round where size_t has 32 bits.
        if (length > png.size() - at - chunk_overhead)
            return;
        std::uint32_t crc = chunk_crc(png.data() + at + 4, 4 + length);
        // For a first chunk at 8 with 13 bytes of data, the CRC lies at 8 + 8 + 13 = 29 and the
        // next chunk starts at 33.
        std::size_t crc_at = at + 8 + length;
        for (int i = 0; i < 4; ++i)
            png[crc_at + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at = crc_at + 4;
    }
}

namespace {

// Calls visit(type, data offset, data length) for each whole chunk.
template <typename Visit> void for_each_chunk(const std::vector<std::uint8_t> &png, Visit visit)
{
    std::size_t at = sizeof png_signature;
    while (at + chunk_overhead <= png.size()) {
        std::size_t length = get_u32(png, at);
        if (length > png.size() - at - chunk_overhead)
            return;
        // `at` is the start of the chunk, its length field: visitors add 8 to reach the data, and
        // chunk_overhead + length spans the whole chunk.
        visit(std::string(png.begin() + at + 4, png.begin() + at + 8), at, length);
        at += chunk_overhead + length;
    }
}

} // namespace

std::vector<std::uint8_t> png_image_data(const std::vector<std::uint8_t> &png)
{
    std::vector<std::uint8_t> packed;
    // One zlib stream may be split anywhere over several IDAT chunks, so they are joined before
    // inflating.
    for_each_chunk(png, [&](const std::string &type, std::size_t at, std::size_t length) {
        if (type == "IDAT")
            packed.insert(packed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    });
    std::vector<std::uint8_t> data;
    z_stream stream{};
    if (packed.empty() || inflateInit(&stream) != Z_OK)
        return data;
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    std::uint8_t buffer[4096];
    int result = Z_OK;
    // Each round offers an empty buffer. A stream that is cut short ends the loop too, as inflate
    // then reports an error for lack of progress.
    while (result == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        data.insert(data.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    // Rows from a damaged or incomplete stream are dropped, so a caller gets all the data or none.
    if (result != Z_STREAM_END)
        data.clear();
    return data;
}

std::vector<std::uint8_t> with_png_image_data(const std::vector<std::uint8_t> &png,
                                              const std::vector<std::uint8_t> &data)
{
    // compressBound gives the worst case; compress2 then sets packed_size to the bytes really
    // used, and the resize cuts off the rest.
    uLongf packed_size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the image data");
    packed.resize(packed_size);

    std::vector<std::uint8_t> out(std::begin(png_signature), std::end(png_signature));
    bool data_written = false;
    for_each_chunk(png, [&](const std::string &type, std::size_t at, std::size_t length) {
        // The new chunk takes the place of the first IDAT and later ones are left out. A PNG
        // without an IDAT gets none.
        if (type == "IDAT") {
            if (!data_written)
                put_chunk(out, "IDAT", packed);
            data_written = true;
            return;
        }
        // Copied with its old CRC, right or wrong. Bytes after the last whole chunk are not
        // carried over.
        out.insert(out.end(), png.begin() + at, png.begin() + at + chunk_overhead + length);
    });
    return out;
}

std::vector<std::uint8_t> read_bytes(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing first pushes out buffered bytes, so that a write failing only then, as on a full
    // disk, is seen by the check.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}
