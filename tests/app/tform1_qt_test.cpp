#include "app/tform1.h"
#include "audio/sdl_music_device.h"
#include "settings/kept_pages.h"
#include "support/fake_media_device.h"
#include "support/fake_window.h"
#include "support/jpeg_writer.h"
#include "support/scenario_text.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <future>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

// Qt's own way to deliver a key to the shortcuts of a window, as QTest does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace pavo {
namespace {

namespace fs = std::filesystem;
using testing::PageLines;
using testing::ScenarioText;
using testing::SolidPicture;
using testing::WriteBytes;

// These colours differ from each other and from black by 255 in at least one channel, so Near,
// which allows less than 24, cannot take one for another even after JPEG loss.
constexpr testing::Rgb kRed { 255, 0, 0 };
constexpr testing::Rgb kGreen { 0, 255, 0 };
constexpr testing::Rgb kBlue { 0, 0, 255 };

// Ten pixels a character.
class TenPixels final : public TextWidth {
public:
    int PixelWidth(const std::string& utf8) override { return 10 * static_cast<int>(utf8.size()); }
    double CharacterWidth(char32_t) override { return 10; }
    int LineHeight() override { return 26; }
};

// A story folder for one test.
class StoryFolder {
public:
    // The process id keeps test processes that run side by side apart, and the counter keeps the
    // folders of one process apart, so a test can hold two stories at once.
    StoryFolder()
        : root_(fs::temp_directory_path()
            / ("pavo_window_" + std::to_string(::getpid()) + "_" + std::to_string(next_++)))
    {
        // A run that was killed does not reach the destructor, and a later process may get the
        // same id, so anything left over is cleared before the empty data folder is made.
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
    }
    ~StoryFolder() { fs::remove_all(root_); }
    void Picture(const std::string& name, int width, int height, testing::Rgb colour)
    {
        WriteBytes(root_ / "data" / name, SolidPicture(width, height, colour));
    }
    void Scenario(const std::string& text)
    {
        // Opening the stream truncates the file, so a second call replaces the scenario; tests
        // that edit a story rely on this. Binary mode keeps the CP932 bytes as they are, and the
        // temporary stream closes at the end of the statement, so the file is complete when the
        // window reads it.
        std::ofstream(root_ / "data/data.txt", std::ios::binary) << text;
    }
    fs::path root() const { return root_; }

private:
    static inline int next_ = 0;
    fs::path root_;
};

// The window over real controls, with message boxes recorded, not shown.
struct Window {
    Window()
    {
        options.end_application = [this] { ++ends; };
    }
    void Open(const fs::path& story_root)
    {
        form = std::make_unique<TForm1>(story_root, boxes, music, options);
    }

    testing::EventLog log;
    StateOnlyBoxes boxes { &log };
    TForm1::Options options;
    int ends = 0;
    // How the window's music device is made, by the first cue that opens a
    // file: SDL's, on the dummy output.
    MediaDeviceOwner::Maker make_device = [] { return std::make_unique<SdlMusicDevice>(); };
    MediaDeviceOwner music { [this] { return make_device(); } };
    std::unique_ptr<TForm1> form;
};

// grab() renders the widget with its children and does not need it to be on screen. The point
// counts in image pixels, which equal widget coordinates only at a device pixel ratio of 1. Each
// call renders again, so tests that scan many pixels take one image and read from that.
QColor PixelOf(QWidget& widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at);
}

bool Near(const QColor& a, testing::Rgb b)
{
    // The limits are strict and apply to each channel: against a wanted 255, a value of 232 passes
    // (difference 23) and 231 does not (difference 24).
    return std::abs(a.red() - b.r) < 24 && std::abs(a.green() - b.g) < 24 && std::abs(a.blue() - b.b) < 24;
}

// Three pages are the least that show both panes at work: page 1 is on screen, the turn to page 2
// preloads page 3 into the pane just left, and the turn to page 3 reaches the end. The Japanese
// text is given as CP932 bytes, two for each letter.
const std::vector<PageLines> kStory = {
    { "red.jpg", "\x82\xa0\x82\xa2", "22", "3", "on", "y" }, // あい
    { "green.jpg", "page two", "2", "3", "on" },
    { "blue.jpg", "page three", "2", "3", "on" },
};

void WriteStory(StoryFolder& folder)
{
    folder.Picture("red.jpg", 640, 480, kRed);
    folder.Picture("green.jpg", 640, 480, kGreen);
    folder.Picture("blue.jpg", 640, 480, kBlue);
    folder.Scenario(ScenarioText(kStory));
}

// A story over the red, green and blue pictures (kStory, or other pages
// naming them), open in a window.
struct StoryWindow {
    explicit StoryWindow(const std::vector<PageLines>& pages = kStory)
    {
        // This writes kStory's scenario as well, and the next call overwrites it with the wanted
        // pages. The red, green and blue pictures stay, so those pages can name them without
        // writing any.
        WriteStory(folder);
        folder.Scenario(ScenarioText(pages));
        window.Open(folder.root());
    }
    TForm1& form() { return *window.form; }

    // The folder is declared before the window, so the form is destroyed before the files it reads
    // are removed.
    StoryFolder folder;
    Window window;
};

TEST(MainWindow, WithoutAScenarioShowsTheBoxAndEnds)
{
    StoryFolder folder;
    Window window;
    // The folder has a data directory but no data.txt. The end of the program arrives as a
    // ProcessExit exception out of the constructor, which lets the test go on to compare the log;
    // ElementsAre also proves that no second box came up.
    EXPECT_THROW(window.Open(folder.root()), ProcessExit);
    EXPECT_THAT(window.log, ::testing::ElementsAre("information box data.txtのファイルが開けませんでした。"));
}

TEST(MainWindow, StartsWithPageOneAndTheClockOff)
{
    StoryWindow story;
    TForm1& form = story.form();
    EXPECT_EQ(form.windowTitle(), "pavoLinde");
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_EQ(form.counters().SwapCount, 1);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 4000u);
    EXPECT_TRUE(form.Image1.Shown());
    EXPECT_FALSE(form.Image2.Shown());
    // Both panes cover the same rectangle, starting 2 pixels from the left, so which page is seen
    // depends only on which pane is shown.
    EXPECT_EQ(form.Image1.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Image2.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Label1.text(), QString::fromUtf8("あい"));
    EXPECT_EQ(form.Label2.text(), "2");
    EXPECT_EQ(form.Label3.text(), "");
    // Label positions count from the canvas and not from the pane: x 20 lies 18 pixels into the
    // picture. The full-screen test takes those 2 pixels off again before it scales.
    EXPECT_EQ(form.Label1.pos(), QPoint(20, 260));
    EXPECT_EQ(form.Label2.pos(), QPoint(20, 320));
    EXPECT_EQ(form.Label3.pos(), QPoint(20, 380));
    EXPECT_EQ(form.Label1.fontColor(), QColor(255, 255, 0));
    EXPECT_EQ(form.Label1.font().pixelSize(), 24);
    EXPECT_TRUE(story.window.log.empty());
}

// A scenario saved as UTF-8 shows the same glyphs as the same story in
// CP932, and its file names are looked up as UTF-8.
TEST(MainWindow, AUtf8ScenarioShowsItsTextAsTheCp932OneDoes)
{
    // Opens a whole window over one scenario and hands back its rendered first text line, so two
    // encodings can be compared as images. The checks inside are EXPECT and not ASSERT, since a
    // failing ASSERT returns without a value, which a function returning an image cannot do.
    const auto first_line_pixels = [](const std::string& scenario, const std::string& picture) {
        StoryFolder folder;
        folder.Picture(picture, 640, 480, kRed);
        folder.Picture("green.jpg", 640, 480, kGreen);
        folder.Scenario(scenario);
        Window window;
        window.Open(folder.root());
        EXPECT_TRUE(window.log.empty());
        EXPECT_EQ(window.form->Label1.text(), QString::fromUtf8("あい"));
        EXPECT_TRUE(Near(PixelOf(window.form->Image1, QPoint(10, 10)), kRed));
        return window.form->Label1.grab().toImage();
    };
    // The scenario names the picture by its CP932 bytes 90 D4, while the file on disk has a UTF-8
    // name, so the picture is found only if the name is converted before the lookup.
    const QImage cp932 = first_line_pixels(
        ScenarioText({ { "\x90\xd4.jpg", "\x82\xa0\x82\xa2", "2", "3", "on", "y" }, { "green.jpg" } }),
        "赤.jpg");
    // The three bytes in front are the UTF-8 byte order mark. They must not end up in the story's
    // text or file names, or the checks in the lambda would fail.
    const QImage utf8 = first_line_pixels(
        "\xEF\xBB\xBF" + ScenarioText({ { "赤.jpg", "あい", "2", "3", "on", "y" }, { "green.jpg" } }),
        "赤.jpg");
    EXPECT_FALSE(cp932.isNull());
    // QImage compares contents, pixel by pixel. Two null images would be equal as well, which is
    // why one is checked for null first.
    EXPECT_EQ(utf8, cp932);
    int yellow = 0;
    for (int y = 0; y < utf8.height(); ++y) {
        for (int x = 0; x < utf8.width(); ++x) {
            yellow += Near(utf8.pixelColor(x, y), { 255, 255, 0 }) ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 20); // the glyphs are drawn, not boxes or nothing
}

TEST(MainWindow, ThePictureSitsAtThePanesCornerOverBlack)
{
    StoryFolder folder;
    folder.Picture("small.jpg", 100, 50, kBlue);
    folder.Picture("big.jpg", 900, 700, kRed);
    folder.Scenario(ScenarioText({ { "small.jpg", "1", "2", "3", "on", "w" }, { "big.jpg" } }));
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    // The window is made larger than the 640 x 480 pane, so the canvas has room to the right of it
    // and below it where black can be seen.
    form.resize(1000, 800);
    QWidget& canvas = *form.Image1.parentWidget();
    EXPECT_TRUE(Near(PixelOf(canvas, { 2, 0 }), kBlue));
    // This is the picture's last pixel: 100 columns from x 2 end at 2 + 100 - 1 = 101, and 50 rows
    // from y 0 end at 49. The next points lie just outside it.
    EXPECT_TRUE(Near(PixelOf(canvas, { 101, 49 }), kBlue));
    EXPECT_TRUE(Near(PixelOf(canvas, { 102, 0 }), { 0, 0, 0 })); // right of the picture
    EXPECT_TRUE(Near(PixelOf(canvas, { 50, 51 }), { 0, 0, 0 })); // below it
    EXPECT_TRUE(Near(PixelOf(canvas, { 1, 10 }), { 0, 0, 0 })); // left of the pane
    // The big picture of page 2 is cut at the pane's edge.
    form.Timer1Timer();
    // The pane covers x 2 to 641 and y 0 to 479. A picture of 900 x 700 therefore still has to
    // show at the pane's last pixel and must be gone two pixels further on.
    EXPECT_TRUE(Near(PixelOf(canvas, { 641, 479 }), kRed));
    EXPECT_TRUE(Near(PixelOf(canvas, { 643, 100 }), { 0, 0, 0 }));
    EXPECT_TRUE(Near(PixelOf(canvas, { 100, 481 }), { 0, 0, 0 }));
}

TEST(MainWindow, TextIsDrawnInTheColourOverThePicture)
{
    StoryFolder folder;
    folder.Picture("blue.jpg", 640, 480, kBlue);
    // Solid squares give large areas of the full text colour, which do not depend on how thin
    // strokes are smoothed, so the yellow pixels can be counted.
    folder.Scenario(ScenarioText({ { "blue.jpg", "\x81\xa1\x81\xa1\x81\xa1", "2", "3", "on", "y" } })); // ■■■
    Window window;
    window.Open(folder.root());
    QWidget& canvas = *window.form->Image1.parentWidget();
    const QImage shot = canvas.grab().toImage();
    const QRect label = window.form->Label1.geometry();
    int yellow = 0;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            yellow += Near(shot.pixelColor(x, y), { 255, 255, 0 }) ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 100);
    // Around the letters the picture shows through.
    EXPECT_TRUE(Near(shot.pixelColor(label.right() + 3, label.top()), kBlue));
}

