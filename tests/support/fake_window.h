#pragma once

// The window's controls over one shared log (StateOnlyWindow), and fakes of
// the picture decoder and the sound cues that write into the same log, so
// tests can check the order of effects across them.

#include "core/program_errors.h"
#include "core/sound_cues.h"
#include "core/story_stop.h"
#include "core/window_controls.h"
#include "music/media_device.h"
#include "picture/image_pane.h"
#include "picture/picture_decoder.h"
#include "scenario/page_presenter.h"
#include "scenario/state_only_window.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace pavo::testing {

using EventLog = ControlLog;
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

struct LogFirst {
    EventLog log;
};

// The window's controls as the page presenter sees them, all logging into
// `log`; the text lines start with the caption "Label".
struct FakeWindow : LogFirst, StateOnlyWindow {
    FakeWindow()
        : StateOnlyWindow(&log, "Label")
    {
    }
};

} // namespace pavo::testing
