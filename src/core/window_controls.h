#pragma once

#include "core/program_errors.h"

#include <cstdint>
#include <string>

namespace pavo {

// The window's controls as the plain-C++ parts of the program see them.
// TForm1 implements them with Qt widgets; tests implement them with fakes.

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class TextLine {
public:
    virtual ~TextLine() = default;
    // The text to show, UTF-8 (the page presenter decodes the scenario's).
    virtual void SetText(const std::string& utf8) = 0;
    virtual void SetFontColor(Rgb colour) = 0;
};

class MenuItem {
public:
    virtual ~MenuItem() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetInterval(std::uint32_t milliseconds) = 0;
    virtual std::uint32_t Interval() const = 0;
};

// Modal boxes with a single OK button; texts are UTF-8. Every box is also
// told on standard error as one line: `detail` says there, in English, what
// happened, to which file (as the scenario names it and as found on disk) and
// why; without it the line says what the box says.
class MessageBoxes {
public:
    enum class Kind { Information, Custom, Error };

    virtual ~MessageBoxes() = default;
    void InformationBox(const std::string& text, const std::string& detail = {})
    {
        Show(Kind::Information, text, detail);
    }
    void CustomBox(const std::string& text, const std::string& detail = {})
    {
        Show(Kind::Custom, text, detail);
    }
    void ErrorBox(const std::string& text, const std::string& detail = {})
    {
        Show(Kind::Error, text, detail);
    }

protected:
    virtual void Show(Kind kind, const std::string& text, const std::string& detail) = 0;
};

class ProcessEnd {
public:
    virtual ~ProcessEnd() = default;
    // Ends the process with exit status 0 after the usual clean-up. Throws
    // ProcessExit, so the running handler stops here and unwinds to the event
    // loop, which then ends.
    [[noreturn]] void EndProcess()
    {
        OnEndProcess();
        throw ProcessExit {};
    }

    // Whether a story stop ends the process too, as it does for a reader;
    // for an author (F5, --watch, --page) only the story stops and the
    // window stays.
    virtual bool EndsWithStoryStop() const { return true; }

protected:
    // What must happen at once, before the running handler unwinds.
    virtual void OnEndProcess() = 0;
};

} // namespace pavo
