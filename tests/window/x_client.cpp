/*
 * Each call opens its own connection to the named display and closes it before returning, so calls
 * share nothing.
 */
#include "x_client.h"

#include <X11/Xlib.h>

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
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &event);
    // XSendEvent only queues the event, so this waits until the server has processed it. True
    // means the request was sent, not that the window has closed.
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
