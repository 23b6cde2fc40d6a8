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
    explicit RecordingDecoder(StoryWalkVisitor& visitor)
        : visitor_(visitor)
    {
    }
    void Load(std::int64_t line, const std::string& picture_line, TextEncoding) override
    {
        visitor_.Picture(line, picture_line);
    }
    Bitmap Convert(Bitmap) override { return {}; }

private:
    StoryWalkVisitor& visitor_;
};

class RecordingDecoders final : public PictureDecoderFactory {
public:
    explicit RecordingDecoders(StoryWalkVisitor& visitor)
        : visitor_(visitor)
    {
    }
    std::unique_ptr<PictureDecoder> MakeDecoder() override
    {
        return std::make_unique<RecordingDecoder>(visitor_);
    }

private:
    StoryWalkVisitor& visitor_;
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
    RecordingCues(StoryWalkVisitor& visitor, MusicChannel& channel, RecordingDevice& device)
        : visitor_(visitor)
        , channel_(channel)
        , device_(device)
    {
    }
    void ApplyCue(const SoundCue& cue) override
    {
        device_.opened.reset();
        channel_.ApplyCue(cue);
        visitor_.Cue(cue.line, cue.text, device_.opened);
        ++applied;
    }

    std::size_t applied = 0;

private:
    StoryWalkVisitor& visitor_;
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

// The player's page presenter and music channel over recording controls.
struct RecordingPlayer {
    RecordingPlayer(const ScenarioLines& lines, const std::filesystem::path& root, StoryWalkVisitor& visitor)
        : pages(lines)
        , music(recording, window.Timer1, window.Timer2, window.boxes, window.process, root)
        , cues(visitor, music.channel, device)
        , decoders(visitor)
    {
    }

    StateOnlyWindow window;
    std::unique_ptr<RecordingDevice> recording_device = std::make_unique<RecordingDevice>();
    RecordingDevice& device = *recording_device;
    MediaDeviceOwner recording { [this] { return std::move(recording_device); } };
    const ScenarioPages pages;
    ChannelAndStop music;
    RecordingCues cues;
    RecordingDecoders decoders;
    PageCounters counters;
    PagePresenter presenter { pages, window.Controls(), music.stop, counters, decoders, cues };
};

} // namespace

bool WalkOpening(const ScenarioLines& lines, const std::filesystem::path& root, StoryWalkVisitor& visitor,
    std::int32_t page)
{
    RecordingPlayer player(lines, root, visitor);
    try {
        player.presenter.OpenAt(page);
    } catch (const ListIndexError&) {
        return false;
    } catch (const ProcessExit&) {
        return false;
    }
    return true;
}

StoryWalkEnd WalkStory(const ScenarioLines& lines, const std::filesystem::path& root,
    StoryWalkVisitor& visitor, std::int32_t last_page)
{
    StoryWalkEnd walk;
    RecordingPlayer player(lines, root, visitor);
    StateOnlyWindow& window = player.window;
    StateOnlyLabel* labels[] = { &window.Label1, &window.Label2, &window.Label3 };
    PageCounters& counters = player.counters;
    PagePresenter& presenter = player.presenter;
    RecordingCues& cues = player.cues;

    auto tell_texts = [&](std::int32_t page) {
        for (int k = 1; k <= 3; ++k) {
            if (!labels[k - 1]->text().empty()) {
                visitor.Text(
                    ScenarioPages::TextLine(page, k), k, labels[k - 1]->text(), labels[k - 1]->colour());
            }
        }
        visitor.PageShown(page);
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
    tell_texts(1);
    if (last_page <= 1) {
        walk.last_cue_applied = false;
        return walk;
    }
    // Each tick of the page clock, as the window's timer gives it, until the
    // presenter stops the clock.
    for (;;) {
        const std::int32_t page = counters.PageNo + 1;
        if (page <= counters.PageNo) {
            break; // the page number cannot grow further
        }
        window.Timer1.SetEnabled(true);
        const std::size_t cues_before = cues.applied;
        presenter.TurnPage();
        if (counters.PageNo != page) {
            break; // no page to show: the page on screen stays
        }
        walk.last_page = page;
        tell_texts(page);
        if (page == last_page) {
            walk.last_cue_applied = false;
            break;
        }
        if (!window.Timer1.Enabled()) {
            walk.last_cue_applied = cues.applied != cues_before;
            break;
        }
    }
    return walk;
}

} // namespace pavo
