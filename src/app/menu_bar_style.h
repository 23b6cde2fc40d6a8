#pragma once

#include <QProxyStyle>

namespace pavo {

// The menu bar's style: the application's own, except that a title the
// keyboard has selected (Alt, then the arrows) is drawn highlighted as an
// open one is, so that the keys it takes go to a menu that looks selected.
class MenuBarStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // `base`: the name of the application's style.
    explicit MenuBarStyle(const QString& base);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override;
};

} // namespace pavo
