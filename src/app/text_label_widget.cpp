#include "app/text_label_widget.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <cmath>

namespace pavo {
namespace {

constexpr int kTextFlags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;

// A line wider than this cannot be seen anyway, and a window system refuses
// windows much wider; no character is narrower than a pixel, so laying out
// this many characters is enough.
constexpr int kMaxWidth = 16384;

} // namespace

TextLabelWidget::TextLabelWidget(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextLabelWidget::SetText(const std::string& utf8)
{
    SetCaption(QString::fromStdString(utf8));
}

void TextLabelWidget::SetCaption(const QString& text)
{
    text_ = text;
    FitToText();
    update();
    // A screen reader reads the line's text as its name.
    if (QAccessible::isActive()) {
        QAccessibleEvent name_changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name_changed);
    }
}

void TextLabelWidget::SetFontColor(Rgb colour)
{
    colour_ = QColor(colour.red, colour.green, colour.blue);
    update();
}

void TextLabelWidget::SetScale(double factor)
{
    if (factor != scale_) {
        scale_ = factor;
        FitToText();
        update();
    }
}

QSize TextLabelWidget::DesignedSize(const QFontMetrics& metrics, const QString& text)
{
    const QSize size = metrics.size(kTextFlags, text.left(kMaxWidth));
    return QSize(std::min(size.width(), kMaxWidth), size.height());
}

void TextLabelWidget::FitToText()
{
    shown_ = text_.left(kMaxWidth);
    designed_ = DesignedSize(fontMetrics(), shown_);
    if (scale_ == 1) {
        resize(designed_);
        return;
    }
    resize(std::min(static_cast<int>(std::ceil(designed_.width() * scale_)), kMaxWidth),
        static_cast<int>(std::ceil(designed_.height() * scale_)));
}

void TextLabelWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        FitToText();
    }
    QWidget::changeEvent(event);
}

void TextLabelWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(colour_);
    painter.setFont(font());
    if (scale_ == 1) {
        painter.drawText(rect(), kTextFlags, shown_);
        return;
    }
    // The painter scales the glyphs themselves, so they stay sharp.
    painter.scale(scale_, scale_);
    painter.drawText(QRect(QPoint(0, 0), designed_), kTextFlags, shown_);
}

} // namespace pavo
