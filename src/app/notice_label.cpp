#include "app/notice_label.h"

#include "app/japanese_font.h"

namespace pavo {
namespace {

constexpr int kTop = 12;
constexpr int kPixelSize = 18;

} // namespace

NoticeLabel::NoticeLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(DesignedFont(kPixelSize));
    setStyleSheet(QStringLiteral("QLabel { background-color: rgba(0, 0, 0, 200); color: white; padding: 6px "
                                 "14px; border-radius: 6px; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    hide_timer_.setSingleShot(true);
    hide_timer_.setInterval(kShownMilliseconds);
    connect(&hide_timer_, &QTimer::timeout, this, &QWidget::hide);
}

void NoticeLabel::Show(const QString& text)
{
    setText(text);
    adjustSize();
    move(std::max(0, (parentWidget()->width() - width()) / 2), kTop);
    show();
    raise();
    hide_timer_.start();
}

} // namespace pavo
