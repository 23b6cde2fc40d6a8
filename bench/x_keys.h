#pragma once

// Keys typed into an X window through the XTEST extension, as the keyboard
// types them: the window is given the input focus (there is no window
// manager), then each key is pressed and released at once.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <string>
#include <vector>

namespace pavo::bench {

// The key codes of "ctrl+q", "space", "alt+v": modifiers first, the key last;
// empty when a name is unknown.
inline std::vector<KeyCode> KeyCodes(Display* display, const std::string& keys)
{
    std::vector<KeyCode> codes;
    std::size_t start = 0;
    while (start <= keys.size()) {
        const std::size_t end = std::min(keys.find('+', start), keys.size());
        const std::string name = keys.substr(start, end - start);
        KeySym sym = NoSymbol;
        if (name == "ctrl") {
            sym = XK_Control_L;
        } else if (name == "alt") {
            sym = XK_Alt_L;
        } else if (name == "shift") {
            sym = XK_Shift_L;
        } else {
            sym = XStringToKeysym(name.c_str());
        }
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
        if (code == 0) {
            return {};
        }
        codes.push_back(code);
        start = end + 1;
    }
    return codes;
}

inline void Focus(Display* display, Window window)
{
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
}

// Presses the keys in order and releases them in reverse, then sends it all.
inline void TypeKeys(Display* display, const std::vector<KeyCode>& codes)
{
    for (const KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    }
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    }
    XFlush(display);
}

// The top-level window that shows the screen's pixel (x, y); None on the bare screen.
inline Window WindowAt(Display* display, int x, int y)
{
    const Window root = DefaultRootWindow(display);
    int child_x = 0;
    int child_y = 0;
    Window child = None;
    XTranslateCoordinates(display, root, root, x, y, &child_x, &child_y, &child);
    return child;
}

} // namespace pavo::bench
