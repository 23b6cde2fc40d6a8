#include "music/silent_media_device.h"

#include "core/program_errors.h"
#include "music/sound_file.h"

#include <limits>

namespace pavo {

void SilentMediaDevice::Open(const std::filesystem::path& file)
{
    open_ = false;
    OpenSound(file);
    open_ = true;
}

std::int64_t SilentMediaDevice::Length()
{
    RequireOpen();
    return std::numeric_limits<std::int64_t>::max();
}

void SilentMediaDevice::RequireOpen() const
{
    if (!open_) {
        throw MediaDeviceError::NoDevice();
    }
}

} // namespace pavo
