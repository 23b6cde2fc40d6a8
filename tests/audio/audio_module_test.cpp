// The program's loader over real module files: the built audio module, a
// module of another interface version, a file that is no module, none.

#include "core/program_errors.h"
#include "music/audio_module_loader.h"
#include "music/music_device_loading.h"
#include "music/sound_needs.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Both paths come from macros the build defines. They have to be absolute, since the loader
// refuses a bare file name before it looks for the file.
const fs::path kModule = PAVO_TEST_AUDIO_MODULE;
const fs::path kOtherVersion = PAVO_TEST_OTHER_VERSION_MODULE;

// The process id in the folder's name keeps test programs running at the same time apart. Two of
// these alive in one process would share the folder, and the second would empty it under the
// first, so each test holds one at a time.
struct Scratch {
    Scratch()
        : path(fs::temp_directory_path() / ("pavo_module_" + std::to_string(::getpid())))
    {
        // A run that ended early may have left a folder under the same process id; removing it
        // first makes every test start from an empty one.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

TEST(AudioModule, TheBuiltModuleLoadsAndMakesADevice)
{
    const LoadedAudioModule loaded = LoadAudioModule(kModule);
    // An ASSERT, because the lines after it go through the module pointer; on failure the loader's
    // own reason is printed.
    ASSERT_NE(loaded.module, nullptr) << loaded.why_not;
    EXPECT_EQ(loaded.module->version, kAudioModuleVersion);
    std::unique_ptr<MediaDevice> device = loaded.module->make_device(ReadAheadWorker());
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsOpen());
    // The device's own checks, with its errors, from inside the module.
    EXPECT_THROW(device->Open("/nonexistent/x.wav"), MediaDeviceError);
    // Two parent_path() calls lead from tests/audio/audio_module_test.cpp to tests, where fixtures
    // lies. This relies on __FILE__ naming a path that can be reached when the test runs.
    device->Open(fs::path(__FILE__).parent_path().parent_path() / "fixtures/sounds/tone_200ms.wav");
    EXPECT_TRUE(device->IsOpen());
    // The length is in milliseconds: the 200 ms tone gives exactly 200.
    EXPECT_EQ(device->Length(), 200);
    loaded.module->prepare_midi(*device);
    device.reset();
    // Loaded again, it is the same module.
    EXPECT_EQ(LoadAudioModule(kModule).module, loaded.module);
}

TEST(AudioModule, WhatIsNoModuleOfThisVersionGivesAReason)
{
    Scratch scratch;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader reads the file.
    std::ofstream(scratch.path / "pavolinde-audio.so") << "not a module\n";
    const fs::path not_elf = scratch.path / "pavolinde-audio.so";
    // The reason is a part of the message, not the whole. For the text file just its path is
    // expected, which leaves the wording after it free.
    struct Case {
        fs::path file;
        std::string reason;
    };
    const Case cases[] = {
        { scratch.path / "missing.so", "there is no " + (scratch.path / "missing.so").string() },
        { not_elf, not_elf.string() },
        { kOtherVersion,
            "is an audio module of version 999, the program needs version "
                + std::to_string(kAudioModuleVersion) },
        { "pavolinde-audio.so", "pavolinde-audio.so is not an absolute path" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const LoadedAudioModule loaded = LoadAudioModule(c.file);
        EXPECT_EQ(loaded.module, nullptr);
        EXPECT_THAT(loaded.why_not, HasSubstr(c.reason));
    }
}

// A shared library without the entry point is not taken for the module.
TEST(AudioModule, ALibraryWithoutTheEntryPointIsNotTheModule)
{
    const fs::path library = "/lib/x86_64-linux-gnu/libm.so.6";
    // The path belongs to one architecture and distribution layout; elsewhere the test is skipped,
    // not failed.
    if (!fs::exists(library)) {
        GTEST_SKIP() << "no " << library;
    }
    EXPECT_THAT(LoadAudioModule(library).why_not, HasSubstr("is not the program's audio module"));
}

// A module that cannot be trusted or is not whole is refused before any of
// its code runs: a cut-short library would crash the loader (SIGBUS), and a
// library in a folder others can write may be anybody's.
TEST(AudioModule, AnUntrustedOrDamagedModuleIsRefusedWithoutLoadingIt)
{
    // The size of the built module serves for its copies too. The multiplication comes first in
    // size * 6 / 10: 1000 bytes become 600, while 6 / 10 alone would be 0 in integers.
    const auto size = fs::file_size(kModule);
    struct Case {
        const char* name;
        // Changes one thing about a fresh copy, its folder or the file itself, just before it is
        // loaded.
        std::function<void(const fs::path& folder, const fs::path& module)> spoil;
        // Empty means that the copy must load.
        std::string reason;
    };
    const Case cases[] = {
        { "unspoilt", [](auto&, auto&) {}, "" },
        { "cut_short", [size](auto&, auto& module) { fs::resize_file(module, size * 6 / 10); },
            "is damaged: it is cut short" },
        { "headers_only", [](auto&, auto& module) { fs::resize_file(module, 64); },
            "is damaged: it is cut short" },
        { "folder_writable_by_all",
            [](auto& folder, auto&) {
                // Adding keeps the bits set before: 0750 becomes 0752.
                fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
            },
            "its folder can be written by others than its owner" },
        { "folder_writable_by_the_group",
            [](auto& folder, auto&) {
                fs::permissions(folder, fs::perms::group_write, fs::perm_options::add);
            },
            "its folder can be written by others than its owner" },
        { "module_writable_by_all",
            [](auto&, auto& module) {
                fs::permissions(module, fs::perms::others_write, fs::perm_options::add);
            },
            "it can be written by others than its owner" },
        { "module_of_another_user",
            [](auto&, auto& module) {
                // Giving a file to another user takes root. Other users repeat the writable case
                // instead, and the expected reason below is chosen by the same test, so the two
                // must change together.
                if (::geteuid() == 0) {
                    ASSERT_EQ(::chown(module.c_str(), 65534, 65534), 0);
                } else {
                    fs::permissions(module, fs::perms::others_write, fs::perm_options::add);
                }
            },
            ::geteuid() == 0 ? "it belongs to another user" : "it can be written by others" },
    };
    // An unspoilt copy (in a folder of its own, never changed once loaded)
    // loads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew in each round: the folder of the round before is gone by then, so no changed
        // permission or shortened file carries over.
        Scratch scratch;
        const fs::path folder = scratch.path / "lib";
        fs::create_directory(folder);
        // Sets the mode to exactly 0750 whatever the umask. With a umask of 002 the new folder
        // would be writable by its group, and even the unspoilt copy would be refused.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        const fs::path module = folder / "pavolinde-audio.so";
        fs::copy_file(kModule, module);
        fs::permissions(module, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        c.spoil(folder, module);
        const LoadedAudioModule loaded = LoadAudioModule(module);
        // The unspoilt case shows that the set-up itself is accepted, so the refusals of the other
        // cases come from what spoil changed.
        if (c.reason.empty()) {
            EXPECT_NE(loaded.module, nullptr) << loaded.why_not;
            continue;
        }
        EXPECT_EQ(loaded.module, nullptr);
        EXPECT_THAT(loaded.why_not, HasSubstr(module.string() + " is not loaded: "));
        EXPECT_THAT(loaded.why_not, HasSubstr(c.reason));
    }
}

TEST(AudioModule, ThePlacesAreBesideTheProgramInTheBuildTreeAndTheInstalledFolderOnly)
{
    const fs::path installed = "/usr/lib/x86_64-linux-gnu/pavolinde/pavolinde-audio.so";
    // The relative folder is joined to the program's own and normalized: /usr/bin/../lib becomes
    // /usr/lib. The program is not in /src/build, so no place beside it is listed.
    EXPECT_THAT(AudioModulePlaces("/usr/bin/pavolinde", "../lib/x86_64-linux-gnu/pavolinde", "/src/build"),
        ::testing::ElementsAre(installed));
    // In the build folder the place beside the program comes first, and so wins when both hold a
    // module.
    EXPECT_THAT(AudioModulePlaces("/src/build/pavolinde", "../lib/x86_64-linux-gnu/pavolinde", "/src/build"),
        ::testing::ElementsAre(
            "/src/build/pavolinde-audio.so", "/src/lib/x86_64-linux-gnu/pavolinde/pavolinde-audio.so"));
    // A copy of the program elsewhere looks in its installed folder only.
    EXPECT_THAT(AudioModulePlaces("/tmp/x/bin/pavolinde", "../lib/pavolinde", "/src/build"),
        ::testing::ElementsAre("/tmp/x/lib/pavolinde/pavolinde-audio.so"));
    // Never relative to the working directory.
    EXPECT_THAT(AudioModulePlaces("pavolinde", "../lib/pavolinde", "."), ::testing::IsEmpty());
    // Without a known program path there is no place at all, even though the build folder is
    // absolute.
    EXPECT_THAT(AudioModulePlaces({}, "../lib/pavolinde", "/src/build"), ::testing::IsEmpty());
}

TEST(AudioModule, TheFirstPlaceThatLoadsWinsAndOtherwiseEachReasonIsTold)
{
    Scratch scratch;
    const fs::path missing = scratch.path / "pavolinde-audio.so";
    // A place that fails does not end the search: the missing file comes first and the built
    // module is still found.
    const LoadedAudioModule found = LoadAudioModuleFrom({ missing, kModule });
    EXPECT_NE(found.module, nullptr) << found.why_not;
    const LoadedAudioModule none = LoadAudioModuleFrom({ missing, kOtherVersion });
    EXPECT_EQ(none.module, nullptr);
    // The reasons stand in the order of the places, joined by "; ".
    EXPECT_THAT(none.why_not, HasSubstr("there is no " + missing.string() + "; " + kOtherVersion.string()));
    // An empty list of places has no reasons to join, yet the caller still gets a text to show.
    EXPECT_FALSE(LoadAudioModuleFrom({}).why_not.empty());
}

TEST(AudioModule, TheRunningExecutableIsKnown)
{
    const fs::path executable = RunningExecutable();
    // AudioModulePlaces gives nothing for a relative program path, so the lookup depends on this.
    EXPECT_TRUE(executable.is_absolute());
    EXPECT_EQ(executable.filename(), "audio_module_tests");
}

// The device loads on a thread of its own, only for a story with sound;
// Take() waits for it and tells a missing module once.
struct LoadingCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    // A function, not a value, so that a case can throw while the needs are worked out.
    std::function<SoundNeeds()> needs;
    bool module_there;
    bool device;
    std::string told; // on standard error, empty for nothing
};

class MusicDeviceLoadingTest : public ::testing::TestWithParam<LoadingCase> { };

// Runs once for each case of the list below, with standard error captured around the whole life of
// the loading object.
TEST_P(MusicDeviceLoadingTest, MakesTheDeviceOnlyWhenTheStoryNeedsIt)
{
    const LoadingCase& c = GetParam();
    Scratch scratch;
    const fs::path missing = scratch.path / "pavolinde-audio.so";
    ::testing::internal::CaptureStderr();
    {
        // The inner scope ends this object before the captured text is read, so anything written
        // up to its destruction is counted.
        MusicDeviceLoading loading(c.needs, { c.module_there ? kModule : missing });
        std::unique_ptr<MediaDevice> device = loading.Take();
        EXPECT_EQ(device != nullptr, c.device);
        // The first call handed over the device, if there was one; a second gives null in every
        // case.
        EXPECT_EQ(loading.Take(), nullptr) << "once";
    }
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (c.told.empty()) {
        EXPECT_EQ(told, "");
    } else {
        // Compared whole, so a message told twice would fail. The path is added here because the
        // scratch folder differs from run to run.
        EXPECT_EQ(told, "pavolinde: " + c.told + missing.string() + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MusicDeviceLoadingTest,
    ::testing::Values(LoadingCase { "no_sound", [] { return SoundNeeds {}; }, true, false, "" },
        LoadingCase { "no_sound_no_module", [] { return SoundNeeds {}; }, false, false, "" },
        LoadingCase { "a_wav",
            [] {
                return SoundNeeds { true, false };
            },
            true, true, "" },
        LoadingCase { "a_midi_file",
            [] {
                return SoundNeeds { true, true };
            },
            true, true, "" },
        LoadingCase { "no_module",
            [] {
                // The same needs as a_wav; just the absent module makes the difference. With no
                // sound needed, the same absence is not told.
                return SoundNeeds { true, false };
            },
            false, false, "music is off: there is no " },
        // The window's start-up tells what is wrong with the story.
        LoadingCase { "an_unreadable_story", []() -> SoundNeeds { throw std::runtime_error("no scenario"); },
            true, false, "" }),
    [](const auto& info) { return info.param.name; });

TEST(SoundNeeds, FileCuesNeedTheDeviceAndMidiTheSynthesizer)
{
    struct Case {
        std::vector<std::string> cues;
        bool sound;
        bool midi;
    };
    // What one cue asks for stays set: "b.MID" followed by "off" still needs both. The extension
    // is matched in any case, but "on" and "off" count as switches in lower case.
    const Case cases[] = {
        { {}, false, false },
        { { "on", "off", "on" }, false, false },
        { { "on", "a.wav" }, true, false },
        { { "ON" }, true, false }, // a file name, as for the channel
        { { "" }, true, false }, // the empty cue names data\, which cannot be opened
        { { "b.MID", "off" }, true, true },
        { { "c.rmi" }, true, true },
        { { "d.midi" }, true, true },
    };
    for (const Case& c : cases) {
        // Starts fresh for each case, since AddCue adds to what earlier cues asked for.
        SoundNeeds needs;
        for (const std::string& cue : c.cues) {
            needs.AddCue(cue);
        }
        EXPECT_EQ(needs.sound, c.sound) << ::testing::PrintToString(c.cues);
        EXPECT_EQ(needs.midi, c.midi) << ::testing::PrintToString(c.cues);
    }
}

} // namespace
} // namespace pavo
