#pragma once

#include "reader/story_reader.h"
#include "support/fake_media_device.h"
#include "support/fake_window.h"
#include "support/story_folder.h"

#include <fstream>
#include <memory>
#include <string>

namespace pavo::testing {

// A story reader over the window fakes and a fake media device, reading a
// story folder made for the test (pictures are fakes named by their line).
struct ReaderOverFakes {
    void WriteScenario(const std::string& text) const
    {
        std::ofstream(folder.path / "data" / "data.txt", std::ios::binary) << text;
    }
    StoryFolder folder;
    FakeWindow window;
    FakePictures pictures;
    FakeDecoderFactory decoders { window.log, pictures };
    std::unique_ptr<FakeMediaDevice> owned_device
        = std::make_unique<FakeMediaDevice>(window.log, folder.path);
    FakeMediaDevice& device = *owned_device; // the reader's, made by its first file cue
    MediaDeviceOwner music { [this] { return std::move(owned_device); } };
    StoryReader reader { folder.path, window.Controls(), music, decoders };
};

} // namespace pavo::testing