TEST(MainWindow, AmpersandsFollowThePrefixRule)
{
    StoryFolder folder;
    folder.Picture("a.jpg", 64, 64, kBlue);
    // A single "&" marks the letter after it and takes no width, while "&&" draws one "&". The
    // three lines should appear as AB, AB and A&B, so the first two are equally wide and the third
    // is wider.
    folder.Scenario(ScenarioText({ { "a.jpg", "AB", "A&B", "A&&B", "on", "w" } }));
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    EXPECT_EQ(form.Label1.width(), form.Label2.width()); // "&" is not drawn
    QFontMetrics metrics(form.Label3.font());
    EXPECT_EQ(form.Label3.width(), metrics.horizontalAdvance("A&B"));
    EXPECT_GT(form.Label3.width(), form.Label1.width());
}

TEST(MainWindow, AVeryLongTextLineIsCutWhereNoScreenReaches)
{
    StoryFolder folder;
    folder.Picture("a.jpg", 64, 64, kBlue);
    std::string long_line;
    for (int i = 0; i < 200000; ++i) {
        long_line += "\x82\xa0"; // あ
    }
    folder.Scenario(ScenarioText({ { "a.jpg", long_line, "2", "3", "on", "w" } }));
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    // Only the width is limited, not the text: the label still holds all 200000 letters. At about
    // 24 pixels each they would need some 4.8 million pixels, far beyond the 16384 allowed below.
    EXPECT_EQ(form.Label1.text().size(), 200000);
    EXPECT_GT(form.Label1.width(), 1000);
    EXPECT_LE(form.Label1.width(), 16384);
    // The label starts at x 20, so the canvas never has to reach further than 20 plus the label's
    // greatest width.
    EXPECT_LE(form.Image1.parentWidget()->minimumWidth(), 16384 + 20);
}

TEST(MainWindow, ClockTurnsPagesByTheParityAndStopsAtTheEnd)
{
    StoryWindow story;
    TForm1& form = story.form();
    form.N18Click();
    EXPECT_TRUE(form.Timer1.Enabled());
    // The handler is called directly, so the test does not wait 4 seconds for the clock. As no
    // events are processed here, the running timer cannot turn a page on its own in between.
    form.Timer1Timer();
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_TRUE(form.Image2.Shown());
    EXPECT_FALSE(form.Image1.Shown());
    EXPECT_TRUE(Near(form.Image2.picture().pixelColor(10, 10), kGreen));
    // Page 2 is shown in Image2 while page 3's picture already sits in the hidden Image1. The next
    // turn then only has to swap the panes.
    EXPECT_TRUE(Near(form.Image1.picture().pixelColor(10, 10), kBlue)); // preloaded
    form.Timer1Timer();
    EXPECT_EQ(form.counters().PageNo, 3);
    EXPECT_TRUE(form.Image1.Shown());
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.N18.isEnabled());
    EXPECT_FALSE(form.N17.isEnabled());
    EXPECT_FALSE(form.N16.menuAction()->isEnabled());
    EXPECT_TRUE(form.N21.isEnabled());
    // The beginning command makes them usable again.
    form.N14Click();
    EXPECT_TRUE(form.N18.isEnabled());
    EXPECT_TRUE(form.N16.menuAction()->isEnabled());
    EXPECT_EQ(form.counters().PageNo, 1);
}

TEST(MainWindow, IntervalPauseAndQuit)
{
    StoryWindow story;
    TForm1& form = story.form();
    // trigger() goes through the menu action as a user's choice does, and does nothing on a
    // disabled action, while the N..Click calls in other tests go straight to the handler.
    // Choosing an interval must not start a clock that is off.
    form.N3.trigger();
    EXPECT_EQ(form.Timer1.Interval(), 1000u);
    EXPECT_FALSE(form.Timer1.Enabled());
    form.N12.trigger();
    EXPECT_EQ(form.Timer1.Interval(), 10000u);
    form.N18.trigger();
    EXPECT_TRUE(form.Timer1.Enabled());
    form.N19.trigger();
    EXPECT_FALSE(form.Timer1.Enabled());
    form.N21.trigger();
    // The end is reported through the callback in the options, which only counts here, so the form
    // survives and its state after quitting can be checked.
    EXPECT_EQ(story.window.ends, 1);
    EXPECT_TRUE(form.Ending());
    form.N18.trigger(); // nothing runs once the end is under way
    EXPECT_FALSE(form.Timer1.Enabled());
}

TEST(MainWindow, AnErrorInACommandGoesToTheErrorBoxAndTheProgramGoesOn)
{
    StoryWindow story;
    // The first picture turns into an empty file: the beginning command can
    // still load it, but not decode it.
    std::ofstream(story.folder.root() / "data/red.jpg", std::ios::trunc);
    story.form().N14.trigger();
    // ASSERT is needed because the next line reads the first entry, which an empty log would not
    // have.
    ASSERT_EQ(story.window.log.size(), 1u);
    EXPECT_THAT(story.window.log[0], ::testing::StartsWith("error box JPEG エラー #"));
    EXPECT_FALSE(story.form().Ending());
    EXPECT_EQ(story.window.ends, 0);
}

TEST(MainWindow, APictureThatCannotBeLoadedEndsTheProgram)
{
    StoryWindow story;
    fs::remove(story.folder.root() / "data/blue.jpg");
    story.form().N18.trigger();
    // The turn to page 2 already fails, because it preloads page 3, whose picture is the one
    // removed. The handler is called directly so that ProcessExit reaches this check. Unlike the
    // undecodable file in the test before, a missing file ends the program.
    EXPECT_THROW(story.form().Timer1Timer(), ProcessExit);
    EXPECT_THAT(story.window.log, ::testing::ElementsAre("custom box 画像ファイル名が不正です。"));
    EXPECT_TRUE(story.form().Ending());
    EXPECT_FALSE(story.form().Timer1.Enabled());
    EXPECT_FALSE(story.form().Timer2.Enabled());
}

// A bookmark whose page's picture is gone: the error box, then the page is
// black with its own text, whichever pane its parity picks; the other pane,
// which holds another page's picture, shows nothing.
class FailedResume : public ::testing::TestWithParam<const char*> { };

TEST_P(FailedResume, ShowsBlackWithThePagesText)
{
    StoryWindow story;
    TForm1& form = story.form();
    form.Timer1Timer(); // page 2: both panes hold a picture
    ASSERT_FALSE(form.Image1.picture().isNull());
    ASSERT_FALSE(form.Image2.picture().isNull());
    // The bookmark is written while the window is already open, so the command below has to read
    // the file at the moment it is chosen.
    std::ofstream(story.folder.root() / "data/shiori.txt", std::ios::binary) << GetParam();
    fs::remove(story.folder.root() / "data/green.jpg");
    form.N15.trigger();
    ASSERT_EQ(story.window.log.size(), 1u);
    EXPECT_THAT(story.window.log[0], ::testing::StartsWith("error box "));
    QWidget& canvas = *form.Image1.parentWidget();
    const QImage shot = canvas.grab().toImage();
    // Points near two opposite corners and around the middle are checked, so a leftover of the
    // red, green or blue picture in either pane would be noticed.
    for (const QPoint at : { QPoint(10, 10), QPoint(320, 200), QPoint(630, 470) }) {
        EXPECT_TRUE(Near(shot.pixelColor(at), { 0, 0, 0 })) << at.x() << "," << at.y();
    }
    EXPECT_EQ(form.Label1.text(), "page two");
    EXPECT_FALSE(form.Ending());
}

// Both bookmarks lead to page 2, as the expected text shows. They differ only in the last digit, 3
// or 4, and its parity decides which pane the page would use, so each pane gets its turn at
// failing.
INSTANTIATE_TEST_SUITE_P(Parities, FailedResume, ::testing::Values("0002003", "0002004"),
    [](const auto& info) { return std::string(info.param) == "0002003" ? "odd" : "even"; });

