#pragma once

#include "settings/settings_files.h"

#include <filesystem>

namespace pavo {

// The folder last chosen in the story dialog, kept in the state folder so the
// next dialog opens there. Empty when none was kept.
std::filesystem::path LoadLastFolder(const SettingsPlaces& places);
void SaveLastFolder(const SettingsPlaces& places, const std::filesystem::path& folder);

} // namespace pavo
