// The little the window test asks of the X server directly. Apart from the
// test, as Xlib's macros clash with GoogleTest's names.
#ifndef ORBITRAK_X_CLIENT_H
#define ORBITRAK_X_CLIENT_H

#include <string>

// True when a client can connect to the display.
bool display_accepts_clients(const std::string &display);

// Sends window the close request (WM_DELETE_WINDOW) that a window manager's
// close button sends; false when the display cannot be opened.
bool request_window_close(const std::string &display, unsigned long window);

#endif
