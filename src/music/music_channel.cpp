#include "music/music_channel.h"

#include "core/data_path.h"

namespace pavo {
namespace {

constexpr const char* kKeepMusic = "on";
constexpr const char* kStopMusic = "off";

std::int64_t CueLineOf(std::int32_t page)
{
    return 6 * static_cast<std::int64_t>(page) - 2;
}

} // namespace

MusicChannel::MusicChannel(const ScenarioLines& lines, MediaDevice& MediaPlayer1, Timer& Timer1,
    Timer& Timer2, MessageBoxes& boxes, ProcessEnd& process, std::filesystem::path base)
    : lines_(lines)
    , MediaPlayer1_(MediaPlayer1)
    , Timer1_(Timer1)
    , Timer2_(Timer2)
    , boxes_(boxes)
    , process_(process)
    , base_(std::move(base))
{
}

void MusicChannel::SetMusic(const std::string& name, std::int32_t action)
{
    if (action == kStop) {
        // Nothing opened yet means silence already: nothing to stop.
        if (MediaPlayer1_.IsOpen()) {
            MediaPlayer1_.Stop();
        }
        return;
    }
    if (action != kStart) {
        return;
    }
    bool opened = false;
    try {
        MediaPlayer1_.Open(ResolveDataPath(name, base_));
        opened = true;
    } catch (...) {
        // Whatever the reason, a sound that cannot be opened ends the story.
    }
    if (!opened) {
        Timer1_.SetEnabled(false);
        Timer2_.SetEnabled(false);
        boxes_.CustomBox(kSoundErrorMessage);
        process_.EndProcess();
    }
    MediaPlayer1_.Play();
    Timer2_.SetInterval(MediaPlayer1_.RepeatsItself() ? kRepeatWatchInterval : kLoopInterval);
    Timer2_.SetEnabled(true);
}

void MusicChannel::ApplyCue(const std::string& cue)
{
    if (cue == kKeepMusic) {
        return;
    }
    if (cue == kStopMusic) {
        StopMusic();
        return;
    }
    SetMusic(cue, kStart);
}

void MusicChannel::ApplyResumeCue(std::int32_t page)
{
    std::int32_t k = page;
    while (k >= 1 && lines_.Line(CueLineOf(k)) == kKeepMusic) {
        --k;
    }
    if (k < 1) {
        // Every cue up to this page keeps the music, and page 1 had none.
        StopMusic();
        return;
    }
    ApplyCue(std::string(lines_.Line(CueLineOf(k))));
}

void MusicChannel::StopMusic()
{
    SetMusic(kStopMusic, kStop);
    Timer2_.SetEnabled(false);
}

void MusicChannel::Timer2Timer()
{
    const std::int32_t position = MediaPlayer1_.Position();
    const std::int32_t length = MediaPlayer1_.Length();
    if (position == length) {
        MediaPlayer1_.Rewind();
        MediaPlayer1_.Play();
    }
}

} // namespace pavo
