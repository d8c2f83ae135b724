/*
 * Builds PNG files chunk by chunk with zlib and takes existing ones apart again. The writers turn
 * an Image into filtered rows and hand them to one assembler, which deflates them and frames each
 * chunk with its length and CRC. The damage helpers work on a finished byte vector instead,
 * stepping from chunk to chunk by the length fields; image data can be taken out inflated, altered
 * by the caller and packed into a copy. These walks start right after the eight signature bytes,
 * which they do not compare, and stop at the first length that does not fit.
 */
#include "png_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// Matched by exact value wherever transparency is decided, so a colour one step away stays opaque.
const Rgb magenta{255, 0, 255};
const std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const std::size_t chunk_overhead = 12; // length, type and CRC

// IHDR colour types and the one filter type used here.
const std::uint8_t colour_type_rgb = 2;
const std::uint8_t colour_type_palette = 3;
const std::uint8_t filter_none = 0;

// Appends the most significant byte first, the order PNG uses: 258 becomes 0, 0, 1, 2.
void put_u32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Does no bounds check: callers make sure four bytes remain at the offset. Each byte is widened
// before its shift, because a promoted int would shift 0x80 into its sign bit.
std::uint32_t get_u32(const std::vector<std::uint8_t> &in, std::size_t at)
{
    return (std::uint32_t{in[at]} << 24) | (std::uint32_t{in[at + 1]} << 16) |
           (std::uint32_t{in[at + 2]} << 8) | std::uint32_t{in[at + 3]};
}

// The CRC covers the type and the data but not the length field, so callers pass a pointer to the
// type and a size that includes its four bytes.
std::uint32_t chunk_crc(const std::uint8_t *type_and_data, std::size_t size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(crc32(crc, type_and_data, static_cast<uInt>(size)));
}

void put_chunk(std::vector<std::uint8_t> &out, const char *type,
               const std::vector<std::uint8_t> &data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // Kept as an offset, not a pointer, because the inserts below may reallocate the vector.
    std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, chunk_crc(out.data() + type_at, 4 + data.size()));
}

struct PngChunk {
    const char *type;
    std::vector<std::uint8_t> data;
};

// A complete PNG from its header fields, the filtered rows (each starting with
// its filter byte) and any chunks that go between IHDR and IDAT.
std::vector<std::uint8_t> assemble_png(const Image &picture, std::uint8_t bit_depth,
                                       std::uint8_t colour_type,
                                       const std::vector<std::uint8_t> &filtered_rows,
                                       const std::vector<PngChunk> &before_data)
{
    std::vector<std::uint8_t> header;
    put_u32(header, static_cast<std::uint32_t>(picture.width));
    put_u32(header, static_cast<std::uint32_t>(picture.height));
    header.push_back(bit_depth);
    header.push_back(colour_type);
    header.push_back(0); // deflate
    header.push_back(0); // adaptive filtering
    header.push_back(0); // not interlaced

    // compressBound gives the worst case; compress2 then replaces it with the real size. Without
    // the resize below, IDAT would end in leftover zero bytes.
    uLongf packed_size = compressBound(static_cast<uLong>(filtered_rows.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, filtered_rows.data(),
                  static_cast<uLong>(filtered_rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the picture");
    packed.resize(packed_size);

    std::vector<std::uint8_t> png(std::begin(png_signature), std::end(png_signature));
    put_chunk(png, "IHDR", header);
    // Extra chunks keep the caller's order, which matters for a palette: PLTE has to precede both
    // tRNS and IDAT.
    for (const PngChunk &chunk : before_data)
        put_chunk(png, chunk.type, chunk.data);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

} // namespace

Image make_satellite_like(int width, int height)
{
    Image picture(width, height, magenta);
    picture.fill_rect(8, 18, 48, 12, Rgb{40, 60, 170});    // solar panels
    picture.fill_rect(24, 10, 16, 28, Rgb{200, 200, 210}); // body
    picture.fill_rect(30, 4, 4, 6, Rgb{230, 40, 40});      // antenna
    return picture;
}

// Gives bare pixels with no filter bytes. The grey weights add up to 10, so white stays 255 while
// magenta becomes (765 + 0 + 255) / 10 = 102. Only the RGBA form carries transparency.
std::vector<std::uint8_t> satellite_like_pixels(const Image &picture, PngColour colour)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            Rgb c = picture.get(x, y);
            switch (colour) {
            case PngColour::grey:
                pixels.push_back(static_cast<std::uint8_t>((c.r * 3 + c.g * 6 + c.b) / 10));
                break;
            case PngColour::rgb:
                pixels.insert(pixels.end(), {c.r, c.g, c.b});
                break;
            case PngColour::rgba:
                pixels.insert(pixels.end(),
                              {c.r, c.g, c.b, c == magenta ? std::uint8_t{0} : std::uint8_t{255}});
                break;
            }
        }
    }
    return pixels;
}

