#include "app/qt_text_width.h"

#include "app/japanese_font.h"
#include "app/text_label_widget.h"

namespace pavo {

QtTextWidth::QtTextWidth()
    : metrics_(DesignedFont(kTextLinePixelSize))
    , fractional_metrics_(DesignedFont(kTextLinePixelSize))
{
}

int QtTextWidth::PixelWidth(const std::string& utf8)
{
    return TextLabelWidget::DesignedSize(metrics_, QString::fromStdString(utf8)).width();
}

double QtTextWidth::CharacterWidth(char32_t character)
{
    return fractional_metrics_.horizontalAdvance(QString::fromUcs4(&character, 1));
}

int QtTextWidth::LineHeight()
{
    return TextLabelWidget::DesignedSize(metrics_, QStringLiteral("X")).height();
}

} // namespace pavo
