#pragma once

#include "music/media_device.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace pavo {

// The one music device of the run, which the stories opened in the window one
// after another play on: made the first time a sound file is opened, so that
// a story without a sound file never opens audio.
class MediaDeviceOwner {
public:
    using Maker = std::function<std::unique_ptr<MediaDevice>()>;

    explicit MediaDeviceOwner(Maker make)
        : make_(std::move(make))
    {
    }

    // The device, made by the first call; what making it throws is thrown
    // here, and the next call tries again.
    MediaDevice& Get()
    {
        if (!device_) {
            std::unique_ptr<MediaDevice> device = make_();
            if (!device) {
                throw std::logic_error("no music device was made");
            }
            if (volume_) {
                device->SetVolume(*volume_);
            }
            device_ = std::move(device);
        }
        return *device_;
    }

    // The device once made, otherwise nullptr.
    MediaDevice* Made() const { return device_.get(); }

    // The reader's volume (MediaDevice::SetVolume), also for a device made
    // later.
    void SetVolume(double gain)
    {
        volume_ = gain;
        if (device_) {
            device_->SetVolume(gain);
        }
    }

private:
    Maker make_;
    std::optional<double> volume_;
    std::unique_ptr<MediaDevice> device_;
};

} // namespace pavo
