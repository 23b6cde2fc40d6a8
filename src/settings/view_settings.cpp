#include "settings/view_settings.h"

#include <cmath>
#include <string_view>

namespace pavo {
namespace {

constexpr std::string_view kTextKey = "text=";
constexpr std::string_view kZoomKey = "zoom=";
constexpr std::array<std::string_view, 3> kLookNames = { "as-made", "outlined", "band" };
constexpr std::array<std::string_view, 4> kZoomNames = { "1", "1.5", "2", "3" };

std::filesystem::path ViewFile(const SettingsPlaces& places)
{
    return places.config.empty() ? std::filesystem::path() : places.config / "view";
}

template <std::size_t N>
std::optional<std::size_t> IndexOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace

TextLook NextTextLook(TextLook look)
{
    switch (look) {
    case TextLook::AsMade:
        return TextLook::Outlined;
    case TextLook::Outlined:
        return TextLook::Band;
    case TextLook::Band:
        break;
    }
    return TextLook::AsMade;
}

int ZoomStepThatFits(int wanted, int width, int height, int room_width, int room_height)
{
    for (int step = wanted; step > 0; --step) {
        const double zoom = kZoomSteps[static_cast<std::size_t>(step)];
        if (std::ceil(width * zoom) <= room_width && std::ceil(height * zoom) <= room_height) {
            return step;
        }
    }
    return 0;
}

std::optional<ViewSettings> ViewSettings::Parse(const std::string& content)
{
    ViewSettings settings;
    bool given = false;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with(kTextKey)) {
            if (const auto look = IndexOf(kLookNames, line.substr(kTextKey.size()))) {
                settings.text_look = static_cast<TextLook>(*look);
                given = true;
            }
        } else if (line.starts_with(kZoomKey)) {
            if (const auto step = IndexOf(kZoomNames, line.substr(kZoomKey.size()))) {
                settings.zoom_step = static_cast<int>(*step);
                given = true;
            }
        }
    }
    return given ? std::optional(settings) : std::nullopt;
}

std::string ViewSettings::Format() const
{
    return std::string(kTextKey) + std::string(kLookNames[static_cast<std::size_t>(text_look)]) + "\n"
        + std::string(kZoomKey) + std::string(kZoomNames[static_cast<std::size_t>(zoom_step)]) + "\n";
}

ViewSettings ViewSettings::Load(const SettingsPlaces& places)
{
    const std::filesystem::path file = ViewFile(places);
    const auto content = ReadSettingsFile(file);
    if (!content) {
        return ViewSettings();
    }
    const std::optional<ViewSettings> settings = Parse(*content);
    if (!settings) {
        TellSettingsProblem(file, "it gives no text=as-made|outlined|band nor zoom=1|1.5|2|3");
    }
    return settings.value_or(ViewSettings());
}

bool ViewSettings::Save(const SettingsPlaces& places) const
{
    return WriteSettingsFile(ViewFile(places), Format());
}

} // namespace pavo
