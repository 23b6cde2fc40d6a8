#include "app/qt_message_boxes.h"

#include "core/error_box_text.h"

#include <QMessageBox>
#include <QPushButton>

namespace pavo {
namespace {

void ShowBox(const QString& caption, QMessageBox::Icon icon, const std::string& text)
{
    QMessageBox box(icon, caption, QString::fromStdString(text));
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

} // namespace

QtMessageBoxes::QtMessageBoxes(QString application_title)
    : application_title_(std::move(application_title))
{
}

void QtMessageBoxes::InformationBox(const std::string& text)
{
    ShowBox(QStringLiteral("情報"), QMessageBox::Information, text);
}

void QtMessageBoxes::CustomBox(const std::string& text)
{
    ShowBox(application_title_, QMessageBox::NoIcon, text);
}

void QtMessageBoxes::ErrorBox(const std::string& text)
{
    ShowBox(application_title_, QMessageBox::Critical, ErrorBoxText(text));
}

} // namespace pavo
