#include "app/tform1.h"

#include "app/japanese_font.h"
#include "app/page_accessibility.h"
#include "app/qt_text_width.h"
#include "app/story_dialog.h"
#include "core/access_keys.h"
#include "core/data_path.h"
#include "core/page_layout.h"
#include "core/program_errors.h"
#include "core/story_files.h"
#include "core/story_root.h"
#include "settings/kept_pages.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

namespace pavo {
namespace {

// The designed outer size of 652 x 536 left a client area of 644 x 490 below
// the menu bar on the system the stories come from; the frame is the window
// manager's here.
constexpr QSize kClientSize(644, 490);
constexpr std::uint32_t kDesignedPageInterval = 4000;
// The page: where the image panes are placed at the start-up.
constexpr QRect kPage(2, 0, kPageWidth, kPageHeight);
// A click this soon after the window became active is the one that activated
// it (the window manager passes it on after activating the window).
constexpr std::chrono::milliseconds kActivationClick(300);
// In full screen the pointer hides after resting this long.
constexpr int kPointerRestMilliseconds = 2000;

bool IsDoubleByteLocale()
{
    switch (QLocale::system().language()) {
    case QLocale::Japanese:
    case QLocale::Chinese:
    case QLocale::Korean:
        return true;
    default:
        return false;
    }
}

// Gives every action of one menu level its access key.
void AssignKeys(const std::vector<QAction*>& actions, const std::vector<std::string>& captions)
{
    const std::vector<char> keys = AssignAccessKeys(captions, IsDoubleByteLocale());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        actions[i]->setText(QString::fromStdString(CaptionWithAccessKey(captions[i], keys[i])));
    }
}

bool IsJapaneseLocale()
{
    return QLocale::system().language() == QLocale::Japanese;
}

// On Wayland the compositor alone places and sizes the window: a geometry set
// beside a change of the window's state makes it lose the state, so there the
// state is all the window asks for.
bool CompositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TForm1::TForm1(
    std::filesystem::path story_root, MessageBoxes& boxes, MediaDeviceOwner& music, Options options)
    : Image2(&canvas_)
    , Image1(&canvas_)
    , Label1(&canvas_)
    , Label2(&canvas_)
    , Label3(&canvas_)
    , Timer1([this] { guard_.Run([this] { Timer1Timer(); }); }, kDesignedPageInterval, true)
    , Timer2([this] { guard_.Run([this] { Timer2Timer(); }); }, kLoopInterval, false)
    , boxes_(boxes)
    , guard_(
          boxes,
          options.end_application ? std::move(options.end_application) : [] { QCoreApplication::exit(0); })
    , texts_ { IsJapaneseLocale() }
    , n18_item_(&N18)
    , n17_item_(&N17)
    , n16_item_(N16.menuAction())
    , convert_options_ { options.few_colours, kPage.width(), kPage.height() }
    , places_(std::move(options.places))
    , sound_level_(SoundLevel::Load(places_))
    , view_(ViewSettings::Load(places_))
    , keep_reading_place_(options.keep_reading_place)
    , music_(music)
    , check_story_(options.check_story ? std::move(options.check_story)
                                       : [](const std::filesystem::path& root) {
                                             QtTextWidth width;
                                             return CheckStory(root, width);
                                         })
    , findings_found_(std::move(options.findings_found))
    , authoring_(options.authoring)
    , page_fit_(kPage, { &Image2, &Image1 }, { &Label1, &Label2, &Label3 })
    , band_(&canvas_, &Image1, { &Label1, &Label2, &Label3 })
    , notice_(scroll_area_.viewport())
    , menu_bar_style_(QApplication::style()->name())
{
    // The designed window.
    setWindowTitle(QStringLiteral("pavoLinde"));
    scroll_area_.setFrameShape(QFrame::NoFrame);
    scroll_area_.setWidgetResizable(true);
    QPalette black = scroll_area_.palette();
    black.setColor(QPalette::Window, Qt::black);
    scroll_area_.setPalette(black);
    scroll_area_.setWidget(&canvas_);
    setCentralWidget(&scroll_area_);
    BuildMenu();
    Image2.setGeometry(112, 176, 145, 49);
    Image1.setGeometry(120, 96, 113, 41);
    for (TextLabelWidget* label : { &Label1, &Label2, &Label3 }) {
        label->setFont(DesignedFont(kTextLinePixelSize));
    }
    Label1.move(56, 240);
    Label1.SetCaption(QStringLiteral("Label1"));
    Label2.move(48, 280);
    Label2.SetCaption(QStringLiteral("Label2"));
    Label3.move(48, 320);
    Label3.SetCaption(QStringLiteral("Label3"));
    InstallPageAccessibility();
    Label1.setAccessibleDescription(QString::fromStdString(texts_.TextLineDescription(1)));
    Label2.setAccessibleDescription(QString::fromStdString(texts_.TextLineDescription(2)));
    Label3.setAccessibleDescription(QString::fromStdString(texts_.TextLineDescription(3)));
    for (QWidget* control : std::initializer_list<QWidget*> { &Image2, &Image1, &Label1, &Label2, &Label3 }) {
        canvas_.Track(control);
    }
    resize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    FitIntoScreen();

    // The start-up.
    Label1.move(kPage.x() + kTextLineLeft, kPage.y() + kTextLineTops[0]);
    Label2.move(kPage.x() + kTextLineLeft, kPage.y() + kTextLineTops[1]);
    Label3.move(kPage.x() + kTextLineLeft, kPage.y() + kTextLineTops[2]);
    Image1.setGeometry(kPage);
    Image2.setGeometry(kPage);
    band_.stackUnder(&Label1);

    // The window's own keys and clicks.
    AddKey(space_key_, Qt::Key_Space, &TForm1::TurnPageByHand);
    AddKey(right_key_, Qt::Key_Right, &TForm1::TurnPageByHand);
    AddKey(page_down_key_, Qt::Key_PageDown, &TForm1::TurnPageByHand);
    AddKey(left_key_, Qt::Key_Left, &TForm1::TurnBackByHand);
    AddKey(page_up_key_, Qt::Key_PageUp, &TForm1::TurnBackByHand);
    AddKey(backspace_key_, Qt::Key_Backspace, &TForm1::TurnBackByHand);
    AddKey(full_screen_key_, Qt::Key_F11, &TForm1::ToggleFullScreen);
    AddKey(escape_key_, Qt::Key_Escape, &TForm1::LeaveFullScreen);
    escape_key_.setEnabled(false);
    AddKey(quit_key_, QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::N21Click);
    AddKey(pause_key_, Qt::Key_P, &TForm1::TogglePageTurns);
    AddKey(mute_key_, Qt::Key_M, &TForm1::ToggleMute);
    AddKey(plus_key_, Qt::Key_Plus, &TForm1::Louder);
    AddKey(keypad_plus_key_, QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TForm1::Louder);
    AddKey(minus_key_, Qt::Key_Minus, &TForm1::Quieter);
    AddKey(keypad_minus_key_, QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TForm1::Quieter);
    AddKey(louder_key_, QKeySequence(Qt::CTRL | Qt::Key_Up), &TForm1::Louder);
    AddKey(quieter_key_, QKeySequence(Qt::CTRL | Qt::Key_Down), &TForm1::Quieter);
    AddKey(alt_return_key_, QKeySequence(Qt::ALT | Qt::Key_Return), &TForm1::ToggleFullScreen);
    AddKey(alt_enter_key_, QKeySequence(Qt::ALT | Qt::Key_Enter), &TForm1::ToggleFullScreen);
    AddKey(help_key_, Qt::Key_F1, &TForm1::ShowKeyHelp);
    AddKey(question_key_, Qt::Key_Question, &TForm1::ShowKeyHelp);
    AddKey(open_key_, QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::ChooseAnotherStory);
    AddKey(read_again_key_, Qt::Key_F5, &TForm1::ReadStoryAgain);
    AddKey(text_look_key_, Qt::Key_T, &TForm1::CycleTextLook);
    AddKey(history_key_, Qt::Key_H, &TForm1::ShowHistory);
    AddKey(page_number_key_, Qt::Key_I, &TForm1::ShowPageNumber);
    AddKey(zoom_in_key_, QKeySequence(Qt::CTRL | Qt::Key_Plus), &TForm1::ZoomIn);
    AddKey(zoom_in_equal_key_, QKeySequence(Qt::CTRL | Qt::Key_Equal), &TForm1::ZoomIn);
    AddKey(keypad_zoom_in_key_, QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Plus),
        &TForm1::ZoomIn);
    AddKey(zoom_out_key_, QKeySequence(Qt::CTRL | Qt::Key_Minus), &TForm1::ZoomOut);
    AddKey(keypad_zoom_out_key_, QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Minus),
        &TForm1::ZoomOut);
    AddKey(zoom_reset_key_, QKeySequence(Qt::CTRL | Qt::Key_0), &TForm1::ZoomReset);
    AddKey(keypad_zoom_reset_key_, QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_0),
        &TForm1::ZoomReset);
    pointer_rest_.setSingleShot(true);
    pointer_rest_.setInterval(kPointerRestMilliseconds);
    connect(&pointer_rest_, &QTimer::timeout, this, [this] {
        if (full_screen_) {
            setCursor(Qt::BlankCursor);
        }
    });
    for (QMenu* menu : { &N1, &N2, &N13, &N16 }) {
        // One Esc closes an open menu and leaves the menu bar.
        menu->installEventFilter(this);
        connect(menu, &QMenu::aboutToHide, this,
            [this] { QTimer::singleShot(0, this, [this] { UpdateFullScreenMenuBar(); }); });
    }
    connect(&canvas_, &ScrollCanvas::Clicked, this, [this] { guard_.Run([this] { ClickOnPage(); }); });
    setAcceptDrops(true);
    // While the menu bar is selected the arrow keys move in it.
    menuBar()->installEventFilter(this);
    ApplySoundLevel();
    ApplyTextLook();
    if (view_.zoom_step != 0) {
        ApplyZoom();
    }
    MakeStory(story_root);
    try {
        story_->reader.OpenStory();
    } catch (const StoryHalted&) {
        // An author's story stopped at start-up: its box is shown, the
        // window stays for the file to be fixed.
    }
    // After the start-up: a start-up that ends the program destroys the
    // scroll area with this window half made (and the menu bar after the
    // style it is given here).
    scroll_area_.viewport()->installEventFilter(this);
    menuBar()->setStyle(&menu_bar_style_);
    if (options.watch) {
        watch_ = std::make_unique<StoryWatch>([this] { guard_.Run([this] { CheckStoryOnScreen(true); }); });
        CheckStoryOnScreen(false); // to learn the files to watch
    }
}

