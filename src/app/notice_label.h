#pragma once

#include <QLabel>
#include <QTimer>

namespace pavo {

// A short notice drawn over the top of the page for about 1.5 s: what one of
// the window's added keys did. A new notice replaces the one shown.
class NoticeLabel final : public QLabel {
    Q_OBJECT
public:
    static constexpr int kShownMilliseconds = 1500;

    explicit NoticeLabel(QWidget* parent);
    void Show(const QString& text);

private:
    QTimer hide_timer_;
};

} // namespace pavo
