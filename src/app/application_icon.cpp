#include "app/application_icon.h"

#include <QApplication>
#include <QIcon>

// The icons are a resource of the window's library: a static library's
// resources are registered by hand.
static void RegisterIconResources()
{
    Q_INIT_RESOURCE(pavolinde);
}

namespace pavo {

void UseApplicationIcon()
{
    static bool set = false;
    if (set) {
        return;
    }
    set = true;
    RegisterIconResources();
    QIcon own;
    for (const int size : { 32, 64, 256 }) {
        own.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(own);
}

} // namespace pavo
