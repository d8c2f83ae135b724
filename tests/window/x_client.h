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

// True when a window manager runs on the display and manages windows: it has
// announced itself on the root window, as EWMH asks, and it has mapped a
// window of ours. A window manager announces itself before its start-up is
// done, and a map request that comes before that is lost: the client waits
// for its window for ever.
bool window_manager_running(const std::string &display);

// What a window manager or a task bar sees of a window.
struct WindowFacts {
    bool found = false;    // the display opened and the window exists
    std::string title;     // WM_NAME, or _NET_WM_NAME where only that is set
    bool has_icon = false; // an icon pixmap in WM_HINTS, or _NET_WM_ICON
    bool viewable = false;
    int x = 0, y = 0; // on the screen
    int width = 0, height = 0;
};

WindowFacts window_facts(const std::string &display, unsigned long window);

#endif