void TForm1::MakeStory(const std::filesystem::path& story_root)
{
    // The story before goes first: its sound stops with its reader.
    story_.reset();
    if (history_ != nullptr) {
        history_->hide(); // its pages were the story's before
    }
    story_ = std::make_unique<Story>(story_root,
        StoryControls { Image1, Image2, Label1, Label2, Label3, n18_item_, n17_item_, n16_item_, Timer1,
            Timer2, boxes_, *this },
        music_, convert_options_);
}

bool TForm1::OpenStory(const std::filesystem::path& story_root)
{
    if (const std::string why = StoryReader::WhyNoStory(story_root); !why.empty()) {
        boxes_.InformationBox(kScenarioMissingMessage, why);
        return false;
    }
    KeepReadingPlace();
    ReplaceStory(story_root, 1);
    if (watch_) {
        CheckStoryOnScreen(false); // the files of the story now on screen
    }
    return true;
}

void TForm1::ReadStoryAgain()
{
    authoring_ = true;
    Timer1.SetEnabled(false);
    if (const std::string why = StoryReader::WhyNoStory(StoryRoot()); !why.empty()) {
        boxes_.InformationBox(kScenarioMissingMessage, why);
        return;
    }
    CheckStoryOnScreen(true);
}

void TForm1::CheckStoryOnScreen(bool read_again)
{
    if (check_.Running()) {
        check_pending_ = check_pending_.value_or(false) || read_again;
        return;
    }
    const std::filesystem::path root = StoryRoot();
    check_.Start([check = check_story_, root] { return check(root); },
        [this, root, read_again](
            CheckReport report) { guard_.Run([&] { CheckDone(root, read_again, report); }); });
}

