#pragma once

#include "settings/settings_files.h"

namespace pavo {

// The reader's volume and mute switch. They change how loud the music is,
// never what the cues do: a muted sound still starts, stops and repeats.
class SoundLevel {
public:
    static constexpr int kFull = 100;
    static constexpr int kStep = 10;

    int volume() const { return volume_; } // 0 to 100
    bool muted() const { return muted_; }
    // What the device plays at: 0 (silent) to 1 (as the file is).
    double Gain() const { return muted_ ? 0.0 : volume_ / static_cast<double>(kFull); }

    // One step up or down, kept within 0 to 100; either also ends a mute.
    void Louder();
    void Quieter();
    void ToggleMute() { muted_ = !muted_; }

    // The volume as kept in the settings file "volume=NN\n". Mute is for the
    // run only: a reader who starts the player expects to hear it. Nothing
    // when no line gives a volume of 0 to 100.
    static std::optional<SoundLevel> Parse(const std::string& content);
    std::string Format() const;

    static SoundLevel Load(const SettingsPlaces& places);
    // False when the settings folder cannot be written.
    bool Save(const SettingsPlaces& places) const;

private:
    int volume_ = kFull;
    bool muted_ = false;
};

} // namespace pavo
