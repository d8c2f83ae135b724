// The little a test asks of the X server directly. Apart from the tests, as
// Xlib's macros clash with GoogleTest's names.
#ifndef ORBITRAK_X_CLIENT_H
#define ORBITRAK_X_CLIENT_H

#include <string>
#include <vector>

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

// Input as a keyboard or a mouse makes it, sent through XTest. The window
// gets the keyboard's focus and the pointer first (window 0: wherever they
// are). False when the display or a key (an X keysym name such as "Return",
// "k", "slash") is unknown.
//
// Each key tapped in turn, `times` over: a press and a release with no time
// held, all of them sent in one flush, so that the program gets them all
// between two of its polls.
bool tap_keys(const std::string &display, unsigned long window,
              const std::vector<std::string> &keys, int times = 1);

// A key held down, or let go.
bool hold_key(const std::string &display, unsigned long window, const std::string &key, bool down);

// The left mouse button clicked in the middle of the window, in one flush.
bool click_window(const std::string &display, unsigned long window);

// What a window manager or a task bar sees of a window.
struct WindowFacts {
    bool found = false;    // the display opened and the window exists
    std::string title;     // WM_NAME, or _NET_WM_NAME where only that is set
    bool has_icon = false; // an icon pixmap in WM_HINTS, or _NET_WM_ICON
    bool viewable = false;
    int x = 0, y = 0; // on the screen
    int width = 0, height = 0;
    int screen = -1; // the X screen of the display it lies on
};

WindowFacts window_facts(const std::string &display, unsigned long window);

#endif
