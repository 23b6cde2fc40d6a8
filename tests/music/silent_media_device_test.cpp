#include "core/program_errors.h"
#include "music/silent_media_device.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";

TEST(SilentMediaDevice, OpensEveryFormatTheSdlDevicePlays)
{
    SilentMediaDevice device;
    for (const char* fixture : { "tone_200ms.wav", "tone_500ms.mid", "tone_200ms.mp3", "tone_200ms.ogg",
             "tone_200ms.flac", "no_samples.wav", "no_samples.flac" }) {
        SCOPED_TRACE(fixture);
        EXPECT_NO_THROW(device.Open(kSounds / fixture));
        EXPECT_TRUE(device.IsOpen());
    }
}

// The loop timer restarts a sound whose position equals its length: with
// nothing heard, nothing may look ended, not even a sound without samples.
TEST(SilentMediaDevice, NothingEnds)
{
    SilentMediaDevice device;
    EXPECT_EQ(device.Position(), 0);
    device.Open(kSounds / "no_samples.wav");
    for (const auto& step : std::vector<std::function<void()>> {
             [] {}, [&] { device.Play(); }, [&] { device.Rewind(); }, [&] { device.Stop(); } }) {
        step();
        EXPECT_NE(device.Position(), device.Length());
    }
    EXPECT_EQ(device.Length(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(device.Repeat(true));
    EXPECT_TRUE(device.Repeat(false));
}

TEST(SilentMediaDevice, RequestsWithoutAFileAreRefusedAsByTheSdlDevice)
{
    SilentMediaDevice device;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never opened" : "after a refused open");
        EXPECT_FALSE(device.IsOpen());
        EXPECT_THROW(device.Play(), MediaDeviceError);
        EXPECT_THROW(device.Stop(), MediaDeviceError);
        EXPECT_THROW(device.Rewind(), MediaDeviceError);
        EXPECT_THROW(device.Length(), MediaDeviceError);
        device.Open(kSounds / "tone_200ms.wav");
        EXPECT_THROW(device.Open(kSounds / "gone.wav"), MediaDeviceError);
    }
}

} // namespace
} // namespace pavo
