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
    ReaderControls Controls()
    {
        return ReaderControls { window.Image1, window.Image2, window.Label1, window.Label2, window.Label3,
            window.N18, window.N17, window.N16, window.Timer1, window.Timer2, window.boxes, window.process };
    }

    StoryFolder folder;
    FakeWindow window;
    FakePictures pictures;
    FakeDecoderFactory decoders { window.log, pictures };
    std::unique_ptr<FakeMediaDevice> owned_device
        = std::make_unique<FakeMediaDevice>(window.log, folder.path);
    FakeMediaDevice& device = *owned_device; // the reader's
    StoryReader reader { folder.path, Controls(), std::move(owned_device), decoders };
};

} // namespace pavo::testing
