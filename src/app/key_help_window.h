#pragma once

#include <QDialog>

namespace pavo {

// A small window listing the window's keys and the program's options, in
// Japanese on a Japanese locale and in English elsewhere. It is not modal:
// the page clock goes on as it was. Esc closes it.
class KeyHelpWindow final : public QDialog {
    Q_OBJECT
public:
    explicit KeyHelpWindow(QWidget* parent);
};

} // namespace pavo
