#pragma once

#include "settings/settings_files.h"

#include <array>
#include <optional>
#include <string>

namespace pavo {

// How the text lines are drawn: as the story made them, with a thin outline
// in the opposite of the text's brightness, or on a translucent band behind
// the three lines.
enum class TextLook { AsMade, Outlined, Band };

// The look after `look` when T cycles them.
TextLook NextTextLook(TextLook look);

// The window's zoom: 1, 1.5, 2 or 3 times its designed size.
inline constexpr std::array<double, 4> kZoomSteps = { 1.0, 1.5, 2.0, 3.0 };

// The largest step up to `wanted` at which a window of `width` x `height` at
// zoom 1 fits into `room_width` x `room_height`; step 0 always counts.
int ZoomStepThatFits(int wanted, int width, int height, int room_width, int room_height);

// The look the reader chose with the window's keys (T, Ctrl+Plus, Ctrl+Minus,
// Ctrl+0), kept in the settings file "view" for the next start. Nothing is
// written until the reader chooses.
struct ViewSettings {
    TextLook text_look = TextLook::AsMade;
    int zoom_step = 0; // into kZoomSteps

    double Zoom() const { return kZoomSteps[static_cast<std::size_t>(zoom_step)]; }

    // "text=as-made|outlined|band" and "zoom=1|1.5|2|3", one a line; other
    // lines are passed over. Nothing when no line gives either.
    static std::optional<ViewSettings> Parse(const std::string& content);
    std::string Format() const;

    static ViewSettings Load(const SettingsPlaces& places);
    // False when the settings folder cannot be written.
    bool Save(const SettingsPlaces& places) const;
};

} // namespace pavo
