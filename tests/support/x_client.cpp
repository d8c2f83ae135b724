/*
 * Asks an X server for facts and sends it events, each function over a connection of its own that
 * is closed before it returns. Nothing passes from one call to the next except what the server
 * keeps, such as the focus, the pointer's place and a key held down. The input functions share a
 * connection object that first focuses the window, then queue their fake events, flush them, and
 * let its destructor wait for the server. Where a window may vanish in the middle of a call,
 * Xlib's error handler, which is one for the whole process, is swapped for a harmless one and put
 * back after a sync.
 */
#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

bool display_accepts_clients(const std::string &display)
{
    Display *connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    XCloseDisplay(connection);
    return true;
}

bool request_window_close(const std::string &display, unsigned long window)
{
    Display *connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    // Format 32 makes the server read the data as the longs in data.l, the protocol's atom first
    // and its timestamp second.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window, whatever events
    // that client has selected.
    XSendEvent(connection, window, False, NoEventMask, &event);
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}

namespace {

// The bytes of a window's property, or an empty string.
std::string property(Display *connection, Window window, const char *name)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char *data = nullptr;
    std::string value;
    // The length is counted in 32-bit units, so at most 4 MiB is read. A property that is not set
    // still returns Success, with no items, and so ends as an empty string.
    if (XGetWindowProperty(connection, window, XInternAtom(connection, name, False), 0, 1 << 20,
                           False, AnyPropertyType, &type, &format, &items, &left,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands over format 32 items as longs, whatever a long's size: where it has 8 bytes,
        // two items take 16 bytes, while a title of 16 characters in format 8 has 16 items of one
        // byte.
        value.assign(reinterpret_cast<char *>(data),
                     items * (format == 32 ? sizeof(long) : format / 8));
        XFree(data);
    }
    return value;
}

// Errors about a window that has gone are expected, not fatal.
int ignore_errors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

bool window_manager_running(const std::string &display)
{
    Display *connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    Window root = DefaultRootWindow(connection);
    bool running = !property(connection, root, "_NET_SUPPORTING_WM_CHECK").empty();
    if (running) {
        Window probe = XCreateSimpleWindow(connection, root, 0, 0, 1, 1, 0, 0, 0);
        // Selected before the map request, or the MapNotify could pass unseen.
        XSelectInput(connection, probe, StructureNotifyMask);
        XMapWindow(connection, probe);
        XFlush(connection);
        XEvent event;
        running = false;
        const int tries = 200; // 5 ms apart: one second
        for (int tried = 0; tried < tries && !running; ++tried) {
            // This check does not block, so a window manager that never maps the probe costs a
            // second and gives false.
            running = XCheckTypedWindowEvent(connection, probe, MapNotify, &event) == True;
            if (!running)
                usleep(5000);
        }
        XDestroyWindow(connection, probe);
    }
    XCloseDisplay(connection);
    return running;
}

namespace {

// An X connection with the window focused and the pointer in its middle (no
// window: as they are); closed when it goes, after everything sent has
// reached the server.
class FocusedWindow {
  public:
    FocusedWindow(const std::string &display, unsigned long window)
        : connection(XOpenDisplay(display.c_str()))
    {
        if (connection == nullptr)
            return;
        XErrorHandler previous = XSetErrorHandler(ignore_errors);
        XWindowAttributes attributes;
        // A window that has gone is treated like window 0: focus and pointer stay where they are.
        if (window != 0 && XGetWindowAttributes(connection, window, &attributes) != 0) {
            XSetInputFocus(connection, window, RevertToParent, CurrentTime);
            XWarpPointer(connection, None, window, 0, 0, 0, 0, attributes.width / 2,
                         attributes.height / 2);
        }
        // Errors arrive later than the requests that cause them. Waiting here brings them in while
        // they are still ignored; after the next line they would reach the previous handler, and
        // Xlib's default one ends the process.
        XSync(connection, False);
        XSetErrorHandler(previous);
    }
    ~FocusedWindow()
    {
        if (connection == nullptr)
            return;
        XSync(connection, False);
        XCloseDisplay(connection);
    }
    FocusedWindow(const FocusedWindow &) = delete;
    FocusedWindow &operator=(const FocusedWindow &) = delete;