void TForm1::CheckDone(const std::filesystem::path& story_root, bool read_again, const CheckReport& report)
{
    const bool same_story = story_root == StoryRoot();
    if (check_pending_) {
        // Asked again meanwhile: this report may be out of date already.
        const bool again = *check_pending_ || (read_again && same_story);
        check_pending_.reset();
        CheckStoryOnScreen(again);
        return;
    }
    if (!same_story) {
        return; // another story was opened meanwhile
    }
    if (findings_found_) {
        findings_found_(report);
    }
    if (watch_) {
        watch_->Watch(report.files);
    }
    if (!read_again) {
        return;
    }
    if (const std::string why = StoryReader::WhyNoStory(story_root); !why.empty()) {
        boxes_.InformationBox(kScenarioMissingMessage, why);
        return;
    }
    const std::int32_t page = counters().PageNo;
    const std::vector<Finding> in_the_way = FindingsInTheWay(report, story_root, page);
    if (!in_the_way.empty()) {
        std::string listed;
        for (const Finding& finding : in_the_way) {
            listed += FormatFinding(finding, report.scenario) + "\n";
        }
        boxes_.InformationBox("The story was not read again: page " + std::to_string(page)
                + " cannot be shown from it.\n\n" + listed
                + "\nThe story on screen stays as it was: fix the scenario or the file and press F5 again.",
            "the story on screen stays: " + FormatFinding(in_the_way.front(), report.scenario));
        return;
    }
    ReplaceStory(story_root, page);
}

