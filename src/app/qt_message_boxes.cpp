/*
 * Reports a message twice: first as a diagnostic line on standard error, then as a modal box that
 * blocks until it is closed. The kind of message picks the box's caption, icon and text.
 */
#include "app/qt_message_boxes.h"

#include "app/application_icon.h"
#include "core/box_text.h"
#include "core/diagnostic_line.h"
#include "core/error_box_text.h"

#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace pavo {

QtMessageBoxes::QtMessageBoxes(QString application_title)
    : application_title_(std::move(application_title))
{
}

void QtMessageBoxes::Show(Kind kind, const std::string& text, const std::string& detail)
{
    const std::string line = DiagnosticLine(kind, text, detail) + "\n";
    std::fputs(line.c_str(), stderr);
    // Flushed before the box opens, so the line is out while exec() still waits for the reader.
    std::fflush(stderr);

    QString caption = application_title_;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::string shown = text;
    switch (kind) {
    case Kind::Information:
        caption = QStringLiteral("情報");
        icon = QMessageBox::Information;
        break;
    case Kind::Custom:
        break;
    // Errors keep the application's title as caption; the diagnostic line above has the text as it
    // was before ErrorBoxText().
    case Kind::Error:
        icon = QMessageBox::Critical;
        shown = ErrorBoxText(text);
        break;
    }
    UseApplicationIcon();
    QMessageBox box(icon, caption, QString::fromStdString(ShortenedForBox(shown)));
    // Scenario lines reach box texts: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    // The Escape key and closing the box count as OK.
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace pavo
