// Text from a file, an argument or a library made safe to print as one line:
// a byte below 0x20 or above 0x7e could clear the terminal, split the line or
// end it early, so it is shown as \xNN instead.
#ifndef ORBITRAK_PRINTABLE_H
#define ORBITRAK_PRINTABLE_H

#include <cstddef>
#include <string>

// The first `count` bytes, NULs included, as printable text.
std::string printable(const char *bytes, size_t count);

// A NUL-terminated string as printable text.
std::string printable(const char *text);

#endif