void TForm1::ReplaceStory(const std::filesystem::path& story_root, std::int32_t page)
{
    MakeStory(story_root);
    story_->reader.OpenStory(page);
}

void TForm1::ChooseAnotherStory()
{
    // The page clock waits while the reader chooses: no page turns, and no
    // story-ends box comes, under the dialog.
    const bool turning = Timer1.Enabled();
    Timer1.SetEnabled(false);
    if (const auto folder = ChooseStoryFolder(this, places_)) {
        if (OpenStory(StoryRootFor(*folder))) {
            return; // the new story starts with the page clock off
        }
    }
    if (turning) {
        Timer1.SetEnabled(true); // the story on screen goes on
    }
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    const std::filesystem::path dropped = QFile::encodeName(urls.front().toLocalFile()).toStdString();
    guard_.Run([this, &dropped] { OpenStory(StoryRootFor(dropped)); });
}

void TForm1::ClickOnPage()
{
    // A click on a window that was not the active one brings it to the front
    // and turns nothing. Where a window manager activates the window on the
    // press, the activation comes just before the click.
    const bool activating = !isActiveWindow()
        || (!input_since_activation_ && activated_.isValid()
            && activated_.elapsed() < kActivationClick.count());
    input_since_activation_ = true;
    if (activating) {
        activation_asked_ = true;
        raise();
        activateWindow();
        return;
    }
    TurnPageByHand();
}

void TForm1::ShowKeyHelp()
{
    if (key_help_ == nullptr) {
        key_help_ = new KeyHelpWindow(this);
    }
    key_help_->show();
    key_help_->raise();
    key_help_->activateWindow();
}

void TForm1::GoToPage(std::int32_t page)
{
    guard_.Run([this, page] { story_->reader.GoToPage(page); });
}

void TForm1::ContinueReading()
{
    guard_.Run([this] {
        if (const auto kept = LoadKeptPage(places_, story_->reader.root())) {
            story_->reader.ContinueAt(*kept);
        }
    });
}

void TForm1::KeepReadingPlace()
{
    if (keep_reading_place_ && story_) {
        KeepPage(places_, story_->reader.root(), counters());
    }
}

void TForm1::closeEvent(QCloseEvent* event)
{
    KeepReadingPlace();
    QMainWindow::closeEvent(event);
}

void TForm1::ShowNotice(const std::string& text)
{
    notice_.Show(QString::fromStdString(text));
}

void TForm1::ToggleMute()
{
    sound_level_.ToggleMute();
    ApplySoundLevel();
    ShowNotice(texts_.Mute(sound_level_.muted()));
}

void TForm1::Louder()
{
    sound_level_.Louder();
    ApplySoundLevel();
    sound_level_.Save(places_);
    ShowNotice(texts_.Volume(sound_level_.volume()));
}

