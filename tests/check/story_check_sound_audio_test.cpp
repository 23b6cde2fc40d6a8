// The check opens a sound as the player does: for every kind of sound file,
// every file that once broke a decoder and every sound of the fuzz corpus,
// the player's music device (SDL's, on the dummy output) and the check come
// to the same verdict: refused (an error), silent (a warning that it plays
// as silence), or played.

#include "audio/sdl_music_device.h"
#include "check/story_check.h"
#include "core/program_errors.h"
#include "support/hostile_sounds.h"
#include "support/sound_table.h"
#include "support/story_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;

const fs::path kTests = fs::path(PAVO_TESTS_DIR);
const fs::path kSounds = kTests / "fixtures" / "sounds";
const fs::path kPicture = kTests.parent_path() / "demo" / "data" / "haru.jpg";
const fs::path kCorpus = kTests.parent_path() / "fuzz" / "corpus" / "sound_fuzz";

class Quiet final : public TextWidth {
public:
    int PixelWidth(const std::string&) override { return 0; }
    double CharacterWidth(char32_t) override { return 0; }
    int LineHeight() override { return 0; }
};

enum class Verdict { Refused, Silent, Plays };

std::ostream& operator<<(std::ostream& out, Verdict verdict)
{
    return out << (verdict == Verdict::Refused ? "refused" : verdict == Verdict::Silent ? "silent" : "plays");
}

Verdict PlayersVerdict(SdlMusicDevice& player, const fs::path& file)
{
    try {
        player.Open(file);
    } catch (const MediaDeviceError&) {
        return Verdict::Refused;
    }
    return player.Length() == 0 ? Verdict::Silent : Verdict::Plays;
}

// The check's verdict on `file` as page 1's cue.
Verdict ChecksVerdict(const fs::path& file, std::string& findings)
{
    testing::StoryFolder folder;
    const fs::path data = folder.path / "data";
    const std::string name = "cue" + file.extension().string();
    fs::copy_file(file, data / name);
    fs::copy_file(kPicture, data / "a.jpg");
    std::ofstream(data / "data.txt", std::ios::binary)
        << "a.jpg\r\n1\r\n2\r\n3\r\n" + name + "\r\nw\r\na.jpg\r\n1\r\n2\r\n3\r\non\r\nw\r\nend\r\n";
    Quiet width;
    const CheckReport report = CheckStory(folder.path, width);
    findings = FormatFindings(report);
    const auto on_the_cue = [&report](Finding::Severity severity, const char* code) {
        return std::any_of(report.findings.begin(), report.findings.end(), [&](const Finding& f) {
            return f.line == 5 && f.severity == severity && (code == nullptr || f.code == code);
        });
    };
    if (on_the_cue(Finding::Severity::Error, nullptr))
        return Verdict::Refused;
    if (on_the_cue(Finding::Severity::Warning, "sound-silent"))
        return Verdict::Silent;
    return Verdict::Plays;
}

// The files: the table's, the hostile ones, the corpus's (named by the first
// byte's choice of format, as the fuzz target names them).
std::vector<fs::path> Files(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const testing::TableSound& sound : testing::WriteSoundTable(folder / "table"))
        files.push_back(folder / "table" / sound.file);
    for (const testing::HostileSound& sound : testing::WriteHostileSounds(folder / "hostile"))
        files.push_back(folder / "hostile" / sound.file);
    fs::create_directories(folder / "corpus");
    static const char* const kExtensions[] = { ".wav", ".mid", ".mp3", ".ogg", ".flac" };
    for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus)) {
        const std::string bytes = testing::sound_table::Read(entry.path());
        if (bytes.empty())
            continue;
        const fs::path file = folder / "corpus"
            / (entry.path().filename().string() + kExtensions[static_cast<unsigned char>(bytes[0]) % 5]);
        testing::sound_table::Write(file, bytes.substr(1));
        files.push_back(file);
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CheckOpensSoundsAsThePlayer, AndComesToTheSameVerdictOnEveryFile)
{
    testing::StoryFolder scratch;
    SdlMusicDevice player;
    for (const fs::path& file : Files(scratch.path / "files")) {
        SCOPED_TRACE(file.parent_path().filename().string() + "/" + file.filename().string());
        std::string findings;
        EXPECT_EQ(ChecksVerdict(file, findings), PlayersVerdict(player, file)) << findings;
    }
}

// The files that once broke a decoder play as far as they are sound, or are
// refused at their cue.
TEST(HostileSounds, PlayOrAreRefusedAtTheirCue)
{
    testing::StoryFolder scratch;
    SdlMusicDevice player;
    for (const testing::HostileSound& sound : testing::WriteHostileSounds(scratch.path / "hostile")) {
        SCOPED_TRACE(sound.file);
        EXPECT_EQ(PlayersVerdict(player, scratch.path / "hostile" / sound.file),
            sound.plays ? Verdict::Plays : Verdict::Refused);
    }
}

} // namespace
} // namespace pavo
