#pragma once

#include "app/action_menu_item.h"
#include "app/background_check.h"
#include "app/history_window.h"
#include "app/image_pane_widget.h"
#include "app/key_help_window.h"
#include "app/menu_bar_style.h"
#include "app/notice_label.h"
#include "app/page_fit.h"
#include "app/qt_timer.h"
#include "app/scroll_canvas.h"
#include "app/story_watch.h"
#include "app/text_band_widget.h"
#include "app/text_label_widget.h"
#include "core/handler_guard.h"
#include "core/wheel_notches.h"
#include "music/media_device_owner.h"
#include "music/music_channel.h"
#include "picture/scenario_picture_decoder.h"
#include "reader/reader_texts.h"
#include "reader/story_reader.h"
#include "settings/settings_files.h"
#include "settings/sound_level.h"
#include "settings/view_settings.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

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
        // Where the last folder chosen is kept (the story dialog).
        SettingsPlaces places;
        // Keep the page on screen for "carry on" (in the state folder) when
        // the window closes, quits or opens another story.
        bool keep_reading_place = false;
        // F5 and --watch: checks the story in `story_root` before it is read
        // again, on a worker thread (no widget may be touched there). By
        // default CheckStory with the text lines' font.
        std::function<CheckReport(const std::filesystem::path& story_root)> check_story;
        // Told what the check found, on the window's thread, before the story
        // is read again (main writes it to standard error).
        std::function<void(const CheckReport&)> findings_found;
        // An author's window (--page, --watch; F5 makes one): a picture or
        // sound that cannot be opened stops the story, not the program.
        bool authoring = false;
        // --watch: the story is read again as F5 reads it whenever its
        // scenario or a file it names changes.
        bool watch = false;
    };

    // Runs the start-up: checks and loads the scenario of the story folder
    // `story_root` (the folder that holds data/) and shows page 1. Throws
    // ProcessExit when the program must end before the window is shown, and
    // passes other errors on. Every story opened in the window plays on the
    // device of `music`.
    TForm1(std::filesystem::path story_root, MessageBoxes& boxes, MediaDeviceOwner& music, Options options);
    ~TForm1() override;

    // Shows the window centred on the desktop, made smaller where the screen
    // cannot hold it.
    void ShowCentred();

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
    // Left, Page Up, Backspace: the page before.
    void TurnBackByHand();
    void ToggleFullScreen();
    void LeaveFullScreen();
    // P: pauses a running page clock or starts it, as N19 and N18 do.
    void TogglePageTurns();
    // M; +, - and Ctrl+Up, Ctrl+Down: the music's loudness. The volume is
    // kept for the next start, a mute is for this run.
    void ToggleMute();
    void Louder();
    void Quieter();
    const SoundLevel& sound_level() const { return sound_level_; }
    // F1 and ?: the window that lists the keys and options.
    void ShowKeyHelp();
    // Ctrl+O: the folder dialog; a folder chosen there opens as OpenStory
    // does, cancelling keeps the story.
    void ChooseAnotherStory();
    // Reads the story in the folder `story_root` in this window, from page 1
    // with the page clock off, as at the start-up. A folder that holds no
    // story says so in the information box and keeps the story on screen;
    // false then.
    bool OpenStory(const std::filesystem::path& story_root);
    // F5: checks the story on screen off the window's thread, tells
    // Options::findings_found, then reads it again from its folder and shows
    // the page shown as its bookmark would (the last page when the scenario is
    // now shorter), the page clock off. When the findings say that page
    // cannot be shown, the information box names them and the story on
    // screen stays as it was. Keys and clicks are answered meanwhile.
    void ReadStoryAgain();
    // While F5's (or --watch's) check runs.
    bool CheckingStory() const { return check_.Running(); }

    // Opens at page `page` as a bookmark of that page would (--page).
    void GoToPage(std::int32_t page);
    // --continue: the page kept when this story was left, shown as a resume
    // of it would; page 1 stays when none is kept.
    void ContinueReading();

    // T: the text lines' next look, kept for the next start.
    void CycleTextLook();
    TextLook text_look() const { return view_.text_look; }
    // H: the window of the pages read; Return or a double click there goes
    // back to a page as Left does.
    void ShowHistory();
    HistoryWindow* History() const { return history_; }
    // I: the page number and the story's pages, as a notice.
    void ShowPageNumber();
    // Ctrl+Plus, Ctrl+Minus, Ctrl+0: the window 1, 1.5, 2 or 3 times its
    // designed size, the page enlarged with it, never larger than the screen;
    // kept for the next start. In full screen they do nothing.
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();
    double Zoom() const { return view_.Zoom(); }
    // The notice over the page (what an added key did), while it shows.
    const NoticeLabel& Notice() const { return notice_; }

    KeyHelpWindow* KeyHelp() const { return key_help_; }
    const std::filesystem::path& StoryRoot() const { return story_->reader.root(); }
    bool FullScreen() const { return full_screen_; }
    // Where the page is in the client area below the menu bar, and its scale.
    QRect ShownPage() const;
    double PageScale() const { return page_fit_.factor(); }

    // The page as assistive technologies name and describe it: its number
    // and its picture file.
    QString PageName() const;
    QString PageDescription() const;

    bool Ending() const { return guard_.Ending(); }
    const PageCounters& counters() const { return story_->reader.counters(); }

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

    QtTimer Timer1; // page clock
    QtTimer Timer2; // music loop timer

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
    bool EndsWithStoryStop() const override { return !authoring_; }
    // Checks the story on screen off the window's thread, then reads it again
    // when `read_again`; --watch then watches the files it reads. A check
    // asked for while one runs follows it.
    void CheckStoryOnScreen(bool read_again);
    void CheckDone(const std::filesystem::path& story_root, bool read_again, const CheckReport& report);
    void BuildMenu();
    void Connect(QAction& action, void (TForm1::*handler)());
    void AddKey(QShortcut& key, QKeySequence sequence, void (TForm1::*handler)());
    void EnterFullScreen();
    void FitIntoScreen();
    // Centres the window on the desktop, nothing of it under a panel.
    void Centre();
    void RestoreScroll();
    // Replaces the story with the one in `story_root` (checked to hold one),
    // shown at `page` as StoryReader::OpenStory shows it.
    void ReplaceStory(const std::filesystem::path& story_root, std::int32_t page);
    void ApplySoundLevel();
    // Replaces the story with the one in `story_root`.
    void MakeStory(const std::filesystem::path& story_root);
    void ClickOnPage();
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void AnnouncePageIfTurned();
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The page on screen kept for "carry on", when the start asked for it.
    void KeepReadingPlace();
    void ShowNotice(const std::string& text);
    void ApplyTextLook();
    // The window and the page at the zoom of the settings.
    void ApplyZoom();
    void SetZoomStep(int step);
    // The wheel's whole notches turn pages: towards the reader (or tilted
    // right) the next page, away from the reader the page before.
    void TurnByWheel(QPoint angle);
    // In full screen the menu bar shows only while Alt is held, the keyboard
    // has it selected, one of its menus is open or the pointer is at the top
    // edge (or on the bar).
    void UpdateFullScreenMenuBar();
    // The menu bar selected from the keyboard leaves its selection.
    void LeaveMenuBar();

    // One story: its pictures' decoders and its reader.
    struct Story {
        Story(const std::filesystem::path& root, const StoryControls& controls, MediaDeviceOwner& music,
            JpegPicture::ConvertOptions options)
            : decoders(options, root)
            , reader(root, controls, music, decoders)
        {
        }
        ScenarioPictureDecoderFactory decoders;
        StoryReader reader;
    };

    MessageBoxes& boxes_;
    HandlerGuard guard_;
    ReaderTexts texts_;
    ActionMenuItem n18_item_;
    ActionMenuItem n17_item_;
    ActionMenuItem n16_item_;
    JpegPicture::ConvertOptions convert_options_;
    SettingsPlaces places_;
    SoundLevel sound_level_;
    ViewSettings view_;
    bool keep_reading_place_;
    MediaDeviceOwner& music_;
    std::function<CheckReport(const std::filesystem::path&)> check_story_;
    std::function<void(const CheckReport&)> findings_found_;
    bool authoring_ = false;
    std::unique_ptr<Story> story_;
    BackgroundCheck check_;
    // A check asked for while one ran: whether it reads the story again.
    std::optional<bool> check_pending_;
    std::unique_ptr<StoryWatch> watch_;

    PageFit page_fit_;
    TextBandWidget band_;
    NoticeLabel notice_;
    MenuBarStyle menu_bar_style_;
    WheelNotches wheel_;
    QShortcut space_key_ { this };
    QShortcut right_key_ { this };
    QShortcut page_down_key_ { this };
    QShortcut left_key_ { this };
    QShortcut page_up_key_ { this };
    QShortcut backspace_key_ { this };
    QShortcut full_screen_key_ { this };
    QShortcut escape_key_ { this };
    QShortcut quit_key_ { this };
    QShortcut pause_key_ { this };
    QShortcut alt_return_key_ { this };
    QShortcut alt_enter_key_ { this };
    QShortcut help_key_ { this };
    QShortcut question_key_ { this };
    QShortcut open_key_ { this };
    QShortcut read_again_key_ { this };
    QShortcut mute_key_ { this };
    QShortcut plus_key_ { this };
    QShortcut keypad_plus_key_ { this };
    QShortcut minus_key_ { this };
    QShortcut keypad_minus_key_ { this };
    QShortcut louder_key_ { this };
    QShortcut quieter_key_ { this };
    QShortcut text_look_key_ { this };
    QShortcut history_key_ { this };
    QShortcut page_number_key_ { this };
    QShortcut zoom_in_key_ { this };
    QShortcut zoom_in_equal_key_ { this };
    QShortcut keypad_zoom_in_key_ { this };
    QShortcut zoom_out_key_ { this };
    QShortcut keypad_zoom_out_key_ { this };
    QShortcut zoom_reset_key_ { this };
    QShortcut keypad_zoom_reset_key_ { this };
    KeyHelpWindow* key_help_ = nullptr;
    HistoryWindow* history_ = nullptr;
    // When the window last became the active one: the click that made it so
    // only brings it to the front.
    QElapsedTimer activated_;
    bool input_since_activation_ = true;
    bool activation_asked_ = false;
    bool full_screen_ = false;
    // The window as it was before full screen.
    QRect normal_geometry_;
    Qt::WindowStates normal_state_;
    QPoint normal_scroll_;
    QSize normal_viewport_;
    bool scroll_to_restore_ = false;
    // The page assistive technologies were last told of.
    std::int32_t announced_page_ = 0;
    // Full screen: the pointer hides once it rests; the menu bar's reasons
    // to show.
    QTimer pointer_rest_;
    bool alt_held_ = false;
    bool pointer_at_top_ = false;
};

} // namespace pavo
