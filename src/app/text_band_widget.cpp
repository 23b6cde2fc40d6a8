#include "app/text_band_widget.h"

#include "core/text_contrast.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace pavo {
namespace {

// Above and below the lines, at factor 1.
constexpr double kBandPadding = 8;

} // namespace

TextBandWidget::TextBandWidget(QWidget* parent, QWidget* page, std::vector<TextLabelWidget*> lines)
    : QWidget(parent)
    , page_(page)
    , lines_(std::move(lines))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    page_->installEventFilter(this);
    for (TextLabelWidget* line : lines_) {
        line->installEventFilter(this);
    }
    setGeometry(page_->geometry());
}

QRect TextBandWidget::Band() const
{
    QRect lines;
    double scale = 1;
    for (const TextLabelWidget* line : lines_) {
        if (!line->isHidden() && !line->text().isEmpty()) {
            lines = lines.united(line->geometry().translated(-pos()));
            scale = line->scale();
        }
    }
    if (lines.isEmpty()) {
        return {};
    }
    const int padding = static_cast<int>(std::lround(kBandPadding * scale));
    return QRect(0, lines.top() - padding, width(), lines.height() + 2 * padding).intersected(rect());
}

bool TextBandWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == page_) {
            setGeometry(page_->geometry());
        }
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TextBandWidget::paintEvent(QPaintEvent*)
{
    const QRect band = Band();
    if (band.isEmpty() || lines_.empty()) {
        return;
    }
    const QColor text = lines_.front()->fontColor();
    const Rgb opposite = OppositeOf(Rgb { static_cast<std::uint8_t>(text.red()),
        static_cast<std::uint8_t>(text.green()), static_cast<std::uint8_t>(text.blue()) });
    QPainter painter(this);
    painter.fillRect(
        band, QColor(opposite.red, opposite.green, opposite.blue, std::lround(kBandOpacity * 255)));
}

} // namespace pavo
