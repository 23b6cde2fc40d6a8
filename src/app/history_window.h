#pragma once

#include <QDialog>
#include <QListWidget>
#include <cstdint>
#include <vector>

namespace pavo {

// The pages read in this run (H): one entry a page, its page number and its
// text lines as shown, the newest last, selected and scrolled to. Return or
// a double click on an entry chooses that page and closes the window; Esc
// closes it. Not modal: the page clock goes on as it was.
class HistoryWindow final : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        std::int32_t page;
        QString text; // the page's heading and its lines, one a line
    };

    HistoryWindow(QWidget* parent, const QString& title);

    void SetEntries(const std::vector<Entry>& entries);
    QListWidget& list() { return list_; }

signals:
    void PageChosen(std::int32_t page);

private:
    QListWidget list_;
};

} // namespace pavo
