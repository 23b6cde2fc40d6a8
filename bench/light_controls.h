#pragma once

// The window's controls reduced to what a page turn needs to cost: panes keep
// their bitmap as the real one does, everything else does nothing.

#include "core/sound_cues.h"
#include "core/state_only_controls.h"
#include "core/window_controls.h"
#include "picture/image_pane.h"
#include "scenario/page_presenter.h"

#include <cstdio>
#include <cstdlib>

namespace pavo::bench {

class KeepingPane final : public ImagePane {
public:
    void SetVisible(bool) override { }
    void SendToBack() override { }
    void SetPicture(Bitmap picture) override { picture_ = std::move(picture); }
    Bitmap TakePicture() override { return std::move(picture_); }
    const Bitmap& picture() const { return picture_; }

private:
    Bitmap picture_;
};

class SilentLine final : public TextLine {
public:
    void SetText(const std::string&) override { }
    void SetFontColor(Rgb) override { }
};

// A box in a benchmark means the story was not what it should be: stop.
class FailingBoxes final : public MessageBoxes {
protected:
    void Show(Kind, const std::string& text, const std::string&) override { Fail(text); }

private:
    [[noreturn]] static void Fail(const std::string& text)
    {
        std::fprintf(stderr, "benchmark: unexpected message box: %s\n", text.c_str());
        std::exit(1);
    }
};

class NoProcessEnd final : public ProcessEnd {
protected:
    void OnEndProcess() override { }
};

class SilentCues final : public SoundCues {
public:
    void ApplyCue(const SoundCue&) override { }
};

struct LightWindow {
    KeepingPane Image1, Image2;
    SilentLine Label1, Label2, Label3;
    StateOnlyItem N18, N17, N16;
    StateOnlyTimer Timer1 { 4000 }, Timer2 { 4000 };
    FailingBoxes boxes;
    NoProcessEnd process;
    StoryStop stop { Timer1, Timer2, boxes, process };

    StoryControls Controls()
    {
        return StoryControls { Image1, Image2, Label1, Label2, Label3, N18, N17, N16, Timer1, Timer2, boxes,
            process };
    }
};

} // namespace pavo::bench
