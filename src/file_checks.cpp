#include "file_checks.h"

#include "constants.h"
#include "printable.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static char fault[200]; // the last reason given

static const char *kind_of_file(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "a socket";
}

// Opens a regular file for reading; -1 with the reason in `fault` otherwise.
// Opened without blocking: a FIFO or a device is told apart before anything
// waits on it.
static int open_regular_file(const char *file)
{
    int descriptor = open(file, O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) {
        snprintf(fault, sizeof fault, "%s", strerror(errno));
        return -1;
    }
    struct stat facts;
    if (fstat(descriptor, &facts) != 0) {
        snprintf(fault, sizeof fault, "%s", strerror(errno));
    } else if (S_ISREG(facts.st_mode)) {
        return descriptor;
    } else {
        snprintf(fault, sizeof fault, "%s, not a regular file", kind_of_file(facts.st_mode));
    }
    close(descriptor);
    return -1;
}

static unsigned long size_of(int descriptor)
{
    struct stat facts;
    return fstat(descriptor, &facts) == 0 ? static_cast<unsigned long>(facts.st_size) : 0;
}

// Reads up to `size` bytes at `offset`; how many were read.
static size_t read_at(int descriptor, unsigned long offset, unsigned char *bytes, size_t size)
{
    ssize_t got = pread(descriptor, bytes, size, static_cast<off_t>(offset));
    return got > 0 ? static_cast<size_t>(got) : 0;
}

