#include "app/application_icon.h"

#include <QApplication>
#include <QIcon>

namespace pavo {

void UseApplicationIcon()
{
    static bool set = false;
    if (set) {
        return;
    }
    set = true;
    QIcon own;
    for (const int size : { 32, 64, 256 }) {
        own.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(own);
}

} // namespace pavo
