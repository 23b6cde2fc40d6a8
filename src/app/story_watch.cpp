#include "app/story_watch.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

namespace pavo {
namespace {

QString PathOf(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

StoryWatch::StoryWatch(std::function<void()> changed)
    : changed_(std::move(changed))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, [this] { Settled(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { Noticed(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { Noticed(); });
}

void StoryWatch::Watch(const std::vector<std::filesystem::path>& files)
{
    stamps_.clear();
    for (const std::filesystem::path& file : files) {
        stamps_.emplace_back(file, StampOf(file));
    }
    WatchPaths();
}

// The files, and the folders they are in: a file made, or renamed over
// another, shows in its folder.
void StoryWatch::WatchPaths()
{
    if (!watcher_.files().isEmpty()) {
        watcher_.removePaths(watcher_.files());
    }
    if (!watcher_.directories().isEmpty()) {
        watcher_.removePaths(watcher_.directories());
    }
    QStringList paths;
    for (const auto& [file, stamp] : stamps_) {
        for (const QString& path : { PathOf(file), PathOf(file.parent_path()) }) {
            if (!paths.contains(path) && QFile::exists(path)) {
                paths.append(path);
            }
        }
    }
    if (!paths.isEmpty()) {
        watcher_.addPaths(paths);
    }
}

void StoryWatch::Noticed()
{
    settle_.start(); // from the last change on
}

void StoryWatch::Settled()
{
    const bool changed = std::any_of(stamps_.begin(), stamps_.end(),
        [](const auto& watched) { return StampOf(watched.first) != watched.second; });
    // A file renamed over a watched one takes its place in the watch.
    WatchPaths();
    if (changed) {
        changed_();
    }
}

} // namespace pavo
