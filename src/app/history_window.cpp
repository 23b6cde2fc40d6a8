#include "app/history_window.h"

#include <QVBoxLayout>

namespace pavo {

HistoryWindow::HistoryWindow(QWidget* parent, const QString& title)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&list_);
    list_.setAccessibleName(title);
    list_.setWordWrap(true);
    list_.setAlternatingRowColors(true);
    resize(480, 360);
    connect(&list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const auto page = static_cast<std::int32_t>(item->data(Qt::UserRole).toInt());
        accept();
        emit PageChosen(page);
    });
}

void HistoryWindow::SetEntries(const std::vector<Entry>& entries)
{
    list_.clear();
    for (const Entry& entry : entries) {
        auto* item = new QListWidgetItem(entry.text, &list_);
        item->setData(Qt::UserRole, entry.page);
    }
    if (list_.count() > 0) {
        list_.setCurrentRow(list_.count() - 1);
        list_.scrollToBottom();
    }
    list_.setFocus();
}

} // namespace pavo