TEST(MainWindow, MenuCarriesTheDesignedTree)
{
    StoryWindow story;
    TForm1& form = story.form();
    QStringList bar;
    for (QAction* action : form.menuBar()->actions()) {
        bar << action->text();
    }
    // The captions follow the system's locale. On a Japanese one they carry access keys such as
    // (&V); on others the same words are expected without them, so the test must branch on the
    // locale it runs in.
    const bool japanese = QLocale::system().language() == QLocale::Japanese;
    if (japanese) {
        EXPECT_EQ(bar,
            QStringList(
                { "実行(&V)", "ページ送り時間(&W)", "ページ移動(&X)", "しおり設定(&Y)", "一時停止(&Z)" }));
        EXPECT_EQ(form.N3.text(), "１秒(&Q)");
        EXPECT_EQ(form.N12.text(), "１０秒(&Z)");
        EXPECT_EQ(form.N15.text(), "しおり(&Y)");
        EXPECT_EQ(form.N14.text(), "文頭(&Z)");
        EXPECT_EQ(form.N17.text(), "設定(&Z)");
    } else {
        EXPECT_EQ(bar, QStringList({ "実行", "ページ送り時間", "ページ移動", "しおり設定", "一時停止" }));
    }
    EXPECT_EQ(form.N1.actions(), QList<QAction*>({ &form.N18, &form.N21 }));
    // Ten intervals, from N3 with 1000 ms to N12 with 10000 ms, as the interval test finds at both
    // ends.
    EXPECT_EQ(form.N2.actions().size(), 10);
    EXPECT_EQ(form.N13.actions(), QList<QAction*>({ &form.N15, &form.N14 }));
    EXPECT_EQ(form.N16.actions(), QList<QAction*>({ &form.N17 }));
    // The last entry of the bar is a plain action without a menu under it, so one click on it
    // pauses.
    EXPECT_EQ(form.menuBar()->actions().back(), &form.N19);
    EXPECT_EQ(form.N19.menu(), nullptr);
}

TEST(MainWindow, ScrollBarsOnlyWhenSmallerThanTheControls)
{
    StoryWindow story;
    TForm1& form = story.form();
    form.show();
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    ASSERT_NE(area, nullptr);
    // Showing and resizing settle their layout through the event loop. Without this call the
    // scroll bars could still be in the state from before.
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    // With room to spare the page stays at its designed place; it is neither moved to the middle
    // nor enlarged. Only full screen does that.
    form.resize(1200, 900);
    QApplication::processEvents();
    EXPECT_EQ(form.Image1.pos(), QPoint(2, 0));
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    form.resize(300, 200);
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    form.hide();
}

TEST(MainWindow, ShowsCentredOnTheDesktop)
{
    StoryWindow story;
    TForm1& form = story.form();
    form.ShowCentred();
    // virtualSize() spans all the screens that form one desktop, not just the primary one. With a
    // desktop 1280 wide and a window 644 wide, the left edge comes to (1280 - 644) / 2 = 318. A
    // window larger than the desktop would give a negative value, so it is held at 0.
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    const QSize outer = form.frameGeometry().size();
    EXPECT_EQ(form.frameGeometry().topLeft(),
        QPoint(std::max(0, (desktop.width() - outer.width()) / 2),
            std::max(0, (desktop.height() - outer.height()) / 2)));
    form.hide();
}

// ---------------------------------------------------------------- keys, clicks, full screen

// Shows the window and makes it the active one, so that its keys work.
void ShowActive(TForm1& form)
{
    // Qt gives shortcut keys only to the active window. activateWindow() merely asks the window
    // system for that, so setActiveWindow() also tells Qt directly, and the events are then
    // processed before the first key is sent.
    form.ShowCentred();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
}

// Types a key into the window; true when one of its keys took it.
bool PressKey(TForm1& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The key goes to the native window, which exists only once the form has been shown, so
    // ShowActive has to come first. A result of true means that a shortcut matched and not that
    // something changed: on page 1 the Left key is taken and the page stays.
    const bool taken = qt_sendShortcutOverrideEvent(form.windowHandle(), 0, key, modifiers);
    QApplication::processEvents();
    return taken;
}

// The events go straight to the given widget, so Qt does not look for what lies under the point;
// the caller has to pass the pane that is meant. The release carries no pressed buttons, as a real
// one does once the only button is up.
void ClickOn(QWidget& widget, QPoint at)
{
    QMouseEvent press(
        QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
    QApplication::processEvents();
}

// The panes take turns at being shown, so tests that go several pages on find the current picture
// through this and need not follow which pane it is in.
const ImagePaneWidget& ShownPane(const TForm1& form)
{
    return form.Image1.Shown() ? form.Image1 : form.Image2;
}

// Five pages give four turns, one for each of Space, Right, Page Down and a click. Neighbouring
// pages have different colours, so a turn that did not happen shows in the picture too.
const std::vector<PageLines> kFivePages = {
    { "red.jpg", "1", "2", "3", "on", "w" },
    { "green.jpg", "1", "2", "3", "on" },
    { "blue.jpg", "1", "2", "3", "on" },
    { "red.jpg", "1", "2", "3", "on" },
    { "green.jpg", "1", "2", "3", "on" },
};

TEST(MainWindowKeys, SpaceRightPageDownAndAClickTurnPagesUpToTheEnd)
{
    StoryWindow story(kFivePages);
    TForm1& form = story.form();
    ShowActive(form);
    // With the clock off, each turn counted below must come from the key or the click before it.
    ASSERT_FALSE(form.Timer1.Enabled());
    EXPECT_TRUE(PressKey(form, Qt::Key_Space));
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kGreen));
    EXPECT_TRUE(PressKey(form, Qt::Key_Right));
    EXPECT_EQ(form.counters().PageNo, 3);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kBlue));
    EXPECT_TRUE(PressKey(form, Qt::Key_PageDown));
    EXPECT_EQ(form.counters().PageNo, 4);
    ClickOn(form.Image1.Shown() ? form.Image1 : form.Image2, { 300, 200 });
    EXPECT_EQ(form.counters().PageNo, 5);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kGreen));
    EXPECT_FALSE(form.N18.isEnabled()); // the end
    EXPECT_FALSE(form.Timer1.Enabled());

    // After the end nothing turns.
    PressKey(form, Qt::Key_Space);
    PressKey(form, Qt::Key_Right);
    ClickOn(form.Image1, { 10, 10 });
    EXPECT_EQ(form.counters().PageNo, 5);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kGreen));
    EXPECT_TRUE(story.window.log.empty());
    form.hide();
}

TEST(MainWindowKeys, AKeyTurnsWhileTheClockRunsAndTheClockGoesOn)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    // The clock's interval is 4000 ms, so in a test this short the step to page 2 is the key's
    // work, and the clock must still be running after it.
    form.N18.trigger();
    PressKey(form, Qt::Key_Space);
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_TRUE(form.Timer1.Enabled());
    form.hide();
}

TEST(MainWindowKeys, CtrlQQuitsAsTheQuitCommandDoes)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    form.N18.trigger();
    EXPECT_TRUE(PressKey(form, Qt::Key_Q, Qt::ControlModifier));
    EXPECT_EQ(story.window.ends, 1);
    EXPECT_TRUE(form.Ending());
    EXPECT_FALSE(form.Timer1.Enabled());
    PressKey(form, Qt::Key_Space); // nothing runs once the end is under way
    EXPECT_EQ(form.counters().PageNo, 1);
    form.hide();
}

TEST(MainWindow, TheMenuBarKeepsTheSystemsMenuFont)
{
    StoryWindow story;
    // QApplication::font(widget) gives the font Qt has for that kind of widget. The labels' 24
    // pixel font must not spread to the menu bar.
    EXPECT_EQ(story.form().menuBar()->font(), QApplication::font(story.form().menuBar()));
    EXPECT_EQ(story.form().Label1.font().pixelSize(), 24);
}

TEST(MainWindow, TheClientAreaHasTheDesignedSize)
{
    StoryWindow story;
    TForm1& form = story.form();
    if (form.devicePixelRatioF() != 1) {
        GTEST_SKIP() << "the designed size is for a device pixel ratio of 1";
    }
    form.ShowCentred();
    QApplication::processEvents();
    // The width is the 640 pixel page with 2 pixels on either side. The menu bar is not part of
    // the 490 rows, since the central widget begins right below it.
    EXPECT_EQ(form.centralWidget()->size(), QSize(644, 490));
    EXPECT_EQ(form.centralWidget()->y(), form.menuBar()->height());
    form.hide();
}

// A picture of `size` whose top-left 640 x 480 are red above row 240 and
// blue below it; the rest is green.
void WriteEdgePicture(StoryFolder& folder, const std::string& name, QSize size)
{
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // For a picture of 800 x 608 this makes columns from 640 and rows from 480 green, an
            // area the window has to cut off. A picture of exactly 640 x 480 contains no green at
            // all.
            const testing::Rgb c = (x >= 640 || y >= 480) ? kGreen : y < 240 ? kRed : kBlue;
            samples.insert(samples.end(),
                { static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                    static_cast<std::uint8_t>(c.b) });
        }
    }
    // The samples are packed RGB, 3 bytes a pixel, row after row with no padding; 800 x 608 makes
    // 1459200 bytes. The high quality keeps flat areas within the tolerance of Near.
    WriteBytes(folder.root() / "data" / name,
        testing::Compress(size.width(), size.height(), 3, JCS_RGB, samples, { .quality = 95 }));
}

// True when some pixel of column `x` between rows `from` and `to` is a mix of
// red and blue, neither one nor the other: a smoothly scaled edge.
bool MixedRowBetween(const QImage& shot, int x, int from, int to)
{
    for (int y = from; y <= to; ++y) {
        const QColor c = shot.pixelColor(x, y);
        // Both channels must lie strictly between 50 and 205. An even blend such as (128, 0, 128)
        // passes, while pure red and pure blue each fail in both channels, so a hard edge between
        // them gives no match.
        if (c.red() > 50 && c.red() < 205 && c.blue() > 50 && c.blue() < 205) {
            return true;
        }
    }
    return false;
}

