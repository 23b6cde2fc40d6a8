#pragma once

#include "picture/bitmap.h"

namespace pavo {

// The window's picture control as the plain-C++ parts of the program see it.
class ImagePane {
public:
    virtual ~ImagePane() = default;
    virtual void SetVisible(bool visible) = 0;
    // Moves the pane behind every other control of the window.
    virtual void SendToBack() = 0;
    virtual void SetPicture(Bitmap picture) = 0;
    // Hands over the pane's picture, leaving the pane empty.
    virtual Bitmap TakePicture() = 0;
};

} // namespace pavo
