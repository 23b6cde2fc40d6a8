#pragma once

#include "app/action_menu_item.h"
#include "app/image_pane_widget.h"
#include "app/page_fit.h"
#include "app/qt_countdown.h"
#include "app/scroll_canvas.h"
#include "app/text_label_widget.h"
#include "core/handler_guard.h"
#include "core/vcl_timer.h"
#include "music/media_device.h"
#include "music/music_channel.h"
#include "picture/scenario_picture_decoder.h"
#include "reader/story_reader.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

namespace pavo {

// The player's one window. It owns the controls, the timers and the menu, and
// forwards every menu command and timer tick to the story reader.
class TForm1 final : public QMainWindow, private ProcessEnd {
    Q_OBJECT
public:
    struct Options {
        // Called when the program must end; by default it ends the event loop.
        std::function<void()> end_application;
        // Quantize pictures to 236 colours, as for a display of 8 bits or fewer.
        bool few_colours = false;
        // Waits for the music device that takes over from the one the window
        // is made with (MusicChannel::ExpectDevice); none: that one stays.
        MusicChannel::DeviceArrival music_device;
    };

    // Runs the start-up: checks and loads the scenario of the story folder
    // `story_root` (the folder that holds data/) and shows page 1. Throws
    // ProcessExit when the program must end before the window is shown, and
    // passes other errors on.
    TForm1(std::filesystem::path story_root, MessageBoxes& boxes, std::unique_ptr<MediaDevice> device,
        Options options);
    ~TForm1() override;

    // Shows the window centred on the desktop, made smaller where the screen
    // cannot hold it.
    void ShowCentred();

    // Takes the music device of Options::music_device now, unless a cue took
    // it already. Runs as a handler: an error making the device is shown in
    // the error box and ends the program, as when it is made before the
    // window; a sound the device cannot open ends the story with the sound
    // error.
    void ConnectMusicDevice();

    // Event handlers.
    void Timer1Timer();
    void Timer2Timer();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void N10Click();
    void N11Click();
    void N12Click();
    void N14Click();
    void N15Click();
    void N17Click();
    void N18Click();
    void N19Click();
    void N21Click();
    // The window's keys and clicks (not menu shortcuts): Space, Right, Page
    // Down and a click on the page turn the page; F11 switches full screen on
    // and off, Esc leaves it; Ctrl+Q quits as N21 does.
    void TurnPageByHand();
    void ToggleFullScreen();
    void LeaveFullScreen();

    bool FullScreen() const { return full_screen_; }
    // Where the page is in the client area below the menu bar, and its scale.
    QRect ShownPage() const;
    double PageScale() const { return page_fit_.factor(); }

    // The page as assistive technologies name and describe it: its number
    // and its picture file.
    QString PageName() const;
    QString PageDescription() const;

    bool Ending() const { return guard_.Ending(); }
    const PageCounters& counters() const { return reader_.counters(); }
    // The pictures' decoders, which also read the next page's picture ahead.
    ScenarioPictureDecoderFactory& pictures() { return decoders_; }

    // The controls, in creation order (the image panes and text lines also
    // stack in this order, bottom first).
private:
    QScrollArea scroll_area_;
    ScrollCanvas canvas_;

public:
    ImagePaneWidget Image2;
    ImagePaneWidget Image1;
    TextLabelWidget Label1;
    TextLabelWidget Label2;
    TextLabelWidget Label3;

private:
    QtCountdown countdown1_;
    QtCountdown countdown2_;

public:
    VclTimer Timer1; // page clock
    VclTimer Timer2; // music loop timer

    QMenu N1;
    QAction N18;
    QAction N21;
    QMenu N2;
    QAction N3, N4, N5, N6, N7, N8, N9, N10, N11, N12;
    QMenu N13;
    QAction N15;
    QAction N14;
    QMenu N16;
    QAction N17;
    QAction N19;

private:
    void OnEndProcess() override;
    void BuildMenu();
    void Connect(QAction& action, void (TForm1::*handler)());
    void AddKey(QShortcut& key, QKeySequence sequence, void (TForm1::*handler)());
    void EnterFullScreen();
    void FitIntoScreen();
    void RestoreScroll();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void AnnouncePageIfTurned();

    MessageBoxes& boxes_;
    HandlerGuard guard_;
    ActionMenuItem n18_item_;
    ActionMenuItem n17_item_;
    ActionMenuItem n16_item_;
    ScenarioPictureDecoderFactory decoders_;
    QTimer prefetch_timer_;
    StoryReader reader_;

    PageFit page_fit_;
    QShortcut space_key_ { this };
    QShortcut right_key_ { this };
    QShortcut page_down_key_ { this };
    QShortcut full_screen_key_ { this };
    QShortcut escape_key_ { this };
    QShortcut quit_key_ { this };
    bool full_screen_ = false;
    // The window as it was before full screen.
    QRect normal_geometry_;
    Qt::WindowStates normal_state_;
    QPoint normal_scroll_;
    QSize normal_viewport_;
    bool scroll_to_restore_ = false;
    // The page assistive technologies were last told of.
    std::int32_t announced_page_ = 0;
};

} // namespace pavo