void TForm1::Quieter()
{
    sound_level_.Quieter();
    ApplySoundLevel();
    sound_level_.Save(places_);
    ShowNotice(texts_.Volume(sound_level_.volume()));
}

void TForm1::CycleTextLook()
{
    view_.text_look = NextTextLook(view_.text_look);
    ApplyTextLook();
    view_.Save(places_);
    ShowNotice(texts_.Look(view_.text_look));
}

void TForm1::ApplyTextLook()
{
    for (TextLabelWidget* line : { &Label1, &Label2, &Label3 }) {
        line->SetLook(view_.text_look);
    }
    band_.setVisible(view_.text_look == TextLook::Band);
}

void TForm1::ShowPageNumber()
{
    ShowNotice(texts_.PageOf(counters().PageNo, story_->reader.PageCount()));
}

void TForm1::ShowHistory()
{
    if (history_ == nullptr) {
        history_ = new HistoryWindow(this, QString::fromStdString(texts_.HistoryTitle()));
        connect(history_, &HistoryWindow::PageChosen, this,
            [this](std::int32_t page) { guard_.Run([this, page] { story_->reader.GoBackTo(page); }); });
    }
    std::vector<HistoryWindow::Entry> entries;
    for (const std::int32_t page : story_->reader.history().pages()) {
        QString text = QString::fromStdString(texts_.HistoryPage(page));
        for (const std::string& line : story_->reader.ShownText(page)) {
            if (!line.empty()) {
                text += QLatin1Char('\n') + TextLabelWidget::DrawnText(QString::fromStdString(line));
            }
        }
        entries.push_back({ page, text });
    }
    history_->SetEntries(entries);
    history_->show();
    history_->raise();
    history_->activateWindow();
}

void TForm1::ZoomIn()
{
    SetZoomStep(view_.zoom_step + 1);
}

void TForm1::ZoomOut()
{
    SetZoomStep(view_.zoom_step - 1);
}

void TForm1::ZoomReset()
{
    SetZoomStep(0);
}

void TForm1::SetZoomStep(int step)
{
    if (full_screen_) {
        return;
    }
    view_.zoom_step = std::clamp(step, 0, static_cast<int>(kZoomSteps.size()) - 1);
    ApplyZoom();
    view_.Save(places_);
    ShowNotice(texts_.Zoom(view_.Zoom()));
}

void TForm1::ApplyZoom()
{
    // The largest step up to the one asked for at which the window fits
    // into the screen, frame and menu bar included.
    const QSize frame = frameGeometry().size() - size();
    const QSize room = screen()->availableGeometry().size() - frame;
    const int menu = menuBar()->sizeHint().height();
    view_.zoom_step = ZoomStepThatFits(
        view_.zoom_step, kClientSize.width(), kClientSize.height(), room.width(), room.height() - menu);
    const double zoom = view_.Zoom();
    page_fit_.Zoom(zoom);
    resize(static_cast<int>(std::lround(kClientSize.width() * zoom)),
        static_cast<int>(std::lround(kClientSize.height() * zoom)) + menu);
    FitIntoScreen();
    if (isVisible()) {
        Centre(); // a larger window may reach past the screen where it stands
    }
}

void TForm1::TurnByWheel(QPoint angle)
{
    const int notches = wheel_.Add(angle.y() != 0 ? angle.y() : angle.x());
    for (int i = 0; i < -notches; ++i) {
        if (story_->reader.Ended()) {
            wheel_.Forget(); // nothing waits past the end
            return;
        }
        TurnPageByHand();
    }
    for (int i = 0; i < notches; ++i) {
        TurnBackByHand();
    }
}

void TForm1::UpdateFullScreenMenuBar()
{
    if (!full_screen_) {
        return;
    }
    QMenuBar* bar = menuBar();
    const bool menu_open = N1.isVisible() || N2.isVisible() || N13.isVisible() || N16.isVisible();
    bar->setVisible(alt_held_ || pointer_at_top_ || menu_open || bar->hasFocus());
}

void TForm1::LeaveMenuBar()
{
    QMenuBar* bar = menuBar();
    if (bar->hasFocus() && bar->activeAction() != nullptr && QApplication::activePopupWidget() == nullptr) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar, &escape);
    }
    UpdateFullScreenMenuBar();
}

