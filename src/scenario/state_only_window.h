#pragma once

// The window's controls with nothing on a screen: each keeps what it is told,
// so the parts that read it back (whether an item is enabled, the clock's
// interval, a line's text, a pane's picture) run as in the window. For running
// a story without a window (the story check, the benchmarks) and for the
// tests, which give a log: every control then writes what is done to it into
// that one list, so the order of effects across controls can be checked.

#include "core/story_stop.h"
#include "core/window_controls.h"
#include "picture/image_pane.h"
#include "scenario/story_controls.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pavo {

using ControlLog = std::vector<std::string>;

// A control's name and the log it writes to, if any.
class LoggedControl {
protected:
    LoggedControl(std::string name, ControlLog* log)
        : name_(std::move(name))
        , log_(log)
    {
    }
    bool Logging() const { return log_ != nullptr; }
    void Note(const std::string& what) const
    {
        if (log_ != nullptr) {
            log_->push_back(name_ + what);
        }
    }

private:
    std::string name_;
    ControlLog* log_;
};

// Logs a picture by its pixel bytes as text: the tests' decoders write the
// picture's scenario line there.
class StateOnlyPane final : public ImagePane, private LoggedControl {
public:
    explicit StateOnlyPane(std::string name = {}, ControlLog* log = nullptr)
        : LoggedControl(std::move(name), log)
    {
    }
    void SetVisible(bool visible) override
    {
        visible_ = visible;
        Note(visible ? " show" : " hide");
    }
    void SendToBack() override { Note(" back"); }
    void SetPicture(Bitmap picture) override
    {
        picture_ = std::move(picture);
        if (Logging()) {
            Note(" picture " + PictureText());
        }
    }
    Bitmap TakePicture() override { return std::exchange(picture_, {}); }
    bool visible() const { return visible_; }
    const Bitmap& bitmap() const { return picture_; }
    std::string PictureText() const { return { picture_.pixels.begin(), picture_.pixels.end() }; }

private:
    bool visible_ = false;
    Bitmap picture_;
};

class StateOnlyLabel final : public TextLine, private LoggedControl {
public:
    explicit StateOnlyLabel(std::string name = {}, ControlLog* log = nullptr, std::string caption = {})
        : LoggedControl(std::move(name), log)
        , text_(std::move(caption))
    {
    }
    void SetText(const std::string& text) override
    {
        text_ = text;
        Note(" text '" + text + "'");
    }
    void SetFontColor(Rgb colour) override
    {
        colour_ = colour;
        Note(" colour " + std::to_string(colour.red) + "," + std::to_string(colour.green) + ","
            + std::to_string(colour.blue));
    }
    const std::string& text() const { return text_; }
    Rgb colour() const { return colour_; }

private:
    std::string text_;
    Rgb colour_ { 255, 255, 255 };
};

class StateOnlyItem final : public MenuItem, private LoggedControl {
public:
    explicit StateOnlyItem(std::string name = {}, ControlLog* log = nullptr)
        : LoggedControl(std::move(name), log)
    {
    }
    void SetEnabled(bool enabled) override
    {
        enabled_ = enabled;
        Note(enabled ? " enabled" : " disabled");
    }
    bool Enabled() const override { return enabled_; }

private:
    bool enabled_ = true;
};

class StateOnlyTimer final : public Timer, private LoggedControl {
public:
    explicit StateOnlyTimer(std::string name = {}, ControlLog* log = nullptr, bool enabled = false)
        : LoggedControl(std::move(name), log)
        , enabled_(enabled)
    {
    }
    void SetEnabled(bool enabled) override
    {
        enabled_ = enabled;
        Note(enabled ? " on" : " off");
    }
    bool Enabled() const override { return enabled_; }
    void SetInterval(std::uint32_t milliseconds) override { interval_ = milliseconds; }
    std::uint32_t Interval() const override { return interval_; }

private:
    bool enabled_;
    std::uint32_t interval_ = 4000;
};

// Shows nothing; keeps what each box would tell on standard error, in order.
class StateOnlyBoxes final : public MessageBoxes, private LoggedControl {
public:
    explicit StateOnlyBoxes(ControlLog* log = nullptr)
        : LoggedControl({}, log)
    {
    }
    std::vector<std::string> details;

protected:
    void Show(Kind kind, const std::string& text, const std::string& detail) override
    {
        const char* names[] = { "information box ", "custom box ", "error box " };
        Note(names[static_cast<int>(kind)] + text);
        details.push_back(detail);
    }
};

class StateOnlyProcessEnd final : public ProcessEnd, private LoggedControl {
public:
    explicit StateOnlyProcessEnd(ControlLog* log = nullptr)
        : LoggedControl({}, log)
    {
    }
    bool EndsWithStoryStop() const override { return ends_with_story_stop; }
    bool ends_with_story_stop = true;

protected:
    void OnEndProcess() override { Note("end process"); }
};

// The music's loop without a music channel: the loop timer alone.
class LoopTimerOnly final : public MusicLoop {
public:
    explicit LoopTimerOnly(Timer& loop_timer)
        : loop_timer_(loop_timer)
    {
    }
    void StopLooping() override { loop_timer_.SetEnabled(false); }

private:
    Timer& loop_timer_;
};

// All of the window's controls that a story works on, named as on the window.
struct StateOnlyWindow {
    explicit StateOnlyWindow(ControlLog* log = nullptr, std::string caption = {})
        : Image1("Image1", log)
        , Image2("Image2", log)
        , Label1("Label1", log, caption)
        , Label2("Label2", log, caption)
        , Label3("Label3", log, caption)
        , N18("N18", log)
        , N17("N17", log)
        , N16("N16", log)
        , Timer1("Timer1", log)
        , Timer2("Timer2", log)
        , boxes(log)
        , process(log)
    {
    }
    StateOnlyWindow(const StateOnlyWindow&) = delete;
    StateOnlyWindow& operator=(const StateOnlyWindow&) = delete;

    StateOnlyPane Image1;
    StateOnlyPane Image2;
    StateOnlyLabel Label1;
    StateOnlyLabel Label2;
    StateOnlyLabel Label3;
    StateOnlyItem N18; // the start item
    StateOnlyItem N17; // the bookmark-saving item
    StateOnlyItem N16; // its menu
    StateOnlyTimer Timer1; // the page clock
    StateOnlyTimer Timer2; // the loop timer
    StateOnlyBoxes boxes;
    StateOnlyProcessEnd process;
    LoopTimerOnly loop { Timer2 };
    StoryStop stop { Timer1, loop, boxes, process }; // for a story without a music channel

    StoryControls Controls()
    {
        return StoryControls { Image1, Image2, Label1, Label2, Label3, N18, N17, N16, Timer1, Timer2, boxes,
            process };
    }
    // The pane on screen: exactly one is visible after every page shown.
    const StateOnlyPane& ShownPane() const { return Image1.visible() ? Image1 : Image2; }
};

} // namespace pavo
