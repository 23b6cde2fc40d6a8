#pragma once

// Fakes of the window's controls, the picture decoder, the sound cues and the
// media device. Every fake writes what is done to it into one shared log, so
// tests can check the order of effects across controls.

#include "core/program_errors.h"
#include "core/sound_cues.h"
#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/media_device.h"
#include "picture/image_pane.h"
#include "picture/picture_decoder.h"
#include "scenario/page_presenter.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pavo::testing {

using EventLog = std::vector<std::string>;

class FakePane final : public ImagePane {
public:
    FakePane(std::string name, EventLog& log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    void SetVisible(bool visible) override
    {
        visible_ = visible;
        log_.push_back(name_ + (visible ? " show" : " hide"));
    }
    void SendToBack() override { log_.push_back(name_ + " back"); }
    // The fake decoder puts the picture line into the pixels.
    void SetPicture(Bitmap picture) override
    {
        picture_ = std::string(picture.pixels.begin(), picture.pixels.end());
        log_.push_back(name_ + " picture " + picture_);
    }
    Bitmap TakePicture() override { return {}; }
    bool visible() const { return visible_; }
    const std::string& picture() const { return picture_; }

private:
    std::string name_;
    EventLog& log_;
    bool visible_ = false;
    std::string picture_;
};

class FakeLabel final : public TextLine {
public:
    FakeLabel(std::string name, EventLog& log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    void SetText(const std::string& text) override
    {
        text_ = text;
        log_.push_back(name_ + " text '" + text + "'");
    }
    void SetFontColor(Rgb colour) override
    {
        colour_ = colour;
        log_.push_back(name_ + " colour " + std::to_string(colour.red) + "," + std::to_string(colour.green)
            + "," + std::to_string(colour.blue));
    }
    const std::string& text() const { return text_; }
    Rgb colour() const { return colour_; }

private:
    std::string name_;
    EventLog& log_;
    std::string text_ = "Label";
    Rgb colour_ { 255, 255, 255 };
};

class FakeMenuItem final : public MenuItem {
public:
    FakeMenuItem(std::string name, EventLog& log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    void SetEnabled(bool enabled) override
    {
        enabled_ = enabled;
        log_.push_back(name_ + (enabled ? " enabled" : " disabled"));
    }
    bool Enabled() const override { return enabled_; }
    bool enabled() const { return enabled_; }

private:
    std::string name_;
    EventLog& log_;
    bool enabled_ = true;
};

class FakeTimer final : public Timer {
public:
    FakeTimer(std::string name, EventLog& log, bool enabled = false)
        : name_(std::move(name))
        , log_(log)
        , enabled_(enabled)
    {
    }
    void SetEnabled(bool enabled) override
    {
        enabled_ = enabled;
        log_.push_back(name_ + (enabled ? " on" : " off"));
    }
    bool Enabled() const override { return enabled_; }
    void SetInterval(std::uint32_t milliseconds) override { interval_ = milliseconds; }
    std::uint32_t Interval() const override { return interval_; }

private:
    std::string name_;
    EventLog& log_;
    bool enabled_;
    std::uint32_t interval_ = 4000;
};

class FakeBoxes final : public MessageBoxes {
public:
    explicit FakeBoxes(EventLog& log)
        : log_(log)
    {
    }
    // What each box tells on standard error, in the order shown.
    std::vector<std::string> details;

protected:
    void Show(Kind kind, const std::string& text, const std::string& detail) override
    {
        const char* names[] = { "information box ", "custom box ", "error box " };
        log_.push_back(names[static_cast<int>(kind)] + text);
        details.push_back(detail);
    }

private:
    EventLog& log_;
};

class FakeProcessEnd final : public ProcessEnd {
public:
    explicit FakeProcessEnd(EventLog& log)
        : log_(log)
    {
    }

protected:
    void OnEndProcess() override { log_.push_back("end process"); }

private:
    EventLog& log_;
};

// Pictures are named by their scenario line; `missing` ones fail to load,
// `broken` ones load but fail to convert.
struct FakePictures {
    std::set<std::string> missing;
    std::set<std::string> broken;
};

class FakeDecoder final : public PictureDecoder {
public:
    FakeDecoder(EventLog& log, const FakePictures& pictures)
        : log_(log)
        , pictures_(pictures)
    {
    }
    ~FakeDecoder() override { log_.push_back("decoder released"); }
    // A picture named by a UTF-8 scenario's line is logged as such.
    void Load(std::int64_t, const std::string& line, TextEncoding encoding) override
    {
        log_.push_back("load " + line + (encoding == TextEncoding::Utf8 ? " (UTF-8)" : ""));
        if (pictures_.missing.count(line) != 0) {
            throw FileOpenError("data\\" + line);
        }
        line_ = line;
    }
    Bitmap Convert(Bitmap) override
    {
        if (pictures_.broken.count(line_) != 0) {
            throw JpegError(42);
        }
        Bitmap bitmap;
        bitmap.pixels.assign(line_.begin(), line_.end());
        return bitmap;
    }

private:
    EventLog& log_;
    const FakePictures& pictures_;
    std::string line_;
};

class FakeDecoderFactory final : public PictureDecoderFactory {
public:
    FakeDecoderFactory(EventLog& log, const FakePictures& pictures)
        : log_(log)
        , pictures_(pictures)
    {
    }
    std::unique_ptr<PictureDecoder> MakeDecoder() override
    {
        return std::make_unique<FakeDecoder>(log_, pictures_);
    }
    void Prefetch(const std::string& picture_line, TextEncoding) override
    {
        prefetched.push_back(picture_line);
    }

