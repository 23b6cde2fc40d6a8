#include "app/key_help_window.h"

#include "app/key_list.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>

namespace pavo {
namespace {

// `row` is the next free grid row, carried from call to call: a heading at row 0 and ten keys put
// the next heading at row 11.
void AddRows(
    QGridLayout& grid, int& row, const QString& heading, const std::vector<KeyListRow>& rows, bool japanese)
{
    auto* title = new QLabel(heading);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    grid.addWidget(title, row++, 0, 1, 2);
    for (const KeyListRow& entry : rows) {
        grid.addWidget(new QLabel(QString::fromUtf8(japanese ? entry.keys_japanese : entry.keys)), row, 0);
        grid.addWidget(new QLabel(QString::fromUtf8(japanese ? entry.does_japanese : entry.does)), row, 1);
        ++row;
    }
}

} // namespace

KeyHelpWindow::KeyHelpWindow(QWidget* parent)
    : QDialog(parent)
{
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    setWindowTitle(japanese ? QStringLiteral("キーの一覧") : QStringLiteral("Keys"));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(24);
    int row = 0;
    AddRows(*grid, row, japanese ? QStringLiteral("キー") : QStringLiteral("Keys"), WindowKeys(), japanese);
    AddRows(*grid, row, japanese ? QStringLiteral("起動オプション") : QStringLiteral("Options"),
        ProgramOptions(), japanese);
    if (!japanese) {
        AddRows(*grid, row, QStringLiteral("Menus"), MenuGlossary(), false);
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}

} // namespace pavo
