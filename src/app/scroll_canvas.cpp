/*
 * Keeps the canvas's minimum size equal to the extent of its shown child widgets and reports left
 * clicks. Events of tracked controls come in through the event filter: moves, resizes, shows and
 * hides are measured at once, while a control's own notice of a change queues one measurement for
 * later. Tracking decides when to measure, not what: a measurement walks all children.
 */
#include "app/scroll_canvas.h"

#include "app/image_pane_widget.h"

#include <QEvent>
#include <QMouseEvent>

namespace pavo {

const QEvent::Type ScrollCanvas::kControlShownChanged
    = static_cast<QEvent::Type>(QEvent::registerEventType());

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
        // The type is registered at run time, so it is no compile-time constant and cannot be a
        // case label.
        if (event->type() == kControlShownChanged) {
            UpdateExtentSoon();
        }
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

void ScrollCanvas::UpdateExtentSoon()
{
    // A page turn hides one image pane and shows the other: measured after
    // both, the extent has not changed, and the scroll area is not laid out
    // again.
    if (!extent_pending_) {
        extent_pending_ = true;
        QMetaObject::invokeMethod(this, &ScrollCanvas::UpdateExtent, Qt::QueuedConnection);
    }
}

void ScrollCanvas::UpdateExtent()
{
    extent_pending_ = false;
    QRect extent;
    for (QObject* child : children()) {
        auto* control = qobject_cast<QWidget*>(child);
        const auto* pane = qobject_cast<ImagePaneWidget*>(child);
        if (control && !control->isHidden() && (!pane || pane->Shown())) {
            extent = extent.united(control->geometry());
        }
    }
    // QRect's right() and bottom() are inclusive: a pane at (2, 0) of 640 x 480 ends at 641 and
    // 479, which asks for 642 x 480. With nothing shown both are -1, giving 0 x 0.
    const QSize wanted(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
    if (minimumSize() != wanted) {
        setMinimumSize(wanted);
    }
}

} // namespace pavo
