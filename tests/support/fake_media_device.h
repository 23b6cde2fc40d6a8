#pragma once

// A media device that plays nothing and writes what is asked of it into the
// event log shared with the window fakes ("open data/x.wav", "play", "stop",
// "rewind", "position", "length"; "repeat off" while a file is open, where it
// lets the sound that plays end its pass).

#include "core/program_errors.h"
#include "music/media_device.h"
#include "support/fake_window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace pavo::testing {

class FakeMediaDevice final : public MediaDevice {
public:
    // Opened paths are logged relative to `base`, so the log reads the way the
    // scenario names the files ("open data/x.wav").
    explicit FakeMediaDevice(EventLog& log, std::filesystem::path base = {})
        : log_(log)
        , base_(std::move(base))
    {
    }

    // Names (as logged, e.g. "data/bad.wav") whose Open fails. A folder never
    // opens either, as with the real device.
    std::set<std::string> failing;
    // What a failing Open throws; MediaDeviceError when not set.
    std::function<void()> open_error;
    // What Position() and Length() report while a file is open.
    std::int64_t position = 0;
    std::int64_t length = 1000;
    // What Repeat(true) answers: whether the device repeats the sound itself.
    bool repeats_itself = false;
    // The last Repeat() switch.
    bool repeating = true;
    // The last SetVolume(); 1 before any.
    double volume = 1.0;

    void Open(const std::filesystem::path& file) override
    {
        const std::string name = Shown(file);
        log_.push_back("open " + name);
        // Opening closes the file that was open, whatever happens next.
        open_ = false;
        opened_.clear();
        std::error_code error;
        if (failing.count(name) != 0 || std::filesystem::is_directory(file, error)) {
            if (open_error) {
                open_error();
            }
            throw MediaDeviceError("cannot open " + name);
        }
        open_ = true;
        opened_ = name;
    }
    bool IsOpen() const override { return open_; }
    void Play() override { Request("play"); }
    void Stop() override { Request("stop"); }
    void Rewind() override { Request("rewind"); }
    bool Repeat(bool on) override
    {
        repeating = on;
        if (!on && open_) {
            log_.push_back("repeat off");
        }
        return repeats_itself;
    }
    void SetVolume(double gain) override { volume = gain; }
    std::int64_t Position() override
    {
        log_.push_back("position");
        return open_ ? position : 0;
    }
    std::int64_t Length() override
    {
        Request("length");
        return length;
    }
    // The name of the open file, empty when none is.
    const std::string& opened() const { return opened_; }

private:
    std::string Shown(const std::filesystem::path& file) const
    {
        if (base_.empty()) {
            return file.generic_string();
        }
        return file.lexically_relative(base_).generic_string();
    }
    void Request(const char* what)
    {
        log_.push_back(what);
        if (!open_) {
            throw MediaDeviceError::NoDevice();
        }
    }

    EventLog& log_;
    std::filesystem::path base_;
    bool open_ = false;
    std::string opened_;
};

} // namespace pavo::testing