void TForm1::ApplySoundLevel()
{
    music_.SetVolume(sound_level_.Gain());
}

void TForm1::TogglePageTurns()
{
    story_->reader.TogglePageTurns();
    ShowNotice(texts_.PageTurning(Timer1.Enabled(), Timer1.Interval()));
}

TForm1::~TForm1()
{
    menuBar()->setStyle(nullptr);
    qApp->removeEventFilter(this);
    if (QWindow* window = windowHandle()) {
        window->removeEventFilter(this);
    }
    scroll_area_.viewport()->removeEventFilter(this);
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
}

void TForm1::ShowCentred()
{
    // The frame's size is known once the window is shown.
    show();
    FitIntoScreen();
    Centre();
}

void TForm1::Centre()
{
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    const QSize outer = frameGeometry().size();
    QPoint corner(std::max(0, (desktop.width() - outer.width()) / 2),
        std::max(0, (desktop.height() - outer.height()) / 2));
    // Nothing of the window under a panel of the desktop.
    const QRect available = screen()->availableGeometry();
    corner.setX(std::clamp(
        corner.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())));
    corner.setY(std::clamp(
        corner.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
    move(corner);
}

// A screen too small for the designed window (or one of a high device pixel
// ratio) gets a smaller window; the scroll bars show the rest.
void TForm1::FitIntoScreen()
{
    const QSize frame = frameGeometry().size() - size();
    const QSize fitted = size().boundedTo(screen()->availableGeometry().size() - frame);
    if (fitted != size()) {
        resize(fitted);
    }
}

QRect TForm1::ShownPage() const
{
    return page_fit_.fitted() ? page_fit_.shown_page() : kPage;
}

void TForm1::EnterFullScreen()
{
    normal_geometry_ = geometry();
    normal_state_ = windowState();
    normal_scroll_
        = QPoint(scroll_area_.horizontalScrollBar()->value(), scroll_area_.verticalScrollBar()->value());
    normal_viewport_ = scroll_area_.viewport()->size();
    scroll_to_restore_ = false;
    full_screen_ = true;
    escape_key_.setEnabled(true);
    scroll_area_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area_.horizontalScrollBar()->setValue(0);
    scroll_area_.verticalScrollBar()->setValue(0);
    const QRect whole_screen = screen()->geometry();
    // The menu bar out of sight until it is called; the pointer too, once it
    // rests.
    windowHandle()->installEventFilter(this);
    // Alt shows the menu bar before the bar looks at it: the bar takes Alt
    // only while it is visible, from the shortcut check that comes first.
    qApp->installEventFilter(this);
    alt_held_ = false;
    pointer_at_top_ = false;
    menuBar()->hide();
    pointer_rest_.start();
    showFullScreen();
    // Without a window manager (X11) nothing else makes the window cover the
    // screen.
    if (!CompositorPlacesWindows() && geometry() != whole_screen) {
        setGeometry(whole_screen);
    }
    page_fit_.Fit(scroll_area_.viewport()->size());
}

void TForm1::LeaveFullScreen()
{
    if (!full_screen_) {
        return;
    }
    full_screen_ = false;
    escape_key_.setEnabled(false);
    pointer_rest_.stop();
    qApp->removeEventFilter(this);
    unsetCursor();
    menuBar()->show();
    page_fit_.Zoom(view_.Zoom());
    scroll_area_.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_area_.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (CompositorPlacesWindows()) {
        if (normal_state_ & Qt::WindowMaximized) {
            showMaximized();
        } else {
            showNormal();
        }
    } else {
        setWindowState(normal_state_);
        setGeometry(normal_geometry_);
    }
    // The scroll bars take their ranges once the window has its size again.
    scroll_to_restore_ = true;
    RestoreScroll();
    QTimer::singleShot(0, this, [this] { RestoreScroll(); });
}

void TForm1::ToggleFullScreen()
{
    if (full_screen_) {
        LeaveFullScreen();
    } else {
        EnterFullScreen();
    }
}

void TForm1::RestoreScroll()
{
    if (!scroll_to_restore_) {
        return;
    }
    scroll_area_.horizontalScrollBar()->setValue(normal_scroll_.x());
    scroll_area_.verticalScrollBar()->setValue(normal_scroll_.y());
    const QPoint now(scroll_area_.horizontalScrollBar()->value(), scroll_area_.verticalScrollBar()->value());
    if (now == normal_scroll_ && scroll_area_.viewport()->size() == normal_viewport_) {
        scroll_to_restore_ = false;
    }
}

bool TForm1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Activated by a click that turned nothing, the next click turns.
        activated_.start();
        input_since_activation_ = activation_asked_;
        activation_asked_ = false;
    }
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::UpdateRequest) {
        // The page is drawn: a screen reader hears of it now.
        AnnouncePageIfTurned();
    }
    return handled;
}

