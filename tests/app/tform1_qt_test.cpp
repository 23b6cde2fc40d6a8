#include "app/tform1.h"
#include "audio/sdl_music_device.h"
#include "support/fake_window.h"
#include "support/jpeg_writer.h"
#include "support/scenario_text.h"

#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using testing::PageLines;
using testing::ScenarioText;
using testing::SolidPicture;
using testing::WriteBytes;

constexpr testing::Rgb kRed { 255, 0, 0 };
constexpr testing::Rgb kGreen { 0, 255, 0 };
constexpr testing::Rgb kBlue { 0, 0, 255 };

// A story folder for one test.
class StoryFolder {
public:
    StoryFolder()
        : root_(fs::temp_directory_path()
            / ("pavo_window_" + std::to_string(::getpid()) + "_" + std::to_string(next_++)))
    {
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
        form = std::make_unique<TForm1>(story_root, boxes, std::make_unique<SdlMusicDevice>(), options);
    }

    testing::EventLog log;
    testing::FakeBoxes boxes { log };
    TForm1::Options options;
    int ends = 0;
    std::unique_ptr<TForm1> form;
};

QColor PixelOf(QWidget& widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at);
}

bool Near(const QColor& a, testing::Rgb b)
{
    return std::abs(a.red() - b.r) < 24 && std::abs(a.green() - b.g) < 24 && std::abs(a.blue() - b.b) < 24;
}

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

TEST(MainWindow, WithoutAScenarioShowsTheBoxAndEnds)
{
    StoryFolder folder;
    Window window;
    EXPECT_THROW(window.Open(folder.root()), ProcessExit);
    EXPECT_THAT(window.log, ::testing::ElementsAre("information box data.txtのファイルが開けませんでした。"));
}

TEST(MainWindow, StartsWithPageOneAndTheClockOff)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    EXPECT_EQ(form.windowTitle(), "pavoLinde");
    EXPECT_EQ(form.counters().PageNo, 1);
    EXPECT_EQ(form.counters().SwapCount, 1);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_FALSE(form.Timer2.Enabled());
    EXPECT_EQ(form.Timer1.Interval(), 4000u);
    EXPECT_FALSE(form.Image1.isHidden());
    EXPECT_TRUE(form.Image2.isHidden());
    EXPECT_EQ(form.Image1.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Image2.geometry(), QRect(2, 0, 640, 480));
    EXPECT_EQ(form.Label1.text(), QString::fromUtf8("あい"));
    EXPECT_EQ(form.Label2.text(), "2");
    EXPECT_EQ(form.Label3.text(), "");
    EXPECT_EQ(form.Label1.pos(), QPoint(20, 260));
    EXPECT_EQ(form.Label2.pos(), QPoint(20, 320));
    EXPECT_EQ(form.Label3.pos(), QPoint(20, 380));
    EXPECT_EQ(form.Label1.fontColor(), QColor(255, 255, 0));
    EXPECT_EQ(form.Label1.font().pixelSize(), 24);
    EXPECT_TRUE(window.log.empty());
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
    form.resize(1000, 800);
    QWidget& canvas = *form.Image1.parentWidget();
    EXPECT_TRUE(Near(PixelOf(canvas, { 2, 0 }), kBlue));
    EXPECT_TRUE(Near(PixelOf(canvas, { 101, 49 }), kBlue));
    EXPECT_TRUE(Near(PixelOf(canvas, { 102, 0 }), { 0, 0, 0 })); // right of the picture
    EXPECT_TRUE(Near(PixelOf(canvas, { 50, 51 }), { 0, 0, 0 })); // below it
    EXPECT_TRUE(Near(PixelOf(canvas, { 1, 10 }), { 0, 0, 0 })); // left of the pane
    // The big picture of page 2 is cut at the pane's edge.
    form.Timer1Timer();
    EXPECT_TRUE(Near(PixelOf(canvas, { 641, 479 }), kRed));
    EXPECT_TRUE(Near(PixelOf(canvas, { 643, 100 }), { 0, 0, 0 }));
    EXPECT_TRUE(Near(PixelOf(canvas, { 100, 481 }), { 0, 0, 0 }));
}

