#pragma once

#include "check/story_check.h"

#include <QFontMetrics>

namespace pavo {

// How wide the window draws a text line: its text lines' font and layout.
class QtTextWidth final : public TextWidth {
public:
    QtTextWidth();
    int PixelWidth(const std::string& utf8) override;

private:
    QFontMetrics metrics_;
};

} // namespace pavo
