// Drops one URI on an X window the way a file manager does (the XDND
// protocol, version 5), so the end-to-end tests can drop a folder on the
// program's window without a file manager or a pointer drag.
//
//   xdnd_drop WINDOW X Y URI
//
// WINDOW is the target's top-level window id, X and Y the drop point in root
// coordinates. Prints "accepted" or "refused" as the target's answer and exits
// 0 when the target took the drop, 1 when it refused it, 2 on an error or when
// the target stops answering.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>

namespace {

constexpr long kVersion = 5;
constexpr auto kAnswerTimeout = std::chrono::seconds(20);

struct Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, copy, uri_list, targets;

    explicit Atoms(Display* display)
        : aware(XInternAtom(display, "XdndAware", False))
        , enter(XInternAtom(display, "XdndEnter", False))
        , position(XInternAtom(display, "XdndPosition", False))
        , status(XInternAtom(display, "XdndStatus", False))
        , leave(XInternAtom(display, "XdndLeave", False))
        , drop(XInternAtom(display, "XdndDrop", False))
        , finished(XInternAtom(display, "XdndFinished", False))
        , selection(XInternAtom(display, "XdndSelection", False))
        , copy(XInternAtom(display, "XdndActionCopy", False))
        , uri_list(XInternAtom(display, "text/uri-list", False))
        , targets(XInternAtom(display, "TARGETS", False))
    {
    }
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "xdnd_drop: %s\n", what);
    std::exit(2);
}

// The version the target announces on XdndAware, or 0 when it takes no drops.
long AwareVersion(Display* display, Window target, const Atoms& atoms)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    if (XGetWindowProperty(
            display, target, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data)
            == Success
        && type == XA_ATOM && format == 32 && count == 1) {
        version = static_cast<long>(*reinterpret_cast<Atom*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return version;
}

// A server timestamp, from a property change on our own window: the
// selection's owner and the drop must carry a real time.
Time ServerTime(Display* display, Window self)
{
    XSelectInput(display, self, PropertyChangeMask);
    const Atom stamp = XInternAtom(display, "XDND_DROP_STAMP", False);
    XChangeProperty(display, self, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(display, self, PropertyChangeMask, &event);
    return event.xproperty.time;
}

void SendClientMessage(Display* display, Window target, Atom type, const long (&data)[5])
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) {
        event.xclient.data.l[i] = data[i];
    }
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Gives the dragged URI list (or the list of what can be given) to whoever
// asks for the drag's selection.
void AnswerSelectionRequest(
    Display* display, const XSelectionRequestEvent& request, const Atoms& atoms, const std::string& uri_list)
{
    XEvent reply {};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    const Atom property = request.property != None ? request.property : request.target;
    if (request.target == atoms.uri_list) {
        XChangeProperty(display, request.requestor, property, atoms.uri_list, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(uri_list.data()), static_cast<int>(uri_list.size()));
        reply.xselection.property = property;
    } else if (request.target == atoms.targets) {
        const Atom offered[] = { atoms.targets, atoms.uri_list };
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
            reinterpret_cast<const unsigned char*>(offered), 2);
        reply.xselection.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// Waits for the next event, up to the answer timeout.
bool NextEvent(Display* display, XEvent& event)
{
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTimeout;
    while (XPending(display) == 0) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return false;
        }
        const int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
        timeval wait { static_cast<time_t>(us / 1000000), static_cast<suseconds_t>(us % 1000000) };
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    XNextEvent(display, &event);
    return true;
}

// Serves selection requests until the target sends a message of `type`;
// returns its data.
XClientMessageEvent AwaitMessage(Display* display, Atom type, const Atoms& atoms, const std::string& uri_list)
{
    XEvent event;
    while (NextEvent(display, event)) {
        if (event.type == SelectionRequest) {
            AnswerSelectionRequest(display, event.xselectionrequest, atoms, uri_list);
        } else if (event.type == ClientMessage && event.xclient.message_type == type) {
            return event.xclient;
        }
    }
    Fail("the window stopped answering");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: xdnd_drop WINDOW X Y URI\n");
        return 2;
    }
    const Window target = std::strtoul(argv[1], nullptr, 0);
    const long x = std::strtol(argv[2], nullptr, 10);
    const long y = std::strtol(argv[3], nullptr, 10);
    const std::string uri_list = std::string(argv[4]) + "\r\n";

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        Fail("no X display");
    }
    const Atoms atoms(display);
    const long version = AwareVersion(display, target, atoms);
    if (version < 3) {
        Fail("the window takes no drops (no XdndAware of version 3 or later)");
    }
    const long used = version < kVersion ? version : kVersion;

    const Window self = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Time time = ServerTime(display, self);
    XSetSelectionOwner(display, atoms.selection, self, time);
    if (XGetSelectionOwner(display, atoms.selection) != self) {
        Fail("could not own the drag's selection");
    }
    const long source = static_cast<long>(self);

    SendClientMessage(
        display, target, atoms.enter, { source, used << 24, static_cast<long>(atoms.uri_list), 0, 0 });
    SendClientMessage(display, target, atoms.position,
        { source, 0, (x << 16) | (y & 0xffff), static_cast<long>(time), static_cast<long>(atoms.copy) });
    const XClientMessageEvent status = AwaitMessage(display, atoms.status, atoms, uri_list);
    if ((status.data.l[1] & 1) == 0) {
        SendClientMessage(display, target, atoms.leave, { source, 0, 0, 0, 0 });
        std::puts("refused");
        XCloseDisplay(display);
        return 1;
    }
    SendClientMessage(display, target, atoms.drop, { source, 0, static_cast<long>(time), 0, 0 });
    const XClientMessageEvent finished = AwaitMessage(display, atoms.finished, atoms, uri_list);
    // Before version 5 the finish carries no verdict: the status's stands.
    const bool accepted = used < 5 || (finished.data.l[1] & 1) != 0;
    std::puts(accepted ? "accepted" : "refused");
    XCloseDisplay(display);
    return accepted ? 0 : 1;
}
