#include "app/text_label_widget.h"

#include "scenario/cp932.h"

#include <QEvent>
#include <QPainter>

namespace pavo {
namespace {

constexpr int kTextFlags = Qt::TextShowMnemonic | Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignTop;

} // namespace

TextLabelWidget::TextLabelWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TextLabelWidget::SetText(const std::string& cp932)
{
    SetCaption(QString::fromStdString(Cp932ToUtf8(cp932)));
}

void TextLabelWidget::SetCaption(const QString& text)
{
    text_ = text;
    FitToText();
    update();
}

void TextLabelWidget::SetFontColor(Rgb colour)
{
    colour_ = QColor(colour.red, colour.green, colour.blue);
    update();
}

void TextLabelWidget::FitToText()
{
    resize(fontMetrics().size(kTextFlags, text_));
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
    painter.drawText(rect(), kTextFlags, text_);
}

} // namespace pavo
