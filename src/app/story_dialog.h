#pragma once

#include "settings/settings_files.h"

#include <QWidget>
#include <filesystem>
#include <optional>

namespace pavo {

// The folder dialog that picks a story: it opens at the folder chosen last
// time (kept in the state folder of `places`) and keeps the one chosen now.
// Nothing when the reader cancels it.
std::optional<std::filesystem::path> ChooseStoryFolder(QWidget* parent, const SettingsPlaces& places);

} // namespace pavo
