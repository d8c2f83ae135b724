/*
 * Builds the result one byte at a time in the counted overload, to which the NUL-terminated one
 * hands its text with strlen's length.
 */
#include "printable.h"

#include <cstdio>
#include <cstring>

std::string printable(const char *bytes, size_t count)
{
    std::string shown;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte <= 0x7e) {
            shown += static_cast<char>(byte);
        } else {
            // Backslash, x, two digits and the NUL: byte 0x0a becomes \x0a.
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        }
    }
    return shown;
}

std::string printable(const char *text)
{
    return printable(text, strlen(text));
}
