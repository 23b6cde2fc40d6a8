#include "check/story_walk.h"

#include "core/program_errors.h"
#include "core/story_stop.h"
#include "music/media_device_owner.h"
#include "music/music_channel.h"
#include "scenario/page_presenter.h"
#include "scenario/state_only_window.h"

#include <memory>

namespace pavo {
namespace {

// Records the picture lines and decodes nothing: the checker opens each
// picture itself, so that a failure is reported and the walk goes on.
class RecordingDecoder final : public PictureDecoder {
public:
    explicit RecordingDecoder(StoryWalk& walk)
        : walk_(walk)
    {
    }
    void Load(std::int64_t line, const std::string& picture_line, TextEncoding) override
    {
        walk_.pictures.push_back({ line, picture_line });
    }
    Bitmap Convert(Bitmap) override { return {}; }

private:
    StoryWalk& walk_;
};

class RecordingDecoders final : public PictureDecoderFactory {
public:
    explicit RecordingDecoders(StoryWalk& walk)
        : walk_(walk)
    {
    }
    std::unique_ptr<PictureDecoder> MakeDecoder() override
    {
        return std::make_unique<RecordingDecoder>(walk_);
    }

private:
    StoryWalk& walk_;
};

// Records the file the music channel opens; it opens every file.
class RecordingDevice final : public MediaDevice {
public:
    void Open(const std::filesystem::path& file) override
    {
        opened = file;
        open_ = true;
    }
    bool IsOpen() const override { return open_; }
    void Play() override { }
    void Stop() override { }
    void Rewind() override { }
    std::int64_t Position() override { return 0; }
    std::int64_t Length() override { return 1; }
    bool Repeat(bool) override { return true; }

    std::optional<std::filesystem::path> opened;

private:
    bool open_ = false;
};

// Hands each cue to the player's music channel and records what it opened.
class RecordingCues final : public SoundCues {
public:
    RecordingCues(StoryWalk& walk, MusicChannel& channel, RecordingDevice& device)
        : walk_(walk)
        , channel_(channel)
        , device_(device)
    {
    }
    void ApplyCue(const SoundCue& cue) override
    {
        device_.opened.reset();
        channel_.ApplyCue(cue);
        walk_.cues.push_back({ cue.line, std::string(cue.text), device_.opened });
    }

private:
    StoryWalk& walk_;
    MusicChannel& channel_;
    RecordingDevice& device_;
};

// The player's music channel with the story stop that switches its looping
// off, as the reader holds them.
struct ChannelAndStop {
    ChannelAndStop(MediaDeviceOwner& device, Timer& page_clock, Timer& loop_timer, MessageBoxes& boxes,
        ProcessEnd& process, const std::filesystem::path& root)
        : channel(device, loop_timer, stop, root)
        , stop(page_clock, channel, boxes, process)
    {
    }
    MusicChannel channel;
    StoryStop stop;
};

} // namespace

StoryWalk WalkStory(const ScenarioLines& lines, const std::filesystem::path& root)
{
    StoryWalk walk;
    StateOnlyWindow window;
    const StoryControls controls = window.Controls();
    StateOnlyLabel* labels[] = { &window.Label1, &window.Label2, &window.Label3 };
    auto recording_device = std::make_unique<RecordingDevice>();
    RecordingDevice& device = *recording_device;
    MediaDeviceOwner recording([&recording_device] { return std::move(recording_device); });
    ChannelAndStop music(recording, window.Timer1, window.Timer2, window.boxes, window.process, root);
    RecordingCues cues(walk, music.channel, device);
    RecordingDecoders decoders(walk);
    PageCounters counters;
    const ScenarioPages pages(lines);
    PagePresenter presenter(pages, controls, music.stop, counters, decoders, cues);

    auto record_texts = [&](std::int32_t page) {
        for (int k = 1; k <= 3; ++k) {
            if (!labels[k - 1]->text().empty()) {
                walk.texts.push_back({ ScenarioPages::TextLine(page, k), k, labels[k - 1]->text() });
            }
        }
    };

    try {
        presenter.ShowFirstPage();
    } catch (const ListIndexError&) {
        walk.page_one_shown = false;
        return walk;
    } catch (const ProcessExit&) {
        // Only a missing line 0 stops here: the recording decoder never fails.
        walk.page_one_shown = false;
        return walk;
    }
    record_texts(1);
    // Each tick of the page clock, as the window's timer gives it, until the
    // presenter stops the clock.
    for (;;) {
        const std::int32_t page = counters.PageNo + 1;
        if (page <= counters.PageNo) {
            break; // the page number cannot grow further
        }
        window.Timer1.SetEnabled(true);
        const std::size_t cues_before = walk.cues.size();
        presenter.TurnPage();
        if (counters.PageNo != page) {
            break; // no page to show: the page on screen stays
        }
        walk.last_page = page;
        record_texts(page);
        if (!window.Timer1.Enabled()) {
            walk.last_cue_applied = walk.cues.size() != cues_before;
            break;
        }
    }
    return walk;
}

} // namespace pavo
