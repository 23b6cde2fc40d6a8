#include "app/scroll_canvas.h"

#include <QEvent>
#include <QMouseEvent>

namespace pavo {

ScrollCanvas::ScrollCanvas(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

void ScrollCanvas::Track(QWidget* control)
{
    control->installEventFilter(this);
    UpdateExtent();
}

bool ScrollCanvas::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        UpdateExtent();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollCanvas::mousePressEvent(QMouseEvent* event)
{
    // The image panes leave their clicks to the canvas.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit Clicked();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ScrollCanvas::UpdateExtent()
{
    QRect extent;
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control && !control->isHidden()) {
            extent = extent.united(control->geometry());
        }
    }
    const QSize wanted(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
    if (minimumSize() != wanted) {
        setMinimumSize(wanted);
    }
}

} // namespace pavo
