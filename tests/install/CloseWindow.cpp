// close-window PID: asks the shown top-level windows of process PID to close,
// as a window manager's close button does (WM_DELETE_WINDOW), so that a test
// can end a program it started as its own process the way a user would.
// Waits up to ten seconds for such a window; exit status 0 once asked, 1 if
// none came.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Gives -1 unless the property holds exactly one 32-bit CARDINAL, so a window without a usable
// process number matches no real PID.
long WindowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib hands out 32-bit property items as longs, even where a long has 64 bits, which is why
    // the data is read as unsigned long.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    // Freed whether or not the value was accepted.
    if (data)
        XFree(data);
    return pid;
}

// A window that does not list this protocol is not expected to act on the message, so it must not
// count as asked.
bool TakesDeleteWindow(Display* display, Window window, Atom deleteAtom)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i)
            found = found || protocols[i] == deleteAtom;
        XFree(protocols);
    }
    return found;
}

// Goes through the children of the root window once and returns how many were asked. 0 also covers
// a failed query, and main then tries again.
int AskToClose(Display* display, long pid)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom protocolsAtom = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom deleteAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int asked = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // The order matters: map_state is only filled in once the attributes were read, and the
        // property requests are spared for hidden windows.
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable ||
            WindowPid(display, children[i], pidAtom) != pid || !TakesDeleteWindow(display, children[i], deleteAtom))
            continue;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = protocolsAtom;
        event.xclient.format = 32;
        // A WM_PROTOCOLS message carries the protocol in its first item and a timestamp in its
        // second.
        event.xclient.data.l[0] = static_cast<long>(deleteAtom);
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the event goes to the client that created the window.
        XSendEvent(display, children[i], False, NoEventMask, &event);
        ++asked;
    }
    if (children)
        XFree(children);
    // Sends the buffered requests now, before the caller sleeps or ends.
    XFlush(display);
    return asked;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: close-window PID\n");
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "close-window: no X display\n");
        return 1;
    }
    // A window may vanish while the windows are looked through: the call
    // fails and the window is passed over, instead of Xlib ending us.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    int asked = 0;
    for (int tries = 0; tries < 100 && asked == 0; ++tries) {
        asked = AskToClose(display, pid);
        if (asked == 0)
            usleep(100'000);
    }
    XCloseDisplay(display);
    if (asked == 0)
        std::fprintf(stderr, "close-window: process %ld shows no window\n", pid);
    return asked > 0 ? 0 : 1;
}