static unsigned long big_endian(const unsigned char *bytes, int count)
{
    unsigned long value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// A four-byte tag of a font's table or a PNG's chunk, as it can be printed.
static std::string tag_of(const unsigned char *bytes)
{
    return printable(reinterpret_cast<const char *>(bytes), 4);
}

// Checks the table directory of one font at `start`: FreeType takes a glyph
// that lies past the end of the file as an empty one, so a font cut short
// would open and draw nothing.
static const char *cut_tables_fault(int descriptor, unsigned long start, unsigned long file_size)
{
    unsigned char header[12]; // version, table count, search hints
    if (read_at(descriptor, start, header, sizeof header) != sizeof header) {
        snprintf(fault, sizeof fault, "cut short: %lu bytes, its table directory needs %lu",
                 file_size, start + 12);
        return fault;
    }
    const unsigned long table_count = big_endian(header + 4, 2);
    for (unsigned long table = 0; table < table_count; ++table) {
        unsigned char entry[16]; // tag, checksum, offset, length
        if (read_at(descriptor, start + 12 + 16 * table, entry, sizeof entry) != sizeof entry) {
            snprintf(fault, sizeof fault, "cut short: %lu bytes, its table directory needs %lu",
                     file_size, start + 12 + 16 * table_count);
            return fault;
        }
        const unsigned long offset = big_endian(entry + 8, 4);
        const unsigned long length = big_endian(entry + 12, 4);
        if (offset > file_size || length > file_size - offset) {
            snprintf(fault, sizeof fault, "cut short: %lu bytes, its '%s' table needs %lu",
                     file_size, tag_of(entry).c_str(), offset + length);
            return fault;
        }
    }
    return NULL;
}

// A TrueType or OpenType font lists its tables at its start; a collection
// lists its fonts, each with its own table directory. Fonts of other layouts
// are left to the library, and the glyph check after it.
static const char *cut_font_fault(int descriptor)
{
    const unsigned long file_size = size_of(descriptor);
    unsigned char header[12];
    if (read_at(descriptor, 0, header, sizeof header) != sizeof header) {
        return NULL;
    }
    const unsigned long version = big_endian(header, 4);
    if (version == 0x74746366UL /* ttcf */) {
        const unsigned long font_count = big_endian(header + 8, 4);
        if (font_count > (file_size - sizeof header) / 4) {
            snprintf(fault, sizeof fault,
                     "cut short: %lu bytes, too few for the %lu fonts its collection lists",
                     file_size, font_count);
            return fault;
        }
        for (unsigned long font = 0; font < font_count; ++font) {
            unsigned char offset[4];
            read_at(descriptor, sizeof header + 4 * font, offset, sizeof offset);
            const char *found = cut_tables_fault(descriptor, big_endian(offset, 4), file_size);
            if (found != NULL) {
                return found;
            }
        }
        return NULL;
    }
    if (version == 0x00010000UL || version == 0x00020000UL || version == 0x74727565UL /* true */ ||
        version == 0x4F54544FUL /* OTTO */ || version == 0x74797031UL /* typ1 */) {
        return cut_tables_fault(descriptor, 0, file_size);
    }
    return NULL;
}

// What a picture that is no PNG is, by its first bytes; NULL when unknown.
static const char *picture_kind(const unsigned char *start, size_t count)
{
    struct Signature {
        const char *kind;
        size_t offset;
        const char *bytes;
        size_t count;
    };
    static const Signature signatures[] = {
        {"a GIF", 0, "GIF8", 4},         {"a JPEG", 0, "\xff\xd8\xff", 3},
        {"a BMP", 0, "BM", 2},           {"a TIFF", 0, "II*\0", 4},
        {"a TIFF", 0, "MM\0*", 4},       {"a WebP", 8, "WEBP", 4},
        {"a QOI", 0, "qoif", 4},         {"an XCF", 0, "gimp xcf", 8},
        {"an LBM", 0, "FORM", 4},        {"an XPM", 0, "/* XPM */", 9},
        {"an SVG", 0, "<svg", 4},        {"an XML file", 0, "<?xml", 5},
        {"a JPEG 2000", 4, "jP", 2},     {"an AVIF or HEIF", 4, "ftyp", 4},
        {"a JPEG XL", 0, "\xff\x0a", 2}, {"an ICO", 0, "\0\0\1\0", 4},
        {"a CUR", 0, "\0\0\2\0", 4},     {"a PCX", 0, "\x0a", 1},
    };
    for (size_t i = 0; i < sizeof signatures / sizeof signatures[0]; ++i) {
        const Signature &signature = signatures[i];
        if (signature.offset + signature.count <= count &&
            memcmp(start + signature.offset, signature.bytes, signature.count) == 0) {
            return signature.kind;
        }
    }
    if (count >= 2 && start[0] == 'P' && start[1] >= '1' && start[1] <= '7') {
        return "a PNM";
    }
    return NULL;
}

// The CRC that closes each chunk of a PNG (ISO 3309, as zlib's crc32).
static unsigned long crc_of(unsigned long crc, const unsigned char *bytes, size_t count)
{
    static unsigned long table[256];
    if (table[1] == 0) {
        for (unsigned long n = 0; n < 256; ++n) {
            unsigned long c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            }
            table[n] = c;
        }
    }
    crc ^= 0xFFFFFFFFUL;
    for (size_t i = 0; i < count; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFUL;
}

// Whether the chunk at `offset` holds the CRC of its type and data.
static bool chunk_crc_matches(int descriptor, unsigned long offset, unsigned long length)
{
    static unsigned char bytes[65536]; // static: kept off a small stack
    unsigned long crc = 0;
    unsigned long left = 4 + length; // the type, then the data
    unsigned long at = offset + 4;
    while (left > 0) {
        const size_t part = left < sizeof bytes ? left : sizeof bytes;
        if (read_at(descriptor, at, bytes, part) != part) {
            return false;
        }
        crc = crc_of(crc, bytes, part);
        at += part;
        left -= part;
    }
    unsigned char stored[4];
    return read_at(descriptor, at, stored, 4) == 4 && big_endian(stored, 4) == crc;
}

static bool is_letter(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// Walks the chunks of a PNG from its first to IEND: each whole, of a proper
// type and with its CRC. libpng would stop with its own message at a damaged
// or missing chunk, and warn about a damaged ancillary one at every load.
static const char *png_chunks_fault(int descriptor)
{
    const unsigned long file_size = size_of(descriptor);
    const unsigned long png_signature_size = 8;
    bool image_data = false;
    for (unsigned long offset = png_signature_size;;) {
        unsigned char head[8]; // length, type
        if (read_at(descriptor, offset, head, sizeof head) != sizeof head) {
            snprintf(fault, sizeof fault, "cut short: %lu bytes, it ends before its IEND chunk",
                     file_size);
            return fault;
        }
        const unsigned long length = big_endian(head, 4);
        const unsigned char *type = head + 4;
        if (!is_letter(type[0]) || !is_letter(type[1]) || !is_letter(type[2]) ||
            !is_letter(type[3]) || length > 0x7FFFFFFFUL) {
            snprintf(fault, sizeof fault, "a damaged PNG: no chunk can start with '%s' at byte %lu",
                     tag_of(type).c_str(), offset + 4);
            return fault;
        }
        if (length > file_size - offset || file_size - offset - length < 12) {
            snprintf(fault, sizeof fault, "cut short: %lu bytes, its '%s' chunk needs %lu",
                     file_size, tag_of(type).c_str(), offset + length + 12);
            return fault;
        }
        if (!chunk_crc_matches(descriptor, offset, length)) {
            snprintf(fault, sizeof fault, "a damaged PNG: its '%s' chunk fails its CRC check",
                     tag_of(type).c_str());
            return fault;
        }
        if (memcmp(type, "IDAT", 4) == 0) {
            image_data = true;
        }
        if (memcmp(type, "IEND", 4) == 0) {
            break;
        }
        offset += length + 12;
    }
    if (!image_data) {
        snprintf(fault, sizeof fault, "a damaged PNG: it has no image data");
        return fault;
    }
    return NULL;
}

// Which file passed the walk over its chunks last: a picture read again in
// every frame is walked again only when it has changed.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    time_t modified;
    time_t changed;
};

static bool same_file(const FileIdentity &a, const FileIdentity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified && a.changed == b.changed;
}

static FileIdentity identity_of(int descriptor)
{
    struct stat facts;
    FileIdentity identity = {0, 0, -1, 0, 0};
    if (fstat(descriptor, &facts) == 0) {
        FileIdentity known = {facts.st_dev, facts.st_ino, facts.st_size, facts.st_mtime,
                              facts.st_ctime};
        identity = known;
    }
    return identity;
}

static FileIdentity walked_picture = {0, 0, -1, 0, 0};

// Only a PNG is read, whatever its name, and only one whose size the show can
// use: the image library would read any kind it knows, and a GIF can crash it
// or hold it for good. A PNG gives its size in its first chunk, before any
// pixel; one larger than the limits is refused before it is decoded.
static const char *picture_content_fault(int descriptor)
{
    static const unsigned char png_start[] = {137, 'P', 'N', 'G', '\r', '\n', 26,  '\n',
                                              0,   0,   0,   13,  'I',  'H',  'D', 'R'};
    unsigned char header[24]; // the signature, then IHDR's length, type, width and height
    const size_t got = read_at(descriptor, 0, header, sizeof header);
    if (got < 8 || memcmp(header, png_start, 8) != 0) {
        const char *kind = got == 0 ? "an empty file" : picture_kind(header, got);
        if (kind == NULL) {
            return "not a PNG";
        }
        snprintf(fault, sizeof fault, "%s, not a PNG", kind);
        return fault;
    }
    if (got < sizeof header || memcmp(header, png_start, sizeof png_start) != 0) {
        snprintf(fault, sizeof fault, "a damaged PNG: it does not start with its IHDR chunk");
        return fault;
    }
    const unsigned long width = big_endian(header + 16, 4);
    const unsigned long height = big_endian(header + 20, 4);
    if (width == 0 || height == 0) {
        snprintf(fault, sizeof fault, "it declares %lu x %lu pixels, an empty picture", width,
                 height);
        return fault;
    }
    if (width > largest_surface_width) {
        snprintf(fault, sizeof fault, "it declares %lu x %lu pixels, wider than the %lu allowed",
                 width, height, largest_surface_width);
        return fault;
    }
    if (width > largest_picture_pixels / height) {
        snprintf(fault, sizeof fault, "it declares %lu x %lu pixels, more than the %lu allowed",
                 width, height, largest_picture_pixels);
        return fault;
    }
    const FileIdentity identity = identity_of(descriptor);
    if (same_file(identity, walked_picture)) {
        return NULL;
    }
    const char *found = png_chunks_fault(descriptor);
    if (found == NULL) {
        walked_picture = identity;
    }
    return found;
}

// Why the file cannot be used: it is no regular file that opens, or its
// content has the fault that `content_fault` looks for.
static const char *file_fault(const char *file, const char *(*content_fault)(int descriptor))
{
    int descriptor = open_regular_file(file);
    if (descriptor < 0) {
        return fault;
    }
    const char *found = content_fault(descriptor);
    close(descriptor);
    return found;
}

const char *font_file_fault(const char *file)
{
    return file_fault(file, cut_font_fault);
}

const char *picture_file_fault(const char *file)
{
    return file_fault(file, picture_content_fault);
}

// What the text library needs of a glyph to place it: its box's left and
// right edges from the pen, and how far it moves the pen.
struct GlyphBox {
    int minx, maxx, advance;
};

static int largest(int a, int b)
{
    return a > b ? a : b;
}

static int smallest(int a, int b)
{
    return a < b ? a : b;
}

static int clamped(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// The width SDL_ttf gives the pair of glyphs a and b when b's pen lies `step`
// after a's: from the leftmost to the rightmost of the origin and the two
// glyphs' boxes and advances.
static long pair_width_at(const GlyphBox &a, const GlyphBox &b, int step)
{
    const long right =
        largest(largest(0, largest(a.advance, a.maxx)), step + largest(b.advance, b.maxx));
    const long left = smallest(smallest(0, a.minx), step + b.minx);
    return right - left;
}

// The step from glyph a's pen position to glyph b's in a line: a's advance
// and the pair's kerning. SDL_ttf tells no kerning, so the step is found from
// the width it gives the pair: where b reaches furthest right (or left) the
// width grows (or shrinks) with the step, which gives a step each; where one
// glyph covers the other the width holds for a range of steps. Of the steps
// that give the pair's width, the one nearest a's advance is taken, as a
// kerning is small.
static int pair_step(const GlyphBox &a, const GlyphBox &b, int pair_width)
{
    const int a_right = largest(0, largest(a.advance, a.maxx));
    const int a_left = smallest(0, a.minx);
    const int b_right = largest(b.advance, b.maxx);
    const int guess = a.advance;
    const int covering_low = smallest(a_right - b_right, a_left - b.minx);
    const int covering_high = largest(a_right - b_right, a_left - b.minx);
    const int candidates[] = {pair_width - b_right + a_left, a_right - b.minx - pair_width,
                              clamped(guess, covering_low, covering_high)};
    int best = guess;
    long best_distance = -1;
    for (size_t i = 0; i < sizeof candidates / sizeof candidates[0]; ++i) {
        const int step = candidates[i];
        const long distance =
            step > guess ? static_cast<long>(step) - guess : static_cast<long>(guess) - step;
        if (pair_width_at(a, b, step) == pair_width &&
            (best_distance < 0 || distance < best_distance)) {
            best = step;
            best_distance = distance;
        }
    }
    return best;
}

static const char *glyph_box(TTF_Font *font, unsigned char character, GlyphBox *box)
{
    int miny = 0;
    int maxy = 0;
    if (TTF_GlyphMetrics(font, character, &box->minx, &box->maxx, &miny, &maxy, &box->advance) !=
        0) {
        snprintf(fault, sizeof fault, "its glyph of '%s' does not load (%s)",
                 printable(reinterpret_cast<const char *>(&character), 1).c_str(), TTF_GetError());
        return fault;
    }
    if (character != ' ' && (box->maxx <= box->minx || maxy <= miny)) {
        snprintf(fault, sizeof fault, "it draws nothing for '%c'", character);
        return fault;
    }
    return NULL;
}

// Why the font cannot draw `text`: a glyph that draws nothing, a line too
// wide for a surface, or a glyph the text library would place left of the
// line it renders. SDL_ttf's blended rendering makes room on the left for the
// first glyph only; a later one placed further left is written before the
// line's row, and on its first row before the surface's memory.
static const char *line_fault(TTF_Font *font, const char *text)
{
    int width = 0;
    int height = 0;
    if (TTF_SizeText(font, text, &width, &height) != 0) {
        snprintf(fault, sizeof fault, "it cannot size \"%s\" (%s)", text, TTF_GetError());
        return fault;
    }
    if (width <= 0 || static_cast<unsigned long>(width) > largest_surface_width) {
        snprintf(fault, sizeof fault, "it makes \"%s\" %d pixels wide", text, width);
        return fault;
    }
    GlyphBox previous = {0, 0, 0};
    int pen = 0;
    int line_left = 0;
    for (const char *character = text; *character != '\0'; ++character) {
        GlyphBox box = {0, 0, 0};
        const char *found = glyph_box(font, static_cast<unsigned char>(*character), &box);
        if (found != NULL) {
            return found;
        }
        if (character == text) {
            line_left = smallest(0, box.minx);
        } else {
            const char pair[3] = {character[-1], character[0], '\0'};
            int pair_width = 0;
            int pair_height = 0;
            if (TTF_SizeText(font, pair, &pair_width, &pair_height) != 0) {
                snprintf(fault, sizeof fault, "it cannot size \"%s\" (%s)", pair, TTF_GetError());
                return fault;
            }
            pen += pair_step(previous, box, pair_width);
            if (pen + box.minx < line_left) {
                snprintf(fault, sizeof fault, "it would draw '%c' of \"%s\" outside the line",
                         *character, text);
                return fault;
            }
        }
        previous = box;
    }
    return NULL;
}

const char *font_drawing_fault(TTF_Font *font)
{
    static const char *const texts[] = {title_text, press_text, locating_text,
                                        found_text, mark_text,  result_text};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) {
        const char *found = line_fault(font, texts[i]);
        if (found != NULL) {
            return found;
        }
    }
    return NULL;
}
