#include "check/story_walk.h"

#include "core/program_errors.h"
#include "core/state_only_controls.h"
#include "core/story_stop.h"
#include "music/media_device_owner.h"
#include "music/music_channel.h"
#include "scenario/page_presenter.h"

#include <memory>

namespace pavo {
namespace {

class QuietPane final : public ImagePane {
public:
    void SetVisible(bool) override { }
    void SendToBack() override { }
    void SetPicture(Bitmap) override { }
    Bitmap TakePicture() override { return {}; }
};

class RecordingLabel final : public TextLine {
public:
    void SetText(const std::string& utf8) override { text_ = utf8; }
    void SetFontColor(Rgb) override { }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class QuietBoxes final : public MessageBoxes {
protected:
    void Show(Kind, const std::string&, const std::string&) override { }
};

class QuietProcessEnd final : public ProcessEnd {
protected:
    void OnEndProcess() override { }
};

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
    std::int32_t Position() override { return 0; }
    std::int32_t Length() override { return 1; }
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
    QuietPane pane1;
    QuietPane pane2;
    RecordingLabel labels[3];
    StateOnlyItem start_item;
    StateOnlyItem save_item;
    StateOnlyItem bookmark_menu;
    StateOnlyTimer page_clock;
    StateOnlyTimer loop_timer;
    QuietBoxes boxes;
    QuietProcessEnd process;
    const StoryControls controls { pane1, pane2, labels[0], labels[1], labels[2], start_item, save_item,
        bookmark_menu, page_clock, loop_timer, boxes, process };
    auto recording_device = std::make_unique<RecordingDevice>();
    RecordingDevice& device = *recording_device;
    MediaDeviceOwner recording([&recording_device] { return std::move(recording_device); });
    ChannelAndStop music(recording, page_clock, loop_timer, boxes, process, root);
    RecordingCues cues(walk, music.channel, device);
    RecordingDecoders decoders(walk);
    PageCounters counters;
    const ScenarioPages pages(lines);
    PagePresenter presenter(pages, controls, music.stop, counters, decoders, cues);

    auto record_texts = [&](std::int32_t page) {
        for (int k = 1; k <= 3; ++k) {
            if (!labels[k - 1].text().empty()) {
                walk.texts.push_back({ ScenarioPages::TextLine(page, k), k, labels[k - 1].text() });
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
        page_clock.SetEnabled(true);
        const std::size_t cues_before = walk.cues.size();
        presenter.TurnPage();
        if (counters.PageNo != page) {
            break; // no page to show: the page on screen stays
        }
        walk.last_page = page;
        record_texts(page);
        if (!page_clock.Enabled()) {
            walk.last_cue_applied = walk.cues.size() != cues_before;
            break;
        }
    }
    return walk;
}

} // namespace pavo
