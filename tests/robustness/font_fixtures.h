// Surgery on a TrueType font for the robustness tests: the shipped font put
// in another layout, cut short, or with the few bytes changed that make one
// kind of damage.
#ifndef ORBITRAK_FONT_FIXTURES_H
#define ORBITRAK_FONT_FIXTURES_H

#include <cstdint>
#include <string>
#include <vector>

using FontBytes = std::vector<std::uint8_t>;

// The font as a TrueType collection ('ttcf') of that one font.
FontBytes font_in_collection(const FontBytes &font);

// The font with another layout version in its first four bytes.
FontBytes font_with_version(const FontBytes &font, std::uint32_t version);

// The font with the length of one table (by tag) declared as length.
FontBytes font_with_table_length(const FontBytes &font, const char *tag, std::uint32_t length);

// The first half of the font, with the tag of the first table that ends past
// the cut replaced by these four bytes: the tag the program names.
FontBytes font_cut_with_tag(const FontBytes &font, const std::string &tag);

// The font with its ascender lowered to the baseline's height and its
// descender sunk to the lowest the table holds, so that every glyph reaches
// the rendered line's first row in a line hundreds of rows high, and the
// glyph of `character` moved far to the left of its pen (its left side
// bearing the least there is): the text library places it before the start
// of the line it renders.
FontBytes font_with_glyph_far_left(const FontBytes &font, char character);

#endif