void write_png_rgb16(const fs::path &path, const Image &picture)
{
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(filter_none);
        for (int x = 0; x < picture.width; ++x) {
            Rgb c = picture.get(x, y);
            // Each 8-bit value v widens to the 16-bit v * 257 (big-endian).
            for (std::uint8_t v : {c.r, c.g, c.b})
                rows.insert(rows.end(), {v, v});
        }
    }
    write_bytes(path, assemble_png(picture, 16, colour_type_rgb, rows, {}));
}

void write_png_palette_with_transparency(const fs::path &path, const Image &picture)
{
    std::vector<Rgb> palette{magenta}; // entry 0: the only transparent one
    // Maps a packed 0xRRGGBB colour to its position in the palette, so the two must grow together.
    // Magenta is entered in both beforehand and keeps index 0 even if the picture never uses it.
    std::map<std::uint32_t, std::uint8_t> index_of{{0xff00ffu, 0}};
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < picture.height; ++y) {
        rows.push_back(filter_none);
        for (int x = 0; x < picture.width; ++x) {
            Rgb c = picture.get(x, y);
            std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
            auto found = index_of.find(key);
            if (found == index_of.end()) {
                // An index is one byte, so 255 is the last usable one. A further colour throws
                // before the file is opened.
                if (palette.size() == 256)
                    throw std::runtime_error("more than 256 colours for a palette PNG");
                // The size is read before the push_back, so it is the index the new entry is about
                // to get.
                found = index_of.emplace(key, static_cast<std::uint8_t>(palette.size())).first;
                palette.push_back(c);
            }
            rows.push_back(found->second);
        }
    }
    std::vector<std::uint8_t> plte;
    for (Rgb c : palette)
        plte.insert(plte.end(), {c.r, c.g, c.b});
    // tRNS lists alpha for the first entries; the rest stay opaque.
    std::vector<std::uint8_t> trns{0};
    write_bytes(path, assemble_png(picture, 8, colour_type_palette, rows,
                                   {{"PLTE", plte}, {"tRNS", trns}}));
}

// Works in place and never changes the size. A vector too short for the signature and one chunk is
// left as it was.
void repair_png_chunk_crcs(std::vector<std::uint8_t> &png)
{
    std::size_t at = sizeof png_signature;
    while (at + chunk_overhead <= png.size()) {
        std::size_t length = get_u32(png, at);
        // Subtracting from the size cannot wrap, since the loop condition has just shown that 12
        // bytes remain; adding a huge length to the offset could.
        if (length > png.size() - at - chunk_overhead)
            return;
        std::uint32_t crc = chunk_crc(png.data() + at + 4, 4 + length);
        // For an IHDR at offset 8 with 13 data bytes the CRC lies at 8 + 8 + 13 = 29, and the next
        // chunk starts at 33.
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
        // The offset passed on is that of the chunk's length field, so visitors find the data 8
        // bytes further on.
        visit(std::string(png.begin() + at + 4, png.begin() + at + 8), at, length);
        at += chunk_overhead + length;
    }
}

} // namespace

std::vector<std::uint8_t> png_image_data(const std::vector<std::uint8_t> &png)
{
    // One deflate stream may be split over several IDAT chunks, so they are joined before
    // inflating.
    std::vector<std::uint8_t> packed;
    for_each_chunk(png, [&](const std::string &type, std::size_t at, std::size_t length) {
        if (type == "IDAT")
            packed.insert(packed.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    });
    std::vector<std::uint8_t> data;
    // The zeroed struct selects zlib's default allocators, which inflateInit reads.
    z_stream stream{};
    if (packed.empty() || inflateInit(&stream) != Z_OK)
        return data;
    stream.next_in = packed.data();
    stream.avail_in = static_cast<uInt>(packed.size());
    std::uint8_t buffer[4096];
    int result = Z_OK;
    // Truncated input also ends the loop: once inflate can make no progress it returns
    // Z_BUF_ERROR.
    while (result == Z_OK) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        data.insert(data.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    // Output from a broken or unfinished stream is dropped, so the caller gets the whole data or
    // nothing.
    if (result != Z_STREAM_END)
        data.clear();
    return data;
}

// The new IDAT takes the place of the first old one and later ones are left out; a PNG without
// IDAT gains none. Other whole chunks are copied with their CRCs as they stand, and bytes after
// the last whole chunk are not carried over.
std::vector<std::uint8_t> with_png_image_data(const std::vector<std::uint8_t> &png,
                                              const std::vector<std::uint8_t> &data)
{
    uLongf packed_size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not compress the image data");
    packed.resize(packed_size);

    std::vector<std::uint8_t> out(std::begin(png_signature), std::end(png_signature));
    bool data_written = false;
    for_each_chunk(png, [&](const std::string &type, std::size_t at, std::size_t length) {
        if (type == "IDAT") {
            if (!data_written)
                put_chunk(out, "IDAT", packed);
            data_written = true;
            return;
        }
        out.insert(out.end(), png.begin() + at, png.begin() + at + chunk_overhead + length);
    });
    return out;
}

std::vector<std::uint8_t> read_bytes(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path.string());
    // Stream buffer iterators take every byte, whereas istream_iterator would skip whitespace
    // values.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches an error that shows only then,
    // such as a full disk.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}