TEST(MainWindowFullScreen, F11FitsThePageToTheScreenCentredOnBlack)
{
    StoryFolder folder;
    WriteEdgePicture(folder, "big.jpg", { 800, 608 });
    folder.Scenario(ScenarioText({ { "big.jpg", "\x81\xa1\x81\xa1\x81\xa1", "", "", "on", "y" } })); // ■■■
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    ShowActive(form);
    const QRect label_in_window = form.Label1.geometry();
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    ASSERT_TRUE(form.FullScreen());
    const QRect screen = form.screen()->geometry();
    EXPECT_EQ(form.geometry(), screen);
    // The menu bar is out of sight until it is called.
    EXPECT_FALSE(form.menuBar()->isVisible());

    // The page fits the whole screen, keeping its aspect ratio.
    QWidget& viewport = *form.Image1.parentWidget()->parentWidget();
    const QSize area = viewport.size();
    EXPECT_EQ(area, screen.size());
    const double f = std::min(area.width() / 640.0, area.height() / 480.0);
    const QRect page(
        QPoint(std::lround((area.width() - 640 * f) / 2), std::lround((area.height() - 480 * f) / 2)),
        QSize(std::lround(640 * f), std::lround(480 * f)));
    EXPECT_EQ(form.ShownPage(), page);
    EXPECT_DOUBLE_EQ(form.PageScale(), f);
    EXPECT_EQ(form.Image1.geometry(), page);

    const QImage shot = viewport.grab().toImage();
    // The picture's top-left 640 x 480 fill the page: red at the top corners,
    // blue at the bottom ones, nothing of the green beyond (but the JPEG's
    // colour bleeding of a pixel or two at that edge).
    const QRect inside = page.adjusted(4, 4, -4, -4);
    EXPECT_TRUE(Near(shot.pixelColor(inside.topLeft()), kRed));
    EXPECT_TRUE(Near(shot.pixelColor(inside.topRight()), kRed));
    EXPECT_TRUE(Near(shot.pixelColor(inside.bottomLeft()), kBlue));
    EXPECT_TRUE(Near(shot.pixelColor(inside.bottomRight()), kBlue));
    // Black bars where the page does not reach.
    ASSERT_TRUE(page.left() > 2 || page.top() > 2);
    if (page.left() > 2) {
        EXPECT_TRUE(Near(shot.pixelColor(page.left() - 2, page.center().y()), { 0, 0, 0 }));
        EXPECT_TRUE(Near(shot.pixelColor(page.right() + 2, page.center().y()), { 0, 0, 0 }));
        EXPECT_TRUE(Near(shot.pixelColor(0, 0), { 0, 0, 0 }));
    }
    if (page.top() > 2) {
        EXPECT_TRUE(Near(shot.pixelColor(page.center().x(), page.top() - 2), { 0, 0, 0 }));
        EXPECT_TRUE(Near(shot.pixelColor(page.center().x(), page.bottom() + 2), { 0, 0, 0 }));
    }
    // The picture is scaled smoothly: its red-blue edge is blended.
    const int edge = page.top() + static_cast<int>(240 * f);
    EXPECT_TRUE(MixedRowBetween(shot, page.left() + 50, edge - 3, edge + 3));

    // The text line sits at its scaled place, drawn at the scaled size.
    const QPoint label_at(page.left() + std::lround((label_in_window.left() - 2) * f),
        page.top() + std::lround(label_in_window.top() * f));
    EXPECT_EQ(form.Label1.pos(), label_at);
    EXPECT_NEAR(form.Label1.width(), label_in_window.width() * f, 1.0);
    EXPECT_NEAR(form.Label1.height(), label_in_window.height() * f, 1.0);
    int yellow = 0;
    const QRect label = form.Label1.geometry();
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            yellow += Near(shot.pixelColor(x, y), { 255, 255, 0 }) ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 100 * f * f);
    // The scaled picture was made once, not on every paint.
    const QImage again = viewport.grab().toImage();
    EXPECT_EQ(again, shot);
    form.hide();
}

TEST(MainWindowFullScreen, PageTurnsInFullScreenShowTheNextPictureScaled)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    PressKey(form, Qt::Key_F11);
    ASSERT_TRUE(form.FullScreen());
    ClickOn(form.Image1, { 20, 20 });
    EXPECT_EQ(form.counters().PageNo, 2);
    const QRect page = form.ShownPage();
    // Image2 was hidden when F11 was pressed. It must have been given the scaled place all the
    // same, or page 2 would appear small in a corner.
    EXPECT_EQ(form.Image2.geometry(), page);
    QWidget& viewport = *form.Image1.parentWidget()->parentWidget();
    const QImage shot = viewport.grab().toImage();
    EXPECT_TRUE(Near(shot.pixelColor(page.right() - 1, page.bottom() - 1), kGreen));
    EXPECT_TRUE(Near(shot.pixelColor(page.left() + 1, page.top() + 1), kGreen));
    form.hide();
}

// In full screen each pane's picture is scaled once, when the pane is first
// painted: painting again makes none, the hidden pane makes its own when a
// turn shows it, and leaving full screen makes none.
TEST(MainWindowFullScreen, EachPictureIsScaledOnceWhenItShows)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    ASSERT_EQ(form.Image1.scalings(), 0);
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    ASSERT_TRUE(form.FullScreen());
    QWidget& viewport = *form.Image1.parentWidget()->parentWidget();
    viewport.grab();
    viewport.grab();
    EXPECT_EQ(form.Image1.scalings(), 1);
    EXPECT_EQ(form.Image2.scalings(), 0);
    PressKey(form, Qt::Key_Space);
    ASSERT_EQ(form.counters().PageNo, 2);
    viewport.grab();
    viewport.grab();
    EXPECT_EQ(form.Image2.scalings(), 1);
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    viewport.grab();
    EXPECT_EQ(form.Image2.scalings(), 1);
    EXPECT_EQ(form.Image1.scalings(), 1); // page 3's picture, preloaded into it hidden, made none
    form.hide();
}

// Full screen is left by Esc or by F11 again; the window is then as it was.
class LeavingFullScreen : public ::testing::TestWithParam<int> { };

TEST_P(LeavingFullScreen, RestoresTheWindowAsItWas)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    // A window this small has scroll bars, so there is a scroll position to lose in full screen
    // and to get back afterwards.
    form.resize(300, 200);
    QApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    ASSERT_NE(area, nullptr);
    // The two values differ, so a restore that mixed up the two directions would be found.
    area->horizontalScrollBar()->setValue(57);
    area->verticalScrollBar()->setValue(43);
    const QRect geometry = form.geometry();
    const QRect label = form.Label2.geometry();

    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    ASSERT_TRUE(form.FullScreen());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(PressKey(form, GetParam()));
    QApplication::processEvents();
    EXPECT_FALSE(form.FullScreen());
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_EQ(form.geometry(), geometry);
    // These positions count from the canvas, which moves as a whole when scrolled, so they are the
    // designed ones even though the view stands at 57 and 43.
    EXPECT_EQ(form.Image1.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Image2.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Label2.geometry(), label);
    EXPECT_EQ(form.Image1.scale(), 1.0);
    EXPECT_EQ(form.Label2.scale(), 1.0);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(area->horizontalScrollBar()->value(), 57);
    EXPECT_EQ(area->verticalScrollBar()->value(), 43);
    // Esc outside full screen does nothing.
    EXPECT_FALSE(PressKey(form, Qt::Key_Escape));
    EXPECT_EQ(form.geometry(), geometry);
    form.hide();
}

INSTANTIATE_TEST_SUITE_P(Keys, LeavingFullScreen, ::testing::Values(Qt::Key_Escape, Qt::Key_F11),
    [](const auto& info) { return info.param == Qt::Key_Escape ? "escape" : "f11"; });

TEST(MainWindow, PixelsAtScaleOneAreThePicturesOwn)
{
    // At a device pixel ratio of 1 the picture is drawn unscaled: a sharp edge stays sharp.
    StoryFolder folder;
    WriteEdgePicture(folder, "edge.jpg", { 640, 480 });
    folder.Scenario(ScenarioText({ { "edge.jpg", "", "", "", "on", "w" } }));
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    if (form.devicePixelRatioF() != 1) {
        GTEST_SKIP() << "for a device pixel ratio of 1";
    }
    QWidget& canvas = *form.Image1.parentWidget();
    const QImage shot = canvas.grab().toImage();
    const QImage picture = form.Image1.picture().convertToFormat(QImage::Format_RGB32);
    // These rows lie on both sides of the colour change at row 240, where any smoothing would
    // show. Column 102 of the canvas is column 100 of the picture, as the pane starts at x 2, and
    // the comparison is exact, without tolerance.
    for (int y = 230; y < 250; ++y) {
        ASSERT_EQ(shot.pixel(102, y), picture.pixel(100, y)) << y;
    }
}

// ---------------------------------------------------------------- a device pixel ratio of 2
// These run in their own registration with QT_SCALE_FACTOR=2 (tests/CMakeLists.txt).

class MainWindowHiDpi : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test's body from running, so the tests of this group may take a
    // ratio of 2 for granted and double their coordinates.
    void SetUp() override
    {
        if (qApp->devicePixelRatio() < 2) {
            GTEST_SKIP() << "needs QT_SCALE_FACTOR=2";
        }
    }
};

TEST_F(MainWindowHiDpi, TheWindowShrinksIntoTheScreenWithScrollBars)
{
    StoryWindow story;
    TForm1& form = story.form();
    form.ShowCentred();
    QApplication::processEvents();
    const QRect available = form.screen()->availableGeometry();
    // The test means something only if the window cannot fit: 644 is its designed width. On a
    // larger screen it would need no scroll bars and the checks below would fail for the wrong
    // reason.
    ASSERT_LT(available.width(), 644) << "the test screen must be smaller than the window";
    EXPECT_TRUE(available.contains(form.frameGeometry())) << form.frameGeometry().x();
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(form.Image1.geometry(), QRect(2, 0, 640, 480)); // the page keeps its designed size
    form.hide();
}

TEST_F(MainWindowHiDpi, PicturesAreScaledSmoothlyToDevicePixels)
{
    StoryFolder folder;
    WriteEdgePicture(folder, "edge.jpg", { 640, 480 });
    folder.Scenario(ScenarioText({ { "edge.jpg", "", "", "", "on", "w" } }));
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    QWidget& canvas = *form.Image1.parentWidget();
    const QImage shot = canvas.grab().toImage();
    ASSERT_EQ(shot.devicePixelRatio(), 2.0);
    ASSERT_GE(shot.height(), 2 * 480);
    // The grabbed image has two pixels for each logical one, so logical (100, 200) is read at
    // (200, 400). That is above the colour change, now at row 480, and the next point is below it.
    EXPECT_TRUE(Near(shot.pixelColor(2 * 100, 2 * 200), kRed));
    EXPECT_TRUE(Near(shot.pixelColor(2 * 100, 2 * 300), kBlue));
    EXPECT_TRUE(MixedRowBetween(shot, 2 * 100, 2 * 240 - 3, 2 * 240 + 3));
    // Neighbouring device pixels across the edge differ by steps, not at once.
    int largest_step = 0;
    for (int y = 2 * 240 - 4; y < 2 * 240 + 4; ++y) {
        largest_step = std::max(
            largest_step, std::abs(shot.pixelColor(200, y + 1).red() - shot.pixelColor(200, y).red()));
    }
    // A hard edge would take red from 255 to about 0 in a single step. A limit of 200 demands that
    // the change is spread over at least two rows.
    EXPECT_LT(largest_step, 200);
}