    // 0 for a key the keyboard does not have.
    KeyCode key_code(const std::string &key)
    {
        KeySym symbol = XStringToKeysym(key.c_str());
        return symbol == NoSymbol ? 0 : XKeysymToKeycode(connection, symbol);
    }

    Display *connection;
};

} // namespace

bool tap_keys(const std::string &display, unsigned long window,
              const std::vector<std::string> &keys, int times)
{
    FocusedWindow focused(display, window);
    if (focused.connection == nullptr)
        return false;
    std::vector<KeyCode> codes;
    for (const std::string &key : keys) {
        codes.push_back(focused.key_code(key));
        // All keys are looked up before the first is pressed, so an unknown one leaves no
        // half-typed sequence.
        if (codes.back() == 0)
            return false;
    }
    for (int time = 0; time < times; ++time)
        for (KeyCode code : codes) {
            // The events only queue up here: two keys with times 2 make eight events, in the order
            // first, second, first, second.
            XTestFakeKeyEvent(focused.connection, code, True, CurrentTime);
            XTestFakeKeyEvent(focused.connection, code, False, CurrentTime);
        }
    XFlush(focused.connection);
    return true;
}

bool hold_key(const std::string &display, unsigned long window, const std::string &key, bool down)
{
    FocusedWindow focused(display, window);
    // The connection is tested first because the lookup needs it; code 0 then stands for either
    // failure.
    KeyCode code = focused.connection != nullptr ? focused.key_code(key) : 0;
    if (code == 0)
        return false;
    XTestFakeKeyEvent(focused.connection, code, down ? True : False, CurrentTime);
    XFlush(focused.connection);
    return true;
}

bool click_window(const std::string &display, unsigned long window)
{
    FocusedWindow focused(display, window);
    if (focused.connection == nullptr)
        return false;
    const unsigned int left_button = 1;
    // The event carries no position: the click lands where the constructor put the pointer.
    XTestFakeButtonEvent(focused.connection, left_button, True, CurrentTime);
    XTestFakeButtonEvent(focused.connection, left_button, False, CurrentTime);
    XFlush(focused.connection);
    return true;
}

WindowFacts window_facts(const std::string &display, unsigned long window)
{
    WindowFacts facts;
    Display *connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return facts;
    XErrorHandler previous = XSetErrorHandler(ignore_errors);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes) != 0) {
        facts.found = true;
        facts.viewable = attributes.map_state == IsViewable;
        facts.width = attributes.width;
        facts.height = attributes.height;
        facts.screen = XScreenNumberOfScreen(attributes.screen);
        Window child = None;
        // The attributes give a position relative to the parent, which may be a window manager's
        // frame. Translating the window's own corner to the root gives the place on the screen: at
        // 4,20 inside a frame at 100,50 it is 104,70.
        XTranslateCoordinates(connection, window, attributes.root, 0, 0, &facts.x, &facts.y,
                              &child);
        facts.title = property(connection, window, "WM_NAME");
        if (facts.title.empty())
            facts.title = property(connection, window, "_NET_WM_NAME");
        XWMHints *hints = XGetWMHints(connection, window);
        // The hints can exist without an icon, so the flag is tested too.
        facts.has_icon = (hints != nullptr && (hints->flags & IconPixmapHint) != 0) ||
                         !property(connection, window, "_NET_WM_ICON").empty();
        if (hints != nullptr)
            XFree(hints);
    }
    XSync(connection, False);
    XSetErrorHandler(previous);
    XCloseDisplay(connection);
    return facts;
}
