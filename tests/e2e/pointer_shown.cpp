// Says whether the X pointer is drawn: prints "shown" when the cursor image
// the server shows has a pixel that is not transparent, "hidden" otherwise
// (XFixes). Exit status 1 when there is no display or no XFixes.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    int event_base = 0;
    int error_base = 0;
    if (display == nullptr || !XFixesQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "pointer_shown: no display with XFixes\n");
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "pointer_shown: no cursor image\n");
        return 1;
    }
    bool shown = false;
    for (int i = 0; i < image->width * image->height; ++i) {
        shown = shown || (image->pixels[i] >> 24) != 0;
    }
    std::puts(shown ? "shown" : "hidden");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
