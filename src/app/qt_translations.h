#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace pavo {

// Qt's own translations (qtbase) for `locale`, installed into the running
// application: the texts Qt itself shows (the folder dialog's buttons and
// labels, the scroll bars' menus) follow the reader's language. Returns the
// installed translator, which must outlive its use; null when Qt has no
// translation for the locale or none is installed (Qt's English texts stay).
std::unique_ptr<QTranslator> InstallQtTranslations(const QLocale& locale);

} // namespace pavo