TEST_F(MainWindowHiDpi, FullScreenFitsTheLogicalScreen)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    const QRect page = form.ShownPage();
    QWidget& viewport = *form.Image1.parentWidget()->parentWidget();
    EXPECT_TRUE(QRect(QPoint(0, 0), viewport.size()).contains(page));
    // A page that fits while keeping its proportions touches the area in width or in height.
    // Together with the check that it lies inside, this means it could not be any larger.
    EXPECT_TRUE(page.width() == viewport.width() || page.height() == viewport.height());
    const QImage shot = viewport.grab().toImage();
    EXPECT_TRUE(Near(shot.pixelColor(2 * page.right() - 2, 2 * page.bottom() - 2), kRed));
    PressKey(form, Qt::Key_Escape);
    EXPECT_FALSE(form.FullScreen());
    form.hide();
}

// ---------------------------------------------------------------- a reader's keys

TEST(MainWindowKeys, PPausesAndContinuesTheClockButStartsNothingAfterTheEnd)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    EXPECT_TRUE(PressKey(form, Qt::Key_P));
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_TRUE(PressKey(form, Qt::Key_P));
    EXPECT_FALSE(form.Timer1.Enabled());
    // The handler turns the page even though the clock is off, so two calls lead from page 1 to
    // the last page. P must then leave the clock stopped.
    form.Timer1Timer();
    form.Timer1Timer(); // page 3, the last
    PressKey(form, Qt::Key_P);
    EXPECT_FALSE(form.Timer1.Enabled());
    form.hide();
}

TEST(MainWindowKeys, AltEnterTogglesFullScreenAsF11Does)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    EXPECT_TRUE(PressKey(form, Qt::Key_Return, Qt::AltModifier));
    EXPECT_TRUE(form.FullScreen());
    // The Enter key of the number pad has its own key code and a modifier of its own, so it is a
    // different combination from Alt with Return. It is used here to go back, which tests both.
    EXPECT_TRUE(PressKey(form, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier));
    EXPECT_FALSE(form.FullScreen());
    form.hide();
}

class KeyHelp : public ::testing::TestWithParam<int> { };

TEST_P(KeyHelp, OpensTheListInTheReadersLanguageAndEscClosesItWithTheClockAsItWas)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    form.N18.trigger();
    EXPECT_TRUE(PressKey(form, GetParam()));
    KeyHelpWindow* help = form.KeyHelp();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(form.Timer1.Enabled());
    QStringList texts;
    for (const QLabel* label : help->findChildren<QLabel*>()) {
        texts << label->text();
    }
    // The shell tests run on a Japanese locale, and once more on the C one.
    if (QLocale::system().language() == QLocale::Japanese) {
        EXPECT_EQ(help->windowTitle(), "キーの一覧");
        EXPECT_TRUE(texts.contains("次のページ"));
        EXPECT_TRUE(texts.contains("読んだページの一覧（Return でそのページへ）"));
        EXPECT_FALSE(texts.contains("Menus")); // the menus speak for themselves
    } else {
        EXPECT_EQ(help->windowTitle(), "Keys");
        EXPECT_TRUE(texts.contains("next page"));
        EXPECT_TRUE(texts.contains("the pages read; Return goes back to one"));
        // The Japanese menus glossed.
        EXPECT_TRUE(texts.contains("Menus"));
        EXPECT_TRUE(texts.contains("run: 開始 starts turning the pages, 終了 quits"));
    }
    EXPECT_TRUE(texts.contains("--page N"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(help, &escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(form.counters().PageNo, 1);
    form.hide();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyHelp, ::testing::Values(Qt::Key_F1, Qt::Key_Question),
    [](const auto& info) { return info.param == Qt::Key_F1 ? "f1" : "question_mark"; });

TEST(MainWindowKeys, AClickThatMakesTheWindowActiveTurnsNothing)
{
    StoryWindow story;
    TForm1& form = story.form();
    form.ShowCentred();
    // A second window takes the active state away from the form, as another program's window
    // would. The first click on the form then only makes it active, and the second one turns the
    // page.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    ASSERT_FALSE(form.isActiveWindow());
    ClickOn(form.Image1, { 300, 200 });
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_TRUE(form.isActiveWindow());
    ClickOn(form.Image1, { 300, 200 });
    EXPECT_EQ(form.counters().PageNo, 2);
    form.hide();
}

// While Alt has the menu bar selected, the arrows move between its menus.
TEST(MainWindowKeys, ArrowsInTheSelectedMenuBarTurnNoPage)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    QMenuBar& bar = *form.menuBar();
    // Alt pressed and released alone selects the menu bar.
    QKeyEvent alt_down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    // Alt is sent as a plain press and release, because the menu bar reacts to the key events
    // themselves and not to a shortcut.
    QApplication::sendEvent(&form, &alt_down);
    QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(&form, &alt_up);
    QApplication::processEvents();
    ASSERT_TRUE(bar.hasFocus());
    ASSERT_EQ(bar.activeAction(), form.N1.menuAction());
    // PressKey offers the key to the shortcuts only. The result false shows that turning pages
    // gives up the arrows here, which leaves them to the menu bar.
    EXPECT_FALSE(PressKey(form, Qt::Key_Right));
    EXPECT_FALSE(PressKey(form, Qt::Key_Right));
    EXPECT_FALSE(PressKey(form, Qt::Key_Left));
    EXPECT_EQ(form.counters().PageNo, 1);
    // Esc leaves the menu bar; then Right turns the page again.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&bar, &escape);
    QApplication::processEvents();
    ASSERT_FALSE(bar.hasFocus());
    EXPECT_TRUE(PressKey(form, Qt::Key_Right));
    EXPECT_EQ(form.counters().PageNo, 2);
    form.hide();
}

// Another story opened in the window: by the dialog's folder or a drop.
struct TwoStories {
    // Both stories are on disk but only the first is opened. They share no picture names and
    // differ in the text of page 1, so it is plain which one is showing.
    TwoStories()
    {
        WriteStory(first);
        second.Picture("night.jpg", 640, 480, kBlue);
        second.Picture("day.jpg", 640, 480, kGreen);
        second.Scenario(ScenarioText({ { "night.jpg", "night", "2", "3", "on", "w" }, { "day.jpg" } }));
        window.Open(first.root());
    }
    // Sends what the window system would for a dropped file or folder: first the entering drag,
    // which the window has to accept, then the drop with the same data.
    void Drop(const fs::path& dropped)
    {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(dropped.string())) });
        QDragEnterEvent enter({ 100, 100 }, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.form.get(), &enter);
        // A failing ASSERT leaves only this method, not the test that called it, so after a
        // refused drag the drop is not sent and the caller's checks run on the unchanged story.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.form.get(), &drop);
    }
    StoryFolder first;
    StoryFolder second;
    Window window;
};

TEST(MainWindowAnotherStory, ADroppedFolderOpensAtPageOneWithTheClockStopped)
{
    TwoStories s;
    TForm1& form = *s.window.form;
    form.N18.trigger();
    form.Timer1Timer();
    ASSERT_EQ(form.counters().PageNo, 2);
    // The scenario file itself is dropped, not the folder, and the window must work out the
    // story's root two levels above it.
    s.Drop(s.second.root() / "data" / "data.txt");
    EXPECT_TRUE(s.window.log.empty());
    EXPECT_EQ(form.StoryRoot(), s.second.root());
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_TRUE(form.N18.isEnabled());
    EXPECT_EQ(form.Label1.text(), "night");
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kBlue));
    // Its pages follow, and its bookmark is its own.
    form.Timer1Timer();
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kGreen));
    form.N17Click();
    EXPECT_TRUE(fs::exists(s.second.root() / "data" / "shiori.txt"));
    EXPECT_FALSE(fs::exists(s.first.root() / "data" / "shiori.txt"));
}

TEST(MainWindowAnotherStory, AFolderWithoutAStorySaysSoAndKeepsTheStory)
{
    TwoStories s;
    TForm1& form = *s.window.form;
    form.N18.trigger();
    form.Timer1Timer();
    const fs::path empty = s.second.root() / "data"; // holds no data/data.txt below it
    fs::remove(empty / "data.txt");
    // The folder dropped is the second story's root, which still holds its pictures; only the
    // missing data.txt makes it unusable.
    s.Drop(empty.parent_path());
    EXPECT_THAT(
        s.window.log, ::testing::ElementsAre("information box data.txtのファイルが開けませんでした。"));
    EXPECT_EQ(form.StoryRoot(), s.first.root());
    EXPECT_EQ(form.counters().PageNo, 2);
    // A refused drop leaves everything alone, the running clock included, whereas opening another
    // story stops the clock.
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(s.window.ends, 0);
}

// While the folder dialog is open the page clock waits; cancelling it lets
// the clock go on, and a chosen story starts with the clock off.
TEST(MainWindowAnotherStory, ThePageClockWaitsWhileTheFolderDialogIsOpen)
{
    TwoStories s;
    TForm1& form = *s.window.form;
    ShowActive(form);
    form.N18.trigger();
    bool clock_while_open = true;
    QTimer::singleShot(0, &form, [&] {
        clock_while_open = form.Timer1.Enabled();
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
        }
    });
    form.ChooseAnotherStory();
    EXPECT_FALSE(clock_while_open);
    EXPECT_TRUE(form.Timer1.Enabled());
    EXPECT_EQ(form.StoryRoot(), s.first.root());
    form.hide();
}

