#pragma once

#include "core/file_stamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

namespace pavo {

// Tells when a story's files change (--watch): the scenario or a file it
// names written in place, replaced by a file renamed over it (as editors
// save), made or removed. Changes that come within 300 ms of each other are
// told once, 300 ms after the last; files of the folder that are not the
// story's (the bookmark) are no change.
class StoryWatch final : public QObject {
    Q_OBJECT
public:
    explicit StoryWatch(std::function<void()> changed);

    // Watches `files` as they are now.
    void Watch(const std::vector<std::filesystem::path>& files);

    static constexpr int kSettleMilliseconds = 300;

private:
    void Noticed();
    void Settled();
    void WatchPaths();

    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    std::vector<std::pair<std::filesystem::path, FileStamp>> stamps_;
};

} // namespace pavo
