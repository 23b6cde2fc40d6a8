#pragma once

#include <QWidget>

namespace pavo {

// The window's black client area. Its controls keep their places; it asks
// for the extent of its visible controls, so the scroll area around it shows
// scroll bars only when the window is smaller than that.
class ScrollCanvas final : public QWidget {
    Q_OBJECT
public:
    explicit ScrollCanvas(QWidget* parent = nullptr);

    // Follows the moves, sizes and visibility of `control` from now on.
    void Track(QWidget* control);

signals:
    // The left mouse button was pressed on the canvas or a control on it.
    void Clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void UpdateExtent();
};

} // namespace pavo
