/*
 * Measures a text line in pixels with the size calculation that the text label widget applies to
 * itself.
 */
#include "app/qt_text_width.h"

#include "app/japanese_font.h"
#include "app/text_label_widget.h"

namespace pavo {

QtTextWidth::QtTextWidth()
    : metrics_(DesignedFont(kTextLinePixelSize))
{
}

int QtTextWidth::PixelWidth(const std::string& utf8)
{
    return TextLabelWidget::DesignedSize(metrics_, QString::fromStdString(utf8)).width();
}

} // namespace pavo
