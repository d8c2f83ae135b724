#include "file_checks.h"

#include "constants.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static char fault[160]; // the last reason given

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

// Reads up to `size` bytes at `offset`; how many were read.
static size_t read_at(int descriptor, long offset, unsigned char *bytes, size_t size)
{
    ssize_t got = pread(descriptor, bytes, size, offset);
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

// A TrueType or OpenType font lists its tables at its start; FreeType takes a
// glyph that lies past the end of the file as an empty one, so a font cut
// short opens and draws nothing. Fonts of other layouts are left to the library.
static const char *cut_font_fault(int descriptor)
{
    struct stat facts;
    if (fstat(descriptor, &facts) != 0) {
        return NULL;
    }
    const unsigned long file_size = static_cast<unsigned long>(facts.st_size);
    unsigned char header[12];
    if (read_at(descriptor, 0, header, sizeof header) != sizeof header) {
        return NULL;
    }
    const unsigned long version = big_endian(header, 4);
    if (version != 0x00010000UL && version != 0x74727565UL /* true */ &&
        version != 0x4F54544FUL /* OTTO */) {
        return NULL;
    }
    const unsigned long table_count = big_endian(header + 4, 2);
    for (unsigned long table = 0; table < table_count; ++table) {
        unsigned char entry[16]; // tag, checksum, offset, length
        if (read_at(descriptor, static_cast<long>(12 + 16 * table), entry, sizeof entry) !=
            sizeof entry) {
            snprintf(fault, sizeof fault, "cut short: %lu bytes, its table directory needs %lu",
                     file_size, 12 + 16 * table_count);
            return fault;
        }
        const unsigned long offset = big_endian(entry + 8, 4);
        const unsigned long length = big_endian(entry + 12, 4);
        if (offset > file_size || length > file_size - offset) {
            snprintf(fault, sizeof fault, "cut short: %lu bytes, its '%.4s' table needs %lu",
                     file_size, reinterpret_cast<const char *>(entry), offset + length);
            return fault;
        }
    }
    return NULL;
}

// A PNG gives its size in its first chunk, before any pixel: a picture that
// declares more than the show can use is refused before it is decoded. Other
// kinds of picture are left to the library.
static const char *picture_size_fault(int descriptor)
{
    static const unsigned char png_start[] = {137, 'P', 'N', 'G', '\r', '\n', 26,  '\n',
                                              0,   0,   0,   13,  'I',  'H',  'D', 'R'};
    unsigned char header[24]; // the signature, then IHDR's length, type, width and height
    if (read_at(descriptor, 0, header, sizeof header) != sizeof header ||
        memcmp(header, png_start, sizeof png_start) != 0) {
        return NULL;
    }
    const unsigned long width = big_endian(header + 16, 4);
    const unsigned long height = big_endian(header + 20, 4);
    if (height != 0 && width > largest_picture_pixels / height) {
        snprintf(fault, sizeof fault, "it declares %lu x %lu pixels, more than the %lu allowed",
                 width, height, largest_picture_pixels);
        return fault;
    }
    return NULL;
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
    return file_fault(file, picture_size_fault);
}
