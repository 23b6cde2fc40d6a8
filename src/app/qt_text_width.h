#pragma once

#include "check/story_check.h"

#include <QFontMetrics>
#include <QFontMetricsF>

namespace pavo {

// How wide the window draws a text line: its text lines' font and layout.
class QtTextWidth final : public TextWidth {
public:
    QtTextWidth();
    int PixelWidth(const std::string& utf8) override;
    double CharacterWidth(char32_t character) override;
    int LineHeight() override;

private:
    QFontMetrics metrics_;
    QFontMetricsF fractional_metrics_;
};

} // namespace pavo
