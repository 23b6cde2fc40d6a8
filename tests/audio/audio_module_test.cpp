// The program's loader over real module files: the built audio module, a
// module of another interface version, a file that is no module, none.

#include "core/program_errors.h"
#include "music/audio_module_loader.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kModule = PAVO_TEST_AUDIO_MODULE;
const fs::path kOtherVersion = PAVO_TEST_OTHER_VERSION_MODULE;

struct Scratch {
    Scratch()
        : path(fs::temp_directory_path() / ("pavo_module_" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Scratch() { fs::remove_all(path); }
    fs::path path;
};

TEST(AudioModule, TheBuiltModuleLoadsAndMakesADevice)
{
    const LoadedAudioModule loaded = LoadAudioModule(kModule);
    ASSERT_NE(loaded.module, nullptr) << loaded.why_not;
    EXPECT_EQ(loaded.module->version, kAudioModuleVersion);
    std::unique_ptr<MediaDevice> device = loaded.module->make_device();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsOpen());
    // The device's own checks, with its errors, from inside the module.
    EXPECT_THROW(device->Open("/nonexistent/x.wav"), MediaDeviceError);
    device->Open(fs::path(__FILE__).parent_path().parent_path() / "fixtures/sounds/tone_200ms.wav");
    EXPECT_TRUE(device->IsOpen());
    EXPECT_EQ(device->Length(), 200);
    loaded.module->prepare_midi(*device);
    device.reset();
    // Loaded again, it is the same module.
    EXPECT_EQ(LoadAudioModule(kModule).module, loaded.module);
}

TEST(AudioModule, WhatIsNoModuleOfThisVersionGivesAReason)
{
    Scratch scratch;
    std::ofstream(scratch.path / "pavolinde-audio.so") << "not a module\n";
    const fs::path not_elf = scratch.path / "pavolinde-audio.so";
    struct Case {
        fs::path file;
        std::string reason;
    };
    const Case cases[] = {
        { scratch.path / "missing.so", "there is no " + (scratch.path / "missing.so").string() },
        { not_elf, not_elf.string() },
        { kOtherVersion, "is an audio module of version 999, the program needs version 1" },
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
    if (!fs::exists(library)) {
        GTEST_SKIP() << "no " << library;
    }
    EXPECT_THAT(LoadAudioModule(library).why_not, HasSubstr("is not the program's audio module"));
}

TEST(AudioModule, ThePlacesAreBesideTheProgramAndTheInstalledFolderOnly)
{
    EXPECT_THAT(AudioModulePlaces("/usr/bin/pavolinde", "../lib/x86_64-linux-gnu/pavolinde"),
        ::testing::ElementsAre(
            "/usr/bin/pavolinde-audio.so", "/usr/lib/x86_64-linux-gnu/pavolinde/pavolinde-audio.so"));
    // Never relative to the working directory.
    EXPECT_THAT(AudioModulePlaces("pavolinde", "../lib/pavolinde"), ::testing::IsEmpty());
    EXPECT_THAT(AudioModulePlaces({}, "../lib/pavolinde"), ::testing::IsEmpty());
}

TEST(AudioModule, TheFirstPlaceThatLoadsWinsAndOtherwiseEachReasonIsTold)
{
    Scratch scratch;
    const fs::path missing = scratch.path / "pavolinde-audio.so";
    const LoadedAudioModule found = LoadAudioModuleFrom({ missing, kModule });
    EXPECT_NE(found.module, nullptr) << found.why_not;
    const LoadedAudioModule none = LoadAudioModuleFrom({ missing, kOtherVersion });
    EXPECT_EQ(none.module, nullptr);
    EXPECT_THAT(none.why_not, HasSubstr("there is no " + missing.string() + "; " + kOtherVersion.string()));
    EXPECT_FALSE(LoadAudioModuleFrom({}).why_not.empty());
}

TEST(AudioModule, TheRunningExecutableIsKnown)
{
    const fs::path executable = RunningExecutable();
    EXPECT_TRUE(executable.is_absolute());
    EXPECT_EQ(executable.filename(), "audio_module_tests");
}

} // namespace
} // namespace pavo