// The music device: page 1's file cue makes it while the window is made,
// before it shows, so an error making it reaches the start-up (and no window
// shows); a story without a sound file never makes one.
TEST(MainWindowMusicDevice, PageOnesFileCueMakesItBeforeTheWindowIsMade)
{
    StoryFolder folder;
    WriteStory(folder);
    Window silent;
    silent.Open(folder.root()); // every cue is "on"
    EXPECT_EQ(silent.music.Made(), nullptr);

    std::vector<PageLines> story = kStory;
    story[0].cue = "music.wav";
    folder.Scenario(ScenarioText(story));
    fs::copy_file(
        fs::path(PAVO_TESTS_DIR) / "fixtures/sounds/tone_200ms.wav", folder.root() / "data/music.wav");
    Window window;
    window.make_device = []() -> std::unique_ptr<MediaDevice> {
        throw MediaDeviceError("音声出力を開けません: none", "no audio output");
    };
    EXPECT_THROW(window.Open(folder.root()), MediaDeviceError);
    EXPECT_EQ(window.form, nullptr);

    Window playing;
    playing.make_device = [&playing, &folder] {
        playing.log.push_back("device made");
        return std::make_unique<testing::FakeMediaDevice>(playing.log, folder.root());
    };
    playing.Open(folder.root());
    EXPECT_THAT(playing.log, ::testing::ElementsAre("device made", "open data/music.wav", "play"));
    EXPECT_TRUE(playing.form->Timer2.Enabled());
}

} // namespace
} // namespace pavo

namespace pavo {
namespace {

// ---------------------------------------------------------------- back a page, sound level

TEST(MainWindowKeys, LeftPageUpAndBackspaceShowThePageBefore)
{
    // Each key gets a new folder and window, so each starts at page 1 and goes back from the last
    // page, with nothing carried over from the key before.
    for (const int key : { Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Backspace }) {
        StoryFolder folder;
        WriteStory(folder);
        Window window;
        window.Open(folder.root());
        TForm1& form = *window.form;
        ShowActive(form);
        EXPECT_TRUE(PressKey(form, key)); // page 1: nothing
        EXPECT_EQ(form.counters().PageNo, 1);
        form.Timer1Timer();
        form.Timer1Timer();
        EXPECT_TRUE(PressKey(form, key));
        EXPECT_EQ(form.counters().PageNo, 2) << key;
        EXPECT_EQ(form.Label1.text(), "page two");
        EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kGreen)) << key;
        form.hide();
    }
}

// The window's music through a device the test sees.
struct SoundWindow {
    SoundWindow()
    {
        WriteStory(folder);
        std::vector<PageLines> story = kStory;
        story[0].cue = "music.wav"; // the fake opens it
        folder.Scenario(ScenarioText(story));
        window.options.places.config = config.root();
        window.make_device = [this] {
            auto made = std::make_unique<testing::FakeMediaDevice>(window.log, folder.root());
            device = made.get();
            return made;
        };
        window.Open(folder.root());
        ShowActive(*window.form);
    }
    std::string Kept() const
    {
        std::ifstream file(config.root() / "sound");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    StoryFolder folder;
    StoryFolder config;
    Window window;
    testing::FakeMediaDevice* device = nullptr;
};

TEST(MainWindowKeys, MMutesAndUnmutesWithoutKeepingTheMute)
{
    SoundWindow s;
    EXPECT_EQ(s.device->volume, 1.0);
    EXPECT_TRUE(PressKey(*s.window.form, Qt::Key_M));
    EXPECT_EQ(s.device->volume, 0.0);
    EXPECT_TRUE(PressKey(*s.window.form, Qt::Key_M));
    EXPECT_EQ(s.device->volume, 1.0);
    EXPECT_EQ(s.Kept(), ""); // a mute is for this run
    s.window.form->hide();
}

TEST(MainWindowKeys, PlusMinusAndCtrlArrowsStepTheVolumeAndKeepIt)
{
    SoundWindow s;
    TForm1& form = *s.window.form;
    EXPECT_TRUE(PressKey(form, Qt::Key_Minus));
    EXPECT_TRUE(PressKey(form, Qt::Key_Down, Qt::ControlModifier));
    EXPECT_TRUE(PressKey(form, Qt::Key_Minus, Qt::KeypadModifier));
    EXPECT_DOUBLE_EQ(s.device->volume, 0.7);
    EXPECT_EQ(s.Kept(), "volume=70\n");
    EXPECT_TRUE(PressKey(form, Qt::Key_M));
    EXPECT_TRUE(PressKey(form, Qt::Key_Plus)); // louder also ends the mute
    EXPECT_DOUBLE_EQ(s.device->volume, 0.8);
    EXPECT_TRUE(PressKey(form, Qt::Key_Up, Qt::ControlModifier));
    EXPECT_DOUBLE_EQ(s.device->volume, 0.9);
    EXPECT_EQ(s.Kept(), "volume=90\n");
    // The cues do what they do at any level: nothing here stopped the music.
    EXPECT_THAT(s.window.log, ::testing::Not(::testing::Contains("stop")));
    form.hide();

    // The next start plays at the kept volume.
    SoundWindow next;
    std::ofstream(next.config.root() / "sound") << "volume=40\n";
    Window again;
    again.options.places.config = next.config.root();
    testing::FakeMediaDevice* device = nullptr;
    again.make_device = [&] {
        auto made = std::make_unique<testing::FakeMediaDevice>(again.log, next.folder.root());
        device = made.get();
        return made;
    };
    again.Open(next.folder.root());
    ASSERT_NE(device, nullptr);
    EXPECT_DOUBLE_EQ(device->volume, 0.4);
    next.window.form->hide();
}

// A device that says when it is made and when it is gone.
class NamedDevice final : public MediaDevice {
public:
    NamedDevice(std::string name, testing::EventLog& log)
        : name_(std::move(name))
        , log_(log)
    {
        log_.push_back(name_ + " made");
    }
    ~NamedDevice() override { log_.push_back(name_ + " gone"); }
    void Open(const std::filesystem::path& file) override
    {
        open_ = true;
        log_.push_back(name_ + " open " + file.filename().string());
    }
    bool IsOpen() const override { return open_; }
    void Play() override { log_.push_back(name_ + " play"); }
    void Stop() override { log_.push_back(name_ + " stop"); }
    void Rewind() override { }
    std::int64_t Position() override { return 0; }
    std::int64_t Length() override { return 1000; }
    bool Repeat(bool) override { return true; }
    void SetVolume(double gain) override { log_.push_back(name_ + " volume " + std::to_string(gain)); }

private:
    std::string name_;
    // The log has to outlive the device, whose destructor still writes to it. The tests therefore
    // declare it before the Window that owns the device.
    testing::EventLog& log_;
    bool open_ = false;
};

// Stories whose page 1 plays a sound.
void WriteSoundStory(StoryFolder& folder, const char* picture, const char* sound)
{
    folder.Picture(picture, 640, 480, kBlue);
    fs::copy_file(
        fs::path(PAVO_TESTS_DIR) / "fixtures/sounds/tone_200ms.wav", folder.root() / "data" / sound);
    folder.Scenario(ScenarioText({ { picture, "words", "2", "3", sound, "w" }, { picture } }));
}

// The program's own device: page 1's sound plays on SDL's device from the
// start, another story's on the same device, and a story without a sound
// file leaves it silent.
TEST(MainWindowAnotherStory, TheSdlDevicePlaysEachStorysSound)
{
    StoryFolder first;
    StoryFolder second;
    StoryFolder silent;
    WriteSoundStory(first, "one.jpg", "first.wav");
    WriteSoundStory(second, "two.jpg", "second.wav");
    WriteStory(silent);
    Window window;
    window.Open(first.root());
    auto* device = dynamic_cast<SdlMusicDevice*>(window.music.Made());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->Sounding());
    window.form->OpenStory(second.root());
    EXPECT_EQ(window.music.Made(), device);
    EXPECT_TRUE(device->Sounding());
    window.form->OpenStory(silent.root());
    EXPECT_FALSE(device->Sounding());
}

// Another story plays on the device the story before played on, once that
// story's sound has stopped.
TEST(MainWindowAnotherStory, TheNextStoryPlaysOnTheSameDevice)
{
    StoryFolder first;
    StoryFolder second;
    WriteSoundStory(first, "one.jpg", "first.wav");
    WriteSoundStory(second, "two.jpg", "second.wav");
    testing::EventLog devices;
    Window window;
    window.make_device = [&devices] { return std::make_unique<NamedDevice>("A", devices); };
    window.Open(first.root());
    ASSERT_THAT(devices, ::testing::ElementsAre("A made", "A volume 1.000000", "A open first.wav", "A play"));
    devices.clear();
    window.form->OpenStory(second.root());
    EXPECT_THAT(devices, ::testing::ElementsAre("A stop", "A open second.wav", "A play"));
    EXPECT_EQ(window.form->StoryRoot(), second.root());
}

} // namespace
} // namespace pavo

namespace pavo {
namespace {

// F5's check runs off the window's thread; its report comes back through
// the event loop, and then the story is read again.
void WaitForTheCheck(TForm1& form)
{
    while (form.CheckingStory()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// F5 reads the scenario again and shows the page on screen as its bookmark
// would; a page the shorter scenario lacks gives its last page.
TEST(MainWindowReadAgain, F5ShowsTheEditedPageOrTheLastOne)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    std::vector<fs::path> told;
    window.options.findings_found = [&told](const CheckReport& report) { told.push_back(report.scenario); };
    window.Open(folder.root());
    TForm1& form = *window.form;
    ShowActive(form);
    form.Timer1Timer();
    form.N18.trigger();
    ASSERT_EQ(form.Label1.text(), "page two");

    std::vector<PageLines> edited = kStory;
    edited[1].text1 = "page two, edited";
    edited[1].picture = "blue.jpg";
    folder.Scenario(ScenarioText(edited));
    EXPECT_TRUE(PressKey(form, Qt::Key_F5));
    EXPECT_FALSE(form.Timer1.Enabled());
    WaitForTheCheck(form);
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_EQ(form.Label1.text(), "page two, edited");
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kBlue));
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_THAT(told, ::testing::ElementsAre(folder.root() / "data" / "data.txt"));
    form.Timer1Timer(); // the page after is the edited story's
    EXPECT_EQ(form.Label1.text(), "page three");

    folder.Scenario(ScenarioText({ kStory[0] }));
    EXPECT_TRUE(PressKey(form, Qt::Key_F5));
    WaitForTheCheck(form);
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kRed));
    EXPECT_TRUE(window.log.empty());

    // Without its scenario the story on screen stays, and the box says why.
    fs::remove(folder.root() / "data/data.txt");
    EXPECT_TRUE(PressKey(form, Qt::Key_F5));
    EXPECT_FALSE(form.CheckingStory());
    EXPECT_THAT(
        window.log, ::testing::ElementsAre(std::string("information box ") + kScenarioMissingMessage));
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kRed));
    EXPECT_EQ(told.size(), 2u);
    form.hide();
}

