// An Xvfb server for a test: on a display number it picks itself, started
// with -noreset, stopped when the object goes.
#ifndef ORBITRAK_VIRTUAL_DISPLAY_H
#define ORBITRAK_VIRTUAL_DISPLAY_H

#include <filesystem>
#include <string>
#include <sys/types.h>

class VirtualDisplay {
  public:
    // size: the screen's, as "WIDTHxHEIGHT" (24 bits a pixel) or
    // "WIDTHxHEIGHTxDEPTH"; screens 0, 1, ... of the display one after the
    // other, joined by commas ("640x480,1280x1024"). The server's messages go
    // to log.
    VirtualDisplay(const std::filesystem::path &log, const std::string &size);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    std::string name; // empty when the server did not start
  private:
    pid_t server = -1;
};

#endif
