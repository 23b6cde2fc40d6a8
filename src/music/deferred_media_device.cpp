/*
 * Answers music requests from a remembered file and a play flag until Arrive hands over the real
 * device; from then on each request is passed to it. Arrive returns the remembered sound to its
 * caller instead of opening it. Before that, play_ can be true only while open_ holds a file.
 */
#include "music/deferred_media_device.h"

#include "core/program_errors.h"
#include "music/sound_file_open.h"

#include <limits>
#include <stdexcept>

namespace pavo {

std::optional<DeferredMediaDevice::Pending> DeferredMediaDevice::Arrive(std::unique_ptr<MediaDevice> device)
{
    if (!device) {
        throw std::logic_error("no music device arrived");
    }
    if (device_) {
        throw std::logic_error("the music device has already arrived");
    }
    device_ = std::move(device);
    std::optional<Pending> pending;
    if (open_) {
        pending = Pending { *open_, play_ };
    }
    open_.reset();
    play_ = false;
    return pending;
}

void DeferredMediaDevice::Open(const std::filesystem::path& file)
{
    if (device_) {
        device_->Open(file);
        return;
    }
    // Closing comes before the check: when CheckSoundFile throws, nothing stays open, and a new
    // sound does not inherit the play flag of the last one.
    Close();
    CheckSoundFile(file);
    open_ = file;
}

bool DeferredMediaDevice::IsOpen() const
{
    return device_ ? device_->IsOpen() : open_.has_value();
}

void DeferredMediaDevice::Play()
{
    if (device_) {
        device_->Play();
        return;
    }
    RequireOpen();
    play_ = true;
}

void DeferredMediaDevice::Stop()
{
    if (device_) {
        device_->Stop();
        return;
    }
    RequireOpen();
    play_ = false;
}

void DeferredMediaDevice::Rewind()
{
    if (device_) {
        device_->Rewind();
        return;
    }
    RequireOpen(); // nothing played: the position is the start already
}

std::int32_t DeferredMediaDevice::Position()
{
    // Unlike Length, this does not throw before the device arrives when nothing is open.
    return device_ ? device_->Position() : 0;
}

std::int32_t DeferredMediaDevice::Length()
{
    if (device_) {
        return device_->Length();
    }
    RequireOpen();
    return std::numeric_limits<std::int32_t>::max();
}

void DeferredMediaDevice::Close()
{
    if (device_) {
        device_->Close();
        return;
    }
    open_.reset();
    play_ = false;
}

bool DeferredMediaDevice::RepeatsItself() const
{
    return device_ ? device_->RepeatsItself() : true;
}

// Before the device arrives, finishing the pass means never starting it.
void DeferredMediaDevice::FinishPass()
{
    if (device_) {
        device_->FinishPass();
        return;
    }
    RequireOpen();
    play_ = false;
}

void DeferredMediaDevice::RequireOpen() const
{
    if (!open_) {
        throw MediaDeviceError::NoDevice();
    }
}

} // namespace pavo
