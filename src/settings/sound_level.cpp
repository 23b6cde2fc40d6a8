#include "settings/sound_level.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace pavo {
namespace {

constexpr std::string_view kVolumeKey = "volume=";

std::filesystem::path SoundFile(const SettingsPlaces& places)
{
    return places.config.empty() ? std::filesystem::path() : places.config / "sound";
}

} // namespace

void SoundLevel::Louder()
{
    muted_ = false;
    // A parsed volume need not be a multiple of the step: 95 goes to 100, not 105.
    volume_ = std::min(kFull, volume_ + kStep);
}

void SoundLevel::Quieter()
{
    muted_ = false;
    volume_ = std::max(0, volume_ - kStep);
}

std::optional<SoundLevel> SoundLevel::Parse(const std::string& content)
{
    std::optional<SoundLevel> level;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.starts_with(kVolumeKey)) {
            continue;
        }
        const std::string_view digits = line.substr(kVolumeKey.size());
        int value = 0;
        const auto [next, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && next == digits.data() + digits.size() && value >= 0 && value <= kFull) {
            level.emplace().volume_ = value;
        }
    }
    return level;
}

std::string SoundLevel::Format() const
{
    return std::string(kVolumeKey) + std::to_string(volume_) + "\n";
}

SoundLevel SoundLevel::Load(const SettingsPlaces& places)
{
    const std::filesystem::path file = SoundFile(places);
    const auto content = ReadSettingsFile(file);
    if (!content) {
        return SoundLevel();
    }
    const std::optional<SoundLevel> level = Parse(*content);
    if (!level) {
        TellSettingsProblem(file, "it gives no volume=0 to 100");
    }
    return level.value_or(SoundLevel());
}

bool SoundLevel::Save(const SettingsPlaces& places) const
{
    return WriteSettingsFile(SoundFile(places), Format());
}

} // namespace pavo