QString TForm1::PageName() const
{
    return QString::fromStdString(texts_.PageName(counters().PageNo, story_->reader.ShownPictureName()));
}

QString TForm1::PageDescription() const
{
    return QString::fromStdString(
        texts_.PageDescription(counters().PageNo, story_->reader.ShownPictureName()));
}

// The page area's name follows the page: a screen reader is told when it
// changes (nothing is done while none listens).
void TForm1::AnnouncePageIfTurned()
{
    if (!QAccessible::isActive() || story_->reader.counters().PageNo == announced_page_) {
        return;
    }
    announced_page_ = story_->reader.counters().PageNo;
    QAccessibleEvent name_changed(&canvas_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&name_changed);
    QAccessibleEvent description_changed(&canvas_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description_changed);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (full_screen_ && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && !menuBar()->isVisible()) {
        alt_held_ = true;
        UpdateFullScreenMenuBar();
    }
    if (watched == windowHandle() && full_screen_) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            unsetCursor();
            pointer_rest_.start();
            const int y = static_cast<int>(static_cast<QMouseEvent*>(event)->position().y());
            const bool at_top = y <= 1 || (menuBar()->isVisible() && y < menuBar()->height());
            if (at_top != pointer_at_top_) {
                pointer_at_top_ = at_top;
                UpdateFullScreenMenuBar();
            }
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) {
                alt_held_ = event->type() == QEvent::KeyPress;
                // The menu bar takes the released Alt's selection first.
                QTimer::singleShot(0, this, [this] { UpdateFullScreenMenuBar(); });
                if (alt_held_) {
                    UpdateFullScreenMenuBar();
                }
            }
            break;
        default:
            break;
        }
    }
    if (watched == menuBar() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QTimer::singleShot(0, this, [this] { UpdateFullScreenMenuBar(); });
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && (watched == &N1 || watched == &N2 || watched == &N13 || watched == &N16)) {
        QTimer::singleShot(0, this, [this] { LeaveMenuBar(); });
    }
    if (event->type() == QEvent::Wheel && watched == scroll_area_.viewport()) {
        const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
        input_since_activation_ = true;
        guard_.Run([this, angle] { TurnByWheel(angle); });
        return true;
    }
    // Keys go to a menu bar that looks selected only.
    if (watched == menuBar() && event->type() == QEvent::ShortcutOverride && menuBar()->hasFocus()
        && menuBar()->activeAction() != nullptr) {
        // Selected with Alt, the menu bar takes the arrows (and Return) as
        // plain keys, before the window's shortcuts turn a page with them.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
        case Qt::Key_Escape: // leaves the menu bar, not full screen
            event->accept();
            return true;
        default:
            break;
        }
    }
    if (event->type() == QEvent::Resize && watched == scroll_area_.viewport()) {
        if (full_screen_) {
            page_fit_.Fit(scroll_area_.viewport()->size());
        } else if (scroll_to_restore_) {
            QTimer::singleShot(0, this, [this] { RestoreScroll(); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::BuildMenu()
{
    N1.setTitle(QStringLiteral("実行"));
    N2.setTitle(QStringLiteral("ページ送り時間"));
    N13.setTitle(QStringLiteral("ページ移動"));
    N16.setTitle(QStringLiteral("しおり設定"));
    QMenuBar* bar = menuBar();
    bar->addMenu(&N1);
    N1.addAction(&N18);
    N1.addAction(&N21);
    bar->addMenu(&N2);
    QAction* intervals[] = { &N3, &N4, &N5, &N6, &N7, &N8, &N9, &N10, &N11, &N12 };
    for (QAction* item : intervals) {
        N2.addAction(item);
    }
    bar->addMenu(&N13);
    N13.addAction(&N15);
    N13.addAction(&N14);
    bar->addMenu(&N16);
    N16.addAction(&N17);
    bar->addAction(&N19);

    AssignKeys({ N1.menuAction(), N2.menuAction(), N13.menuAction(), N16.menuAction(), &N19 },
        { "実行", "ページ送り時間", "ページ移動", "しおり設定", "一時停止" });
    AssignKeys({ &N18, &N21 }, { "開始", "終了" });
    AssignKeys({ intervals, intervals + 10 },
        { "１秒", "２秒", "３秒", "４秒", "５秒", "６秒", "７秒", "８秒", "９秒", "１０秒" });
    AssignKeys({ &N15, &N14 }, { "しおり", "文頭" });
    AssignKeys({ &N17 }, { "設定" });

    Connect(N18, &TForm1::N18Click);
    Connect(N21, &TForm1::N21Click);
    Connect(N3, &TForm1::N3Click);
    Connect(N4, &TForm1::N4Click);
    Connect(N5, &TForm1::N5Click);
    Connect(N6, &TForm1::N6Click);
    Connect(N7, &TForm1::N7Click);
    Connect(N8, &TForm1::N8Click);
    Connect(N9, &TForm1::N9Click);
    Connect(N10, &TForm1::N10Click);
    Connect(N11, &TForm1::N11Click);
    Connect(N12, &TForm1::N12Click);
    Connect(N15, &TForm1::N15Click);
    Connect(N14, &TForm1::N14Click);
    Connect(N17, &TForm1::N17Click);
    Connect(N19, &TForm1::N19Click);
}

void TForm1::Connect(QAction& action, void (TForm1::*handler)())
{
    connect(&action, &QAction::triggered, this,
        [this, handler] { guard_.Run([this, handler] { (this->*handler)(); }); });
}

void TForm1::AddKey(QShortcut& key, QKeySequence sequence, void (TForm1::*handler)())
{
    key.setKey(sequence);
    connect(&key, &QShortcut::activated, this, [this, handler] {
        input_since_activation_ = true;
        guard_.Run([this, handler] { (this->*handler)(); });
    });
}

void TForm1::OnEndProcess()
{
    Timer1.SetEnabled(false);
    Timer2.SetEnabled(false);
    guard_.BeginEnding();
}

void TForm1::Timer1Timer()
{
    story_->reader.TurnPage();
}
void TForm1::TurnBackByHand()
{
    story_->reader.TurnBackByHand();
}

void TForm1::TurnPageByHand()
{
    story_->reader.TurnPageByHand();
}
void TForm1::Timer2Timer()
{
    story_->reader.LoopTick();
}
void TForm1::N3Click()
{
    story_->reader.SetPageInterval(1);
}
void TForm1::N4Click()
{
    story_->reader.SetPageInterval(2);
}
void TForm1::N5Click()
{
    story_->reader.SetPageInterval(3);
}
void TForm1::N6Click()
{
    story_->reader.SetPageInterval(4);
}
void TForm1::N7Click()
{
    story_->reader.SetPageInterval(5);
}
void TForm1::N8Click()
{
    story_->reader.SetPageInterval(6);
}
void TForm1::N9Click()
{
    story_->reader.SetPageInterval(7);
}
void TForm1::N10Click()
{
    story_->reader.SetPageInterval(8);
}
void TForm1::N11Click()
{
    story_->reader.SetPageInterval(9);
}
void TForm1::N12Click()
{
    story_->reader.SetPageInterval(10);
}
void TForm1::N14Click()
{
    story_->reader.GoToBeginning();
}
void TForm1::N15Click()
{
    story_->reader.LoadBookmark();
}
void TForm1::N17Click()
{
    story_->reader.SaveBookmark();
}
void TForm1::N18Click()
{
    story_->reader.StartPageTurns();
}
void TForm1::N19Click()
{
    story_->reader.PausePageTurns();
}
void TForm1::N21Click()
{
    KeepReadingPlace();
    story_->reader.Quit();
}

} // namespace pavo
