#pragma once

#include "core/background_worker.h"
#include "music/sealed_bytes.h"
#include "music/sound_file_check.h"
#include "music/sound_format_checks.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pavo {

// A MIDI file as a cue opens it: its bytes, read whole and held once, and
// the song the check found in them.
struct CheckedMidi {
    std::shared_ptr<const SealedBytes> file;
    MidiSong song;

    // The standard MIDI data the synthesizer plays.
    std::span<const std::uint8_t> Song() const { return file->bytes().subspan(song.offset, song.size); }
    // A name the song alone can be read by (the whole file is the song),
    // or empty.
    std::string SongName() const
    {
        return song.offset == 0 && song.size == file->bytes().size() ? file->name() : std::string();
    }
};

// The MIDI check, made once per file and content. A MIDI file is read whole
// and checked event by event, which costs milliseconds a megabyte: the
// verdicts are kept with the bytes they were given, and the read-ahead
// worker reads and checks the file the next cue will open while the reader
// reads the page. A cue still reads the file itself and takes a verdict only
// for exactly the bytes it reads, so a file that changed in between is
// judged, and played, as it is now. Kept: the verdict of the file a cue
// opened last and the one checked ahead.
class CheckedMidiFiles {
public:
    explicit CheckedMidiFiles(BackgroundWorker& worker = ReadAheadWorker())
        : worker_(worker)
    {
    }
    // Gives up a check that runs ahead (it stops at its next event).
    ~CheckedMidiFiles();
    CheckedMidiFiles(const CheckedMidiFiles&) = delete;
    CheckedMidiFiles& operator=(const CheckedMidiFiles&) = delete;

    // Reads and checks `file` on the worker; a file asked for earlier is
    // forgotten, and its check given up if it runs. Whatever fails is left
    // for the cue to meet.
    void CheckAhead(const std::filesystem::path& file);

    // The check a cue makes of `file`, whose content `bytes` reads: the
    // verdict kept for this file when `bytes` reads exactly the bytes it was
    // given (a check of this file that runs ahead is waited for; one that
    // has not started is made here), otherwise a check of what `bytes`
    // reads. Throws SoundContentError as CheckSoundContent does.
    CheckedMidi Check(const std::filesystem::path& file, SoundBytes& bytes);

    // Waits until the check ahead is done (for tests and benchmarks).
    void Wait();
    // How many times a file's bytes were checked, ahead or at a cue (for
    // tests and benchmarks).
    std::size_t checks() const;

private:
    struct Verdict {
        std::filesystem::path file;
        std::shared_ptr<const SealedBytes> bytes;
        MidiSong song;
        std::optional<std::string> refusal; // why the check refused the bytes
    };

    // The worker's job: the file asked for, if it is still wanted.
    void Work();
    std::optional<Verdict> CheckFileAhead(const std::filesystem::path& file);
    // The verdict on `bytes` of `file`: one kept for the very same bytes, or
    // a new check.
    Verdict Judge(const std::filesystem::path& file, std::vector<std::uint8_t> bytes,
        const std::atomic<bool>* give_up = nullptr);
    // A kept verdict of `file`, if any; needs mutex_.
    std::optional<Verdict> KeptFor(const std::filesystem::path& file) const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    // Guarded by mutex_.
    std::optional<std::filesystem::path> asked_; // handed to the worker, not started
    std::optional<std::filesystem::path> checking_; // the worker's file
    std::optional<Verdict> ahead_;
    std::optional<Verdict> last_; // of the file a cue opened last
    std::size_t checks_ = 0;
    bool quit_ = false;
    std::atomic<bool> give_up_ { false }; // the worker's check is not wanted any more
    BackgroundWorker& worker_;
};

} // namespace pavo