// ---------------------------------------------------------------- a reader's comfort

bool JapaneseLocale()
{
    return QLocale::system().language() == QLocale::Japanese;
}

QString NoticeText(const TForm1& form)
{
    return form.Notice().isVisible() ? form.Notice().text() : QString();
}

// A window whose settings and state go to folders of the test's own.
struct KeptWindow {
    explicit KeptWindow(bool keep_reading_place = false)
    {
        WriteStory(folder);
        window.options.places = { settings.root() / "config", settings.root() / "state" };
        window.options.keep_reading_place = keep_reading_place;
        window.Open(folder.root());
        ShowActive(*window.form);
    }
    TForm1& form() { return *window.form; }
    std::optional<std::string> File(const char* name) const
    {
        return ReadSettingsFile(settings.root() / name);
    }
    StoryFolder folder;
    StoryFolder settings;
    Window window;
};

TEST(MainWindowLooks, WithoutTTheLinesAreAsDesignedAndNothingIsWritten)
{
    KeptWindow w;
    EXPECT_EQ(w.form().text_look(), TextLook::AsMade);
    EXPECT_EQ(w.form().Label1.pos(), QPoint(20, 260));
    EXPECT_EQ(w.form().Label1.size(), TextLabelWidget::DesignedSize(w.form().Label1.fontMetrics(), "あい"));
    EXPECT_TRUE(NoticeText(w.form()).isEmpty());
    PressKey(w.form(), Qt::Key_Space);
    w.form().close();
    EXPECT_FALSE(fs::exists(w.settings.root() / "config"));
    EXPECT_FALSE(fs::exists(w.settings.root() / "state"));
}

// The pixels of the canvas, the page's black area around the picture and the
// lines included.
QImage CanvasShot(TForm1& form)
{
    return form.Image1.parentWidget()->grab().toImage();
}

TEST(MainWindowLooks, TCyclesOutlinedBandAndAsMadeAndKeepsTheLook)
{
    KeptWindow w;
    TForm1& form = w.form();
    const QRect designed = form.Label1.geometry();
    const QImage as_made = CanvasShot(form);

    // Outlined: the yellow text gets a black outline; the text stays put.
    EXPECT_TRUE(PressKey(form, Qt::Key_T));
    EXPECT_EQ(form.text_look(), TextLook::Outlined);
    EXPECT_EQ(form.Label1.TextPos(), designed.topLeft());
    EXPECT_TRUE(form.Label1.geometry().contains(designed.adjusted(-1, -1, 1, 1)));
    EXPECT_EQ(NoticeText(form), JapaneseLocale() ? "文字: 縁取り" : "Text: outlined");
    const QImage outlined = CanvasShot(form);
    int darkened = 0; // red picture pixels turned black around the glyphs
    for (int y = designed.top() - 1; y <= designed.bottom() + 1; ++y) {
        for (int x = designed.left() - 1; x <= designed.right() + 1; ++x) {
            darkened += Near(as_made.pixelColor(x, y), kRed) && Near(outlined.pixelColor(x, y), { 0, 0, 0 });
        }
    }
    EXPECT_GT(darkened, 20);
    EXPECT_EQ(w.File("config/view"), "text=outlined\nzoom=1\n");

    // The band: black at 80 % over the red picture, across the page behind
    // the lines; the text as made.
    EXPECT_TRUE(PressKey(form, Qt::Key_T));
    EXPECT_EQ(form.text_look(), TextLook::Band);
    EXPECT_EQ(form.Label1.geometry(), designed);
    const QImage band = CanvasShot(form);
    EXPECT_TRUE(Near(band.pixelColor(600, form.Label1.y() + 5), { 51, 0, 0 }));
    EXPECT_TRUE(Near(band.pixelColor(600, 100), kRed)); // above the band
    EXPECT_TRUE(Near(band.pixelColor(600, 470), kRed)); // below line 2, the last with text

    // As made again: the pixels are the designed ones.
    EXPECT_TRUE(PressKey(form, Qt::Key_T));
    EXPECT_EQ(form.text_look(), TextLook::AsMade);
    EXPECT_EQ(form.Label1.geometry(), designed);
    EXPECT_EQ(CanvasShot(form), as_made);
    EXPECT_EQ(w.File("config/view"), "text=as-made\nzoom=1\n");
    form.hide();

    // The next start shows the look kept.
    std::ofstream(w.settings.root() / "config" / "view") << "text=band\n";
    Window again;
    again.options.places = w.window.options.places;
    again.Open(w.folder.root());
    EXPECT_EQ(again.form->text_look(), TextLook::Band);
    EXPECT_EQ(again.form->Label1.pos(), QPoint(20, 260));
}

TEST(MainWindowLooks, TheOutlineFollowsFullScreensScale)
{
    KeptWindow w;
    TForm1& form = w.form();
    PressKey(form, Qt::Key_T);
    const QPoint text = form.Label1.TextPos();
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    const double f = form.PageScale();
    const QRect page = form.ShownPage();
    EXPECT_EQ(form.Label1.TextPos(),
        QPoint(page.left() + std::lround((text.x() - 2) * f), page.top() + std::lround(text.y() * f)));
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    EXPECT_EQ(form.Label1.TextPos(), text);
    form.hide();
}

TEST(MainWindowZoom, NeverLargerThanTheScreenAndKept)
{
    KeptWindow w;
    TForm1& form = w.form();
    const QSize designed = form.size();
    const QSize room = form.screen()->availableGeometry().size();
    // The offscreen screen holds the designed window but not 1.5 times it.
    ASSERT_LT(room.width(), designed.width() * 1.5);
    EXPECT_TRUE(PressKey(form, Qt::Key_Plus, Qt::ControlModifier));
    EXPECT_EQ(form.Zoom(), 1.0);
    EXPECT_EQ(form.size(), designed);
    EXPECT_EQ(NoticeText(form), JapaneseLocale() ? "拡大 1 倍" : "Zoom 1×");
    EXPECT_EQ(w.File("config/view"), "text=as-made\nzoom=1\n");
    EXPECT_TRUE(PressKey(form, Qt::Key_Minus, Qt::ControlModifier));
    EXPECT_TRUE(PressKey(form, Qt::Key_0, Qt::ControlModifier));
    EXPECT_EQ(form.size(), designed);
    form.hide();
}

TEST(MainWindowZoom, ThePageIsEnlargedAboutTheClientAreasCorner)
{
    StoryWindow story;
    TForm1& form = story.form();
    PageFit fit(
        QRect(2, 0, 640, 480), { &form.Image2, &form.Image1 }, { &form.Label1, &form.Label2, &form.Label3 });
    fit.Zoom(2);
    EXPECT_EQ(form.Image1.geometry(), QRect(4, 0, 1280, 960));
    EXPECT_EQ(form.Label1.TextPos(), QPoint(40, 520));
    EXPECT_DOUBLE_EQ(form.Label1.scale(), 2.0);
    EXPECT_DOUBLE_EQ(form.Image1.scale(), 2.0);
    EXPECT_EQ(fit.shown_page(), QRect(4, 0, 1280, 960));
    fit.Zoom(1.5);
    EXPECT_EQ(form.Image1.geometry(), QRect(3, 0, 960, 720));
    fit.Zoom(1);
    EXPECT_EQ(form.Image1.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Label1.pos(), QPoint(20, 260));
    EXPECT_DOUBLE_EQ(form.Image1.scale(), 1.0);
}

void Wheel(TForm1& form, QPoint angle)
{
    QWidget& viewport = *form.Image1.parentWidget()->parentWidget();
    QWheelEvent wheel(QPointF(300, 200), viewport.mapToGlobal(QPointF(300, 200)), QPoint(), angle,
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&viewport, &wheel);
    QApplication::processEvents();
}

TEST(MainWindowWheel, OneNotchOnePageAndNothingQueuedPastTheEnd)
{
    StoryWindow story(kFivePages);
    TForm1& form = story.form();
    ShowActive(form);
    Wheel(form, { 0, -120 });
    EXPECT_EQ(form.counters().PageNo, 2);
    Wheel(form, { 0, 120 });
    EXPECT_EQ(form.counters().PageNo, 1);
    Wheel(form, { -120, 0 }); // tilted right
    EXPECT_EQ(form.counters().PageNo, 2);
    Wheel(form, { 0, -60 }); // half a notch: nothing yet
    EXPECT_EQ(form.counters().PageNo, 2);
    Wheel(form, { 0, -60 });
    EXPECT_EQ(form.counters().PageNo, 3);
    Wheel(form, { 0, -1200 }); // ten notches at once: up to the end
    EXPECT_EQ(form.counters().PageNo, 5);
    Wheel(form, { 0, -1200 });
    Wheel(form, { 0, 120 });
    EXPECT_EQ(form.counters().PageNo, 4);
    // The scroll bars (a small screen) never scroll by the wheel.
    EXPECT_EQ(form.Image1.parentWidget()->pos(), QPoint(0, 0));
    EXPECT_TRUE(story.window.log.empty());
    form.hide();
}

TEST(MainWindowHistory, ListsThePagesReadAndGoesBackToOne)
{
    std::vector<PageLines> pages = kStory;
    pages.push_back({ "red.jpg", "page four", "2", "3", "on" });
    StoryWindow story(pages);
    TForm1& form = story.form();
    ShowActive(form);
    form.N18.trigger(); // the clock runs, and goes on while the list is open
    PressKey(form, Qt::Key_Space);
    PressKey(form, Qt::Key_Space);
    EXPECT_TRUE(PressKey(form, Qt::Key_H));
    HistoryWindow* history = form.History();
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(history->windowTitle(), JapaneseLocale() ? "読んだページ" : "Pages read");
    QListWidget& list = history->list();
    ASSERT_EQ(list.count(), 3);
    const QString page = JapaneseLocale() ? "ページ " : "Page ";
    EXPECT_EQ(list.item(0)->text(), page + "1\nあい\n2");
    EXPECT_EQ(list.item(1)->text(), page + "2\npage two");
    EXPECT_EQ(list.item(2)->text(), page + "3\npage three");
    EXPECT_EQ(list.currentRow(), 2); // the newest, selected
    EXPECT_TRUE(form.Timer1.Enabled());

    list.setCurrentRow(0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&list, &enter);
    QApplication::processEvents();
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kRed));
    EXPECT_TRUE(form.Timer1.Enabled());

    // Opened again it ends with the page gone back to; Esc closes it.
    ShowActive(form);
    PressKey(form, Qt::Key_H);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.item(3)->text(), page + "1\nあい\n2");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&list, &escape);
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_TRUE(story.window.log.empty());
    form.hide();
}

