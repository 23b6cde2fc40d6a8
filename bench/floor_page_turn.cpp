// The floor under a page turn on X: a bare Xlib window of 640×480 that, on
// each Space, reads the other of two pictures, decodes the part a page shows
// (raw_jpeg_decode.h) and puts it on the window with one XPutImage. What the
// player must do at least to turn a page; key_to_frame times both alike.
// Usage: floor_page_turn FILE_A FILE_B [X Y]   (Q ends it)

#include "raw_jpeg_decode.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdio>
#include <cstdlib>

namespace {

// An XImage over the decoded pixels, which stay the caller's.
XImage Wrap(pavo::bench::ShownPart& part)
{
    XImage image {};
    image.width = part.width;
    image.height = part.height;
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(part.pixels.data());
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = static_cast<int>(part.stride);
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    XInitImage(&image);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: floor_page_turn FILE_A FILE_B [X Y]\n");
        return 2;
    }
    const char* files[2] = { argv[1], argv[2] };
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "floor_page_turn: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    if (DefaultDepth(display, screen) != 24) {
        std::fprintf(stderr, "floor_page_turn: needs a 24-bit screen\n");
        return 1;
    }
    XSetWindowAttributes attributes {};
    attributes.background_pixmap = None; // nothing drawn by the server before the page
    attributes.event_mask = ExposureMask | KeyPressMask;
    const int x = argc == 5 ? std::atoi(argv[3]) : 0;
    const int y = argc == 5 ? std::atoi(argv[4]) : 0;
    const Window window = XCreateWindow(display, RootWindow(display, screen), x, y, 640, 480, 0,
        CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    XStoreName(display, window, "floor");
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    int shown = 0;
    pavo::bench::ShownPart part;
    pavo::bench::RawReadAndShownDecode(files[shown], part);
    const auto put = [&] {
        XImage image = Wrap(part);
        XPutImage(display, window, gc, &image, 0, 0, 0, 0, static_cast<unsigned>(part.width),
            static_cast<unsigned>(part.height));
        XFlush(display);
    };
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            put();
        } else if (event.type == KeyPress) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_space) {
                shown = 1 - shown;
                pavo::bench::RawReadAndShownDecode(files[shown], part);
                put();
            } else if (key == XK_q) {
                break;
            }
        }
    }
    XFreeGC(display, gc);
    XCloseDisplay(display);
    return 0;
}
