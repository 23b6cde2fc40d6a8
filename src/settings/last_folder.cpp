#include "settings/last_folder.h"

namespace pavo {
namespace {

std::filesystem::path LastFolderFile(const SettingsPlaces& places)
{
    return places.state.empty() ? std::filesystem::path() : places.state / "last-folder";
}

} // namespace

std::filesystem::path LoadLastFolder(const SettingsPlaces& places)
{
    // The file holds the folder's name as the file system knows it, bytes
    // and all, without a line end.
    const std::filesystem::path file = LastFolderFile(places);
    const auto content = ReadSettingsFile(file);
    if (!content) {
        return {};
    }
    const std::filesystem::path folder = *content;
    if (content->find('\0') != std::string::npos || !folder.is_absolute()) {
        TellSettingsProblem(file, "it names no folder");
        return {};
    }
    return folder;
}

void SaveLastFolder(const SettingsPlaces& places, const std::filesystem::path& folder)
{
    // Remembering is a convenience: a state folder that cannot be written
    // costs the next dialog its starting place, nothing more.
    if (folder.is_absolute()) {
        WriteSettingsFile(LastFolderFile(places), folder.native());
    }
}

} // namespace pavo
