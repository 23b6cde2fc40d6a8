#include "app/menu_bar_style.h"

#include <QStyleOptionMenuItem>
#include <QWidget>

namespace pavo {

MenuBarStyle::MenuBarStyle(const QString& base)
    : QProxyStyle(base)
{
}

void MenuBarStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuBarItem && item != nullptr && widget != nullptr && widget->hasFocus()
        && (item->state & State_Selected)) {
        QStyleOptionMenuItem selected = *item;
        selected.state |= State_Sunken;
        QProxyStyle::drawControl(element, &selected, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace pavo
