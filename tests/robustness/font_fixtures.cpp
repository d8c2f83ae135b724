/*
 * Makes altered copies of a TrueType font held in memory, leaving the caller's bytes as they were.
 * The public functions find their place through the table directory, then overwrite a few
 * big-endian fields; making a collection also puts a header in front, and cutting drops the second
 * half. Nothing is parsed up front, so the input must be a whole single font. A missing table or
 * character mapping throws std::runtime_error.
 */
#include "font_fixtures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

// Big-endian, as TrueType stores its numbers; at() throws std::out_of_range when a read leaves the
// font.
std::uint32_t get(const FontBytes &font, std::size_t at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | font.at(at + i);
    return value;
}

void put(FontBytes &font, std::size_t at, int bytes, std::uint32_t value)
{
    // Fills from the last byte back, so the lowest byte lands last and bits beyond the field are
    // dropped.
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        font.at(at + i) = static_cast<std::uint8_t>(value);
}

std::size_t table_count(const FontBytes &font)
{
    return get(font, 4, 2);
}

// An entry holds four 4-byte fields: tag, checksum, offset, length. Hence the + 8 and + 12 below.
const std::size_t directory_start = 12, entry_size = 16;

// Where the directory entry of the table with this tag lies.
std::size_t table_entry(const FontBytes &font, const char *tag)
{
    for (std::size_t table = 0; table < table_count(font); ++table) {
        const std::size_t entry = directory_start + entry_size * table;
        if (std::memcmp(&font.at(entry), tag, 4) == 0)
            return entry;
    }
    throw std::runtime_error(std::string("the font has no '") + tag + "' table");
}

std::size_t table_offset(const FontBytes &font, const char *tag)
{
    return get(font, table_entry(font, tag) + 8, 4);
}

// The glyph of a character, from the Windows Unicode map (format 4).
std::uint16_t glyph_index(const FontBytes &font, char character)
{
    const std::size_t cmap = table_offset(font, "cmap");
    const std::uint16_t code = static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < get(font, cmap + 2, 2); ++i) {
        const std::size_t record = cmap + 4 + 8 * i;
        if (get(font, record, 2) != 3 || get(font, record + 2, 2) != 1)
            continue;
        const std::size_t map = cmap + get(font, record + 4, 4);
        if (get(font, map, 2) != 4)
            continue;
        const std::size_t segments = get(font, map + 6, 2) / 2;
        // The extra 2 skips a padding field between the end codes and the start codes.
        const std::size_t ends = map + 14, starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments, range_offsets = deltas + 2 * segments;
        for (std::size_t s = 0; s < segments; ++s) {
            if (code > get(font, ends + 2 * s, 2) || code < get(font, starts + 2 * s, 2))
                continue;
            const std::uint32_t range_offset = get(font, range_offsets + 2 * s, 2);
            std::uint32_t glyph = code;
            // A non-zero range offset counts from its own position in the file, not from the start
            // of the map.
            if (range_offset != 0)
                glyph = get(font,
                            range_offsets + 2 * s + range_offset +
                                2 * (code - get(font, starts + 2 * s, 2)),
                            2);
            // The delta is added modulo 65536, which the cast does: code 114 with delta 65500
            // gives 65614, so glyph 78.
            return static_cast<std::uint16_t>(glyph + get(font, deltas + 2 * s, 2));
        }
    }
    throw std::runtime_error(std::string("the font maps no glyph to '") + character + "'");
}

} // namespace

FontBytes font_in_collection(const FontBytes &font)
{
    const std::uint32_t header_size = 16; // tag, version, font count, the one offset
    const std::uint8_t header[header_size] = {'t', 't', 'c', 'f', 0, 1, 0, 0,
                                              0,   0,   0,   1,   0, 0, 0, 16};
    FontBytes collection(header_size + font.size());
    std::copy(std::begin(header), std::end(header), collection.begin());
    std::copy(font.begin(), font.end(), collection.begin() + header_size);
    // Offsets in a collection count from the start of the file, so each grows by the 16 bytes put
    // in front. The count is read from the original, where the directory still starts at byte 12.
    for (std::size_t table = 0; table < table_count(font); ++table) {
        const std::size_t offset_at = header_size + directory_start + entry_size * table + 8;
        put(collection, offset_at, 4, get(collection, offset_at, 4) + header_size);
    }
    return collection;
}

FontBytes font_with_version(const FontBytes &font, std::uint32_t version)
{
    FontBytes changed = font;
    put(changed, 0, 4, version);
    return changed;
}

FontBytes font_with_table_length(const FontBytes &font, const char *tag, std::uint32_t length)
{
    FontBytes changed = font;
    // Only the declared length changes; the table's bytes stay in place.
    put(changed, table_entry(font, tag) + 12, 4, length);
    return changed;
}

FontBytes font_cut_with_tag(const FontBytes &font, const std::string &tag)
{
    FontBytes cut(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(font.size() / 2));
    for (std::size_t table = 0; table < table_count(font); ++table) {
        const std::size_t entry = directory_start + entry_size * table;
        // Offsets and lengths come from the whole font, in directory order, which need not be the
        // order of the tables in the file.
        if (get(font, entry + 8, 4) + get(font, entry + 12, 4) > cut.size()) {
            std::memcpy(&cut.at(entry), tag.data(), 4);
            return cut;
        }
    }
    throw std::runtime_error("no table of the font ends past its half");
}

FontBytes font_with_glyph_far_left(const FontBytes &font, char character)
{
    FontBytes changed = font;
    const std::size_t hhea = table_offset(font, "hhea");
    put(changed, hhea + 4, 2, 16);     // ascender, in font units
    put(changed, hhea + 6, 2, 0x8001); // descender: -32767
    const std::uint16_t glyph = glyph_index(font, character);
    // Only glyphs below this count have a 4-byte advance and bearing pair in hmtx; later ones
    // store a bearing alone, so 4 * glyph would miss them.
    if (glyph >= get(font, hhea + 34, 2))
        throw std::runtime_error("the glyph has no metrics of its own");
    // The bearing follows the 2-byte advance: for glyph 85 it lies at byte 342 of hmtx.
    put(changed, table_offset(font, "hmtx") + 4 * glyph + 2, 2, 0x8000); // -32768
    return changed;
}