    std::vector<std::string> prefetched; // the lines Prefetch named, in order

private:
    EventLog& log_;
    const FakePictures& pictures_;
};

class FakeCues final : public SoundCues {
public:
    explicit FakeCues(EventLog& log)
        : log_(log)
    {
    }
    // A cue is logged with its line, as "cue bgm.wav @4" (1-based).
    void ApplyCue(const SoundCue& cue) override
    {
        log_.push_back("cue " + std::string(cue.text) + " @" + std::to_string(cue.line + 1));
    }
    // Logged as "continue bgm.wav @4".
    void ContinueCue(const SoundCue& cue) override
    {
        log_.push_back("continue " + std::string(cue.text) + " @" + std::to_string(cue.line + 1));
    }

private:
    EventLog& log_;
};

// The music's loop as the story stop sees it, without a music channel: the
// loop timer alone.
class FakeMusicLoop final : public MusicLoop {
public:
    explicit FakeMusicLoop(Timer& loop_timer)
        : loop_timer_(loop_timer)
    {
    }
    void StopLooping() override { loop_timer_.SetEnabled(false); }

private:
    Timer& loop_timer_;
};

// The window's controls as the page presenter sees them, all fakes.
struct FakeWindow {
    EventLog log;
    FakePane Image1 { "Image1", log };
    FakePane Image2 { "Image2", log };
    FakeLabel Label1 { "Label1", log };
    FakeLabel Label2 { "Label2", log };
    FakeLabel Label3 { "Label3", log };
    FakeMenuItem N18 { "N18", log };
    FakeMenuItem N17 { "N17", log };
    FakeMenuItem N16 { "N16", log };
    FakeTimer Timer1 { "Timer1", log };
    FakeTimer Timer2 { "Timer2", log };
    FakeBoxes boxes { log };
    FakeProcessEnd process { log };
    FakeMusicLoop loop { Timer2 };
    StoryStop stop { Timer1, loop, boxes, process };

    StoryControls Controls()
    {
        return StoryControls { Image1, Image2, Label1, Label2, Label3, N18, N17, N16, Timer1, Timer2, boxes,
            process };
    }
    // The pane on screen: exactly one is visible after every page shown.
    const FakePane& ShownPane() const { return Image1.visible() ? Image1 : Image2; }
};

} // namespace pavo::testing
