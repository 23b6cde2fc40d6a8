#include "app/text_label_widget.h"

#include "core/text_contrast.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

namespace pavo {
namespace {

constexpr int kTextFlags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;

// A line wider than this cannot be seen anyway, and a window system refuses
// windows much wider; no character is narrower than a pixel, so laying out
// this many characters is enough.
constexpr int kMaxWidth = 16384;

// The outline's width at factor 1, in pixels: the text drawn around itself
// at this distance in kOutlineSteps directions.
constexpr double kOutlineWidth = 1.5;
constexpr int kOutlineSteps = 16;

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
        UpdateMargin();
        FitToText();
        update();
    }
}

void TextLabelWidget::SetLook(TextLook look)
{
    if (look != look_) {
        look_ = look;
        UpdateMargin();
        FitToText();
        update();
    }
}

void TextLabelWidget::UpdateMargin()
{
    const QPoint text = TextPos();
    margin_ = look_ == TextLook::Outlined ? static_cast<int>(std::ceil(kOutlineWidth * scale_)) : 0;
    MoveText(text);
}

QString TextLabelWidget::DrawnText(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            ++i;
            if (i == text.size()) {
                break;
            }
        }
        plain.append(text[i]);
    }
    return plain;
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
    const QSize margins(2 * margin_, 2 * margin_);
    if (scale_ == 1) {
        resize(designed_ + margins);
        return;
    }
    resize(QSize(std::min(static_cast<int>(std::ceil(designed_.width() * scale_)), kMaxWidth),
               static_cast<int>(std::ceil(designed_.height() * scale_)))
        + margins);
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
    if (look_ == TextLook::Outlined) {
        PaintOutline(painter);
    }
    if (scale_ == 1 && margin_ == 0) {
        painter.drawText(rect(), kTextFlags, shown_);
        return;
    }
    // The painter scales the glyphs themselves, so they stay sharp.
    painter.translate(margin_, margin_);
    painter.scale(scale_, scale_);
    painter.drawText(QRect(QPoint(0, 0), designed_), kTextFlags, shown_);
}

void TextLabelWidget::PaintOutline(QPainter& painter) const
{
    const Rgb opposite = OppositeOf(Rgb { static_cast<std::uint8_t>(colour_.red()),
        static_cast<std::uint8_t>(colour_.green()), static_cast<std::uint8_t>(colour_.blue()) });
    painter.save();
    painter.setPen(QColor(opposite.red, opposite.green, opposite.blue));
    painter.translate(margin_, margin_);
    painter.scale(scale_, scale_);
    const QRectF text(QPointF(0, 0), QSizeF(designed_));
    for (int step = 0; step < kOutlineSteps; ++step) {
        const double angle = 2 * std::numbers::pi * step / kOutlineSteps;
        painter.drawText(text.translated(kOutlineWidth * std::cos(angle), kOutlineWidth * std::sin(angle)),
            kTextFlags, shown_);
    }
    painter.restore();
}

} // namespace pavo