TEST(MainWindowNotices, TheAddedKeysAnswerAndTheMenusDoNot)
{
    KeptWindow w;
    TForm1& form = w.form();
    const bool ja = JapaneseLocale();
    PressKey(form, Qt::Key_Space);
    EXPECT_TRUE(PressKey(form, Qt::Key_I));
    EXPECT_EQ(NoticeText(form), ja ? "ページ 2 / 3" : "page 2 / 3");
    PressKey(form, Qt::Key_P);
    EXPECT_EQ(NoticeText(form), ja ? "ページ送り オン（4 秒）" : "Page turning on (4 s)");
    form.N5.trigger(); // 3 seconds, from the menu: no notice of its own
    PressKey(form, Qt::Key_P);
    EXPECT_EQ(NoticeText(form), ja ? "ページ送り オフ（3 秒）" : "Page turning off (3 s)");
    PressKey(form, Qt::Key_M);
    EXPECT_EQ(NoticeText(form), ja ? "消音 オン" : "Mute on");
    PressKey(form, Qt::Key_Minus);
    EXPECT_EQ(NoticeText(form), ja ? "音量 90%" : "Volume 90%");
    // Over the page, at its top, above every control.
    const QWidget& notice = form.Notice();
    EXPECT_EQ(notice.parentWidget(), form.Image1.parentWidget()->parentWidget());
    EXPECT_LT(notice.y(), 40);
    EXPECT_NEAR(notice.geometry().center().x(), notice.parentWidget()->width() / 2, 2);
    form.hide();

    // The menu commands show nothing new.
    KeptWindow menus;
    menus.form().N18.trigger();
    menus.form().N19.trigger();
    menus.form().N14.trigger();
    EXPECT_TRUE(NoticeText(menus.form()).isEmpty());
    menus.form().hide();
}

TEST(MainWindowCarryOn, ThePageIsKeptWhenTheWindowClosesQuitsOrOpensAnother)
{
    KeptWindow w(true);
    TForm1& form = w.form();
    PressKey(form, Qt::Key_Space);
    form.close();
    const fs::path story = KeptStoryName(w.folder.root());
    EXPECT_EQ(w.File("state/pages"), "pavolinde pages 1\n2 2 " + story.string() + "\n");
    ShowActive(form);
    PressKey(form, Qt::Key_Space);
    form.N21.trigger(); // 終了
    EXPECT_EQ(w.File("state/pages"), "pavolinde pages 1\n3 2 " + story.string() + "\n");

    KeptWindow other(true);
    other.window.options.places = w.window.options.places;
    other.window.Open(other.folder.root());
    ShowActive(other.form());
    other.form().GoToPage(2);
    ASSERT_TRUE(other.form().OpenStory(w.folder.root()));
    const auto kept = KeptPages::Parse(*w.File("state/pages"));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->entries().size(), 2u);
    EXPECT_EQ(kept->entries()[0].story, KeptStoryName(other.folder.root()));
    EXPECT_EQ(kept->entries()[0].counters.PageNo, 2);
    // The story opened carries on at its kept page when asked.
    other.form().ContinueReading();
    EXPECT_EQ(other.form().counters().PageNo, 3);
    EXPECT_EQ(other.form().counters().SwapCount, 2); // the last page preloads nothing
    EXPECT_FALSE(fs::exists(w.folder.root() / "data" / "shiori.txt"));
    other.form().hide();
}

TEST(MainWindowCarryOn, WithoutTheLaunchersWaysNothingIsKept)
{
    KeptWindow w(false);
    PressKey(w.form(), Qt::Key_Space);
    w.form().close();
    w.form().N21.trigger();
    EXPECT_FALSE(fs::exists(w.settings.root() / "state"));
    // --continue without a kept page: page 1.
    w.form().ContinueReading();
    EXPECT_EQ(w.form().counters().PageNo, 2);
}

TEST(MainWindowFullScreen, TheMenuBarShowsWhenAltCallsIt)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    QMenuBar& bar = *form.menuBar();
    EXPECT_FALSE(bar.isVisible());
    // Alt shows it before the menu bar's own look at the key.
    qt_sendShortcutOverrideEvent(form.windowHandle(), 0, Qt::Key_Alt, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(bar.isVisible());
    QKeyEvent alt_up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(form.windowHandle(), &alt_up);
    QApplication::processEvents();
    EXPECT_EQ(bar.isVisible(), bar.hasFocus());
    // The pointer moving, then resting.
    QMouseEvent move(
        QEvent::MouseMove, QPointF(300, 300), QPointF(300, 300), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.windowHandle(), &move);
    EXPECT_NE(form.cursor().shape(), Qt::BlankCursor);
    ASSERT_TRUE(PressKey(form, Qt::Key_F11));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_NE(form.cursor().shape(), Qt::BlankCursor);
    form.hide();
}

TEST(MainWindow, ScreenReadersHearThePageInTheReadersLanguage)
{
    StoryWindow story;
    const bool ja = JapaneseLocale();
    EXPECT_EQ(story.form().PageName(), ja ? "ページ 1: red.jpg" : "Page 1: red.jpg");
    EXPECT_EQ(story.form().PageDescription(),
        ja ? "物語の 1 ページ目、絵 red.jpg" : "Page 1 of the story, showing the picture red.jpg");
    EXPECT_EQ(story.form().Label2.accessibleDescription(), ja ? "テキスト 2 行目" : "Text line 2");
}

// The author's loop: a story read again whose page cannot be shown (here,
// page 2's picture, which page 1 preloads) keeps the story on screen as it
// was; the box names the line, the file and the name meant; fixed, F5 reads
// it.
TEST(MainWindowReadAgain, APageThatCannotBeShownKeepsTheStoryOnScreen)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    std::vector<PageLines> edited = kStory;
    edited[0].text1 = "edited";
    edited[1].picture = "gren.jpg";
    story.folder.Scenario(ScenarioText(edited));
    EXPECT_TRUE(PressKey(form, Qt::Key_F5));
    WaitForTheCheck(form);
    ASSERT_EQ(story.window.log.size(), 1u);
    EXPECT_THAT(
        story.window.log[0], ::testing::StartsWith("information box The story was not read again: page 1"));
    EXPECT_THAT(
        story.window.log[0], ::testing::HasSubstr("data.txt:7:1: error: picture data\\gren.jpg is missing"));
    EXPECT_THAT(story.window.log[0], ::testing::HasSubstr("did you mean \"green.jpg\"?"));
    EXPECT_EQ(form.Label1.text(), "あい"); // the story as it was
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kRed));
    EXPECT_EQ(story.window.ends, 0);
    EXPECT_FALSE(form.Ending());

    edited[1].picture = "green.jpg";
    story.folder.Scenario(ScenarioText(edited));
    story.window.log.clear();
    EXPECT_TRUE(PressKey(form, Qt::Key_F5));
    WaitForTheCheck(form);
    EXPECT_TRUE(story.window.log.empty());
    EXPECT_EQ(form.Label1.text(), "edited");
    form.hide();
}

// After F5 the window is an author's: a picture that cannot be opened on a
// later page stops the story with its box, and the program goes on.
TEST(MainWindowReadAgain, AfterF5AStoryStopKeepsTheWindow)
{
    StoryWindow story;
    TForm1& form = story.form();
    ShowActive(form);
    std::vector<PageLines> edited = kStory;
    edited[2].picture = "gone.jpg";
    story.folder.Scenario(ScenarioText(edited));
    EXPECT_TRUE(PressKey(form, Qt::Key_F5)); // page 1 reads pictures 1 and 2: it is read again
    WaitForTheCheck(form);
    EXPECT_TRUE(story.window.log.empty());
    EXPECT_TRUE(PressKey(form, Qt::Key_Space)); // page 2 preloads page 3's picture
    EXPECT_THAT(story.window.log, ::testing::ElementsAre("custom box 画像ファイル名が不正です。"));
    EXPECT_EQ(story.window.ends, 0);
    EXPECT_FALSE(form.Ending());
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_TRUE(Near(ShownPane(form).picture().pixelColor(10, 10), kGreen));
    form.hide();
}

// --page makes an author's window from the start: a picture that cannot be
// opened at the start-up stops the story, and the window is there.
TEST(MainWindowReadAgain, AnAuthorsWindowOutlivesAStopAtTheStartUp)
{
    StoryFolder folder;
    WriteStory(folder);
    std::vector<PageLines> broken = kStory;
    broken[1].picture = "gone.jpg";
    folder.Scenario(ScenarioText(broken));
    Window window;
    window.options.authoring = true;
    window.Open(folder.root());
    EXPECT_THAT(window.log, ::testing::ElementsAre("custom box 画像ファイル名が不正です。"));
    EXPECT_FALSE(window.form->Ending());
    window.form->GoToPage(3);
    EXPECT_EQ(window.form->counters().PageNo, 3);
    EXPECT_EQ(window.form->Label1.text(), "page three");
}

// The window answers keys while F5's check runs: here the check waits until
// the test lets it go on, and the page turns meanwhile.
TEST(MainWindowReadAgain, KeysAreAnsweredWhileTheCheckRuns)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    std::promise<void> go_on;
    std::shared_future<void> may_go_on = go_on.get_future().share();
    window.options.check_story = [may_go_on](const fs::path& root) {
        may_go_on.wait();
        TenPixels width;
        return CheckStory(root, width);
    };
    window.Open(folder.root());
    TForm1& form = *window.form;
    ShowActive(form);
    EXPECT_TRUE(PressKey(form, Qt::Key_F5));
    EXPECT_TRUE(form.CheckingStory());
    EXPECT_TRUE(PressKey(form, Qt::Key_Space));
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_EQ(form.Label1.text(), "page two");
    EXPECT_TRUE(form.CheckingStory());
    go_on.set_value();
    WaitForTheCheck(form);
    EXPECT_EQ(form.counters().PageNo, 2); // read again at the page on screen then
    EXPECT_TRUE(window.log.empty());
    form.hide();
}

} // namespace
} // namespace pavo