TEST(MainWindow, TextIsDrawnInTheColourOverThePicture)
{
    StoryFolder folder;
    folder.Picture("blue.jpg", 640, 480, kBlue);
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
    EXPECT_EQ(form.Label1.text().size(), 200000);
    EXPECT_GT(form.Label1.width(), 1000);
    EXPECT_LE(form.Label1.width(), 16384);
    EXPECT_LE(form.Image1.parentWidget()->minimumWidth(), 16384 + 20);
}

TEST(MainWindow, ClockTurnsPagesByTheParityAndStopsAtTheEnd)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    form.N18Click();
    EXPECT_TRUE(form.Timer1.Enabled());
    form.Timer1Timer();
    EXPECT_EQ(form.counters().PageNo, 2);
    EXPECT_FALSE(form.Image2.isHidden());
    EXPECT_TRUE(form.Image1.isHidden());
    EXPECT_TRUE(Near(form.Image2.picture().pixelColor(10, 10), kGreen));
    EXPECT_TRUE(Near(form.Image1.picture().pixelColor(10, 10), kBlue)); // preloaded
    form.Timer1Timer();
    EXPECT_EQ(form.counters().PageNo, 3);
    EXPECT_FALSE(form.Image1.isHidden());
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
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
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
    EXPECT_EQ(window.ends, 1);
    EXPECT_TRUE(form.Ending());
    form.N18.trigger(); // nothing runs once the end is under way
    EXPECT_FALSE(form.Timer1.Enabled());
}

TEST(MainWindow, AnErrorInACommandGoesToTheErrorBoxAndTheProgramGoesOn)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    // The first picture turns into an empty file: the beginning command can
    // still load it, but not decode it.
    std::ofstream(folder.root() / "data/red.jpg", std::ios::trunc);
    window.form->N14.trigger();
    ASSERT_EQ(window.log.size(), 1u);
    EXPECT_THAT(window.log[0], ::testing::StartsWith("error box JPEG エラー #"));
    EXPECT_FALSE(window.form->Ending());
    EXPECT_EQ(window.ends, 0);
}

TEST(MainWindow, APictureThatCannotBeLoadedEndsTheProgram)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    fs::remove(folder.root() / "data/blue.jpg");
    window.form->N18.trigger();
    EXPECT_THROW(window.form->Timer1Timer(), ProcessExit);
    EXPECT_THAT(window.log, ::testing::ElementsAre("custom box 画像ファイル名が不正です。"));
    EXPECT_TRUE(window.form->Ending());
    EXPECT_FALSE(window.form->Timer1.Enabled());
    EXPECT_FALSE(window.form->Timer2.Enabled());
}

TEST(MainWindow, MenuCarriesTheDesignedTree)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    QStringList bar;
    for (QAction* action : form.menuBar()->actions()) {
        bar << action->text();
    }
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
    EXPECT_EQ(form.N2.actions().size(), 10);
    EXPECT_EQ(form.N13.actions(), QList<QAction*>({ &form.N15, &form.N14 }));
    EXPECT_EQ(form.N16.actions(), QList<QAction*>({ &form.N17 }));
    EXPECT_EQ(form.menuBar()->actions().back(), &form.N19);
    EXPECT_EQ(form.N19.menu(), nullptr);
}

TEST(MainWindow, ScrollBarsOnlyWhenSmallerThanTheControls)
{
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    form.show();
    auto* area = qobject_cast<QScrollArea*>(form.centralWidget());
    ASSERT_NE(area, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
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
    StoryFolder folder;
    WriteStory(folder);
    Window window;
    window.Open(folder.root());
    TForm1& form = *window.form;
    form.ShowCentred();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
    const QSize outer = form.frameGeometry().size();
    EXPECT_EQ(form.frameGeometry().topLeft(),
        QPoint(std::max(0, (desktop.width() - outer.width()) / 2),
            std::max(0, (desktop.height() - outer.height()) / 2)));
    form.hide();
}

} // namespace
} // namespace pavo
