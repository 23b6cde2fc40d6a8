/*
 * Carries the last chosen folder from one dialog to the next, converting paths with QFile's file
 * name encoding in both directions.
 */
#include "app/story_dialog.h"

#include "settings/last_folder.h"

#include <QFile>
#include <QFileDialog>

namespace pavo {

std::optional<std::filesystem::path> ChooseStoryFolder(QWidget* parent, const SettingsPlaces& places)
{
    const std::filesystem::path last = LoadLastFolder(places);
    const QString folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("物語のフォルダーを選ぶ"),
        last.empty() ? QString() : QFile::decodeName(QByteArray::fromStdString(last.native())));
    // A cancelled dialog returns an empty string; leaving here keeps the remembered folder
    // unchanged.
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    const std::filesystem::path chosen = QFile::encodeName(folder).toStdString();
    SaveLastFolder(places, chosen);
    return chosen;
}

} // namespace pavo
