#include "app/image_pane_widget.h"
#include "app/scroll_canvas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace pavo {
namespace {

void SetPixel(Bitmap& bitmap, int x, int y, QRgb colour)
{
    const std::uint32_t word = 0xFF000000u | colour;
    std::memcpy(&bitmap.pixels[static_cast<std::size_t>(y) * bitmap.stride + 4 * x], &word, sizeof word);
}

Bitmap SolidBitmap(int width, int height, QRgb colour)
{
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = width * 4;
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            SetPixel(bitmap, x, y, colour);
        }
    }
    return bitmap;
}

// A pane shown at twice its designed 64 x 48 pixels, as in full screen.
struct ScaledPane {
    QWidget page;
    ImagePaneWidget pane { &page };
    ScaledPane()
    {
        page.resize(128, 96);
        pane.SetScale(2, { 64, 48 });
        pane.setGeometry(0, 0, 128, 96);
        // Shown, as in the window: a grab of a page never shown sends its
        // panes a resize on every grab.
        page.show();
    }
    QColor Centre() { return pane.grab().toImage().pixelColor(64, 48); }
};

// The scaled picture is made on another thread as soon as a picture is set;
// the pane waits for it before its pixels go back to whoever takes them.
TEST(ImagePane, ShowsThePictureSetLastAndGivesBackTheTakenOneWhole)
{
    ScaledPane scaled;
    for (int i = 0; i < 20; ++i) {
        const QRgb first = i % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        scaled.pane.SetPicture(SolidBitmap(64, 48, first));
        Bitmap taken = scaled.pane.TakePicture();
        EXPECT_EQ(taken.pixels, SolidBitmap(64, 48, first).pixels);
        // The taken memory is written over at once, as the decoder does.
        std::fill(taken.pixels.begin(), taken.pixels.end(), std::uint8_t { 0x80 });
        scaled.pane.SetPicture(SolidBitmap(64, 48, qRgb(0, 255, 0)));
        EXPECT_EQ(scaled.Centre(), QColor(0, 255, 0)) << "round " << i;
    }
}

// Runs the event loop until `done` or a second has passed.
void ProcessEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// A picture set into a hidden pane (the next page, preloaded while a page
// turns) is scaled a moment later, not beside the turn's own repaint, and is
// shown from that one scaling; every scaling after the first writes over the
// memory of the one before, and still shows its own picture.
TEST(ImagePane, AHiddenPanesPictureIsScaledAMomentLaterAndShownFromThatScaling)
{
    ScaledPane scaled;
    for (int i = 0; i < 4; ++i) {
        const QRgb colour = i % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        scaled.pane.SetVisible(false);
        (void)scaled.pane.TakePicture();
        const int before = scaled.pane.scalings();
        scaled.pane.SetPicture(SolidBitmap(64, 48, colour));
        EXPECT_EQ(scaled.pane.scalings(), before) << "round " << i;
        ProcessEventsUntil([&] { return scaled.pane.scalings() > before; });
        EXPECT_EQ(scaled.pane.scalings(), before + 1) << "round " << i;
        scaled.pane.SetVisible(true);
        EXPECT_EQ(scaled.Centre(), QColor(colour)) << "round " << i;
        EXPECT_EQ(scaled.pane.scalings(), before + 1) << "round " << i;
    }
}

// Shown before that moment, the pane scales the picture as it paints it, once.
TEST(ImagePane, AHiddenPaneShownAtOnceScalesItsPictureWhenPainted)
{
    ScaledPane scaled;
    scaled.pane.SetVisible(false);
    scaled.pane.SetPicture(SolidBitmap(64, 48, qRgb(0, 255, 0)));
    scaled.pane.SetVisible(true);
    EXPECT_EQ(scaled.Centre(), QColor(0, 255, 0));
    EXPECT_EQ(scaled.pane.scalings(), 1);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 50) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(scaled.pane.scalings(), 1);
}

TEST(ImagePane, AScaleChangedWhileAPictureIsBeingScaledShowsTheNewScale)
{
    ScaledPane scaled;
    // Left half red, right half blue: where the edge lands tells the scale.
    Bitmap halves = SolidBitmap(64, 48, qRgb(255, 0, 0));
    for (int y = 0; y < 48; ++y) {
        for (int x = 32; x < 64; ++x) {
            SetPixel(halves, x, y, qRgb(0, 0, 255));
        }
    }
    scaled.pane.SetPicture(std::move(halves));
    scaled.pane.SetScale(3, { 64, 48 });
    scaled.page.resize(192, 144);
    scaled.pane.setGeometry(0, 0, 192, 144);
    const QImage shot = scaled.pane.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(192, 144));
    EXPECT_EQ(shot.pixelColor(90, 70), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(102, 70), QColor(0, 0, 255));
}

// Two panes on one black canvas, the one made last on top.
struct StackedPanes {
    ScrollCanvas canvas;
    ImagePaneWidget below { &canvas };
    ImagePaneWidget above { &canvas };
    StackedPanes()
    {
        canvas.resize(100, 100);
        below.setGeometry(0, 0, 64, 48);
        above.setGeometry(0, 0, 64, 48);
        below.SetPicture(SolidBitmap(64, 48, qRgb(255, 0, 0)));
        above.SetPicture(SolidBitmap(32, 48, qRgb(0, 0, 255)));
    }
    QColor At(int x, int y) { return canvas.grab().toImage().pixelColor(x, y); }
};

TEST(ImagePane, AHiddenPaneDrawsNothingSoWhatLiesBeneathShows)
{
    StackedPanes panes;
    // The upper picture covers the left half; beside it the lower one shows.
    EXPECT_EQ(panes.At(10, 10), QColor(0, 0, 255));
    EXPECT_EQ(panes.At(50, 10), QColor(255, 0, 0));
    panes.above.SetVisible(false);
    EXPECT_FALSE(panes.above.Shown());
    EXPECT_EQ(panes.At(10, 10), QColor(255, 0, 0));
    // A hidden pane keeps its picture and takes a new one unseen.
    panes.above.SetPicture(SolidBitmap(64, 48, qRgb(0, 255, 0)));
    EXPECT_EQ(panes.At(10, 10), QColor(255, 0, 0));
    panes.below.SetVisible(false);
    EXPECT_EQ(panes.At(10, 10), QColor(0, 0, 0)) << "the canvas beneath both";
    panes.above.SetVisible(true);
    EXPECT_EQ(panes.At(50, 10), QColor(0, 255, 0));
}

TEST(ImagePane, AHiddenPaneIsLeftOutOfTheCanvasExtentAndItsClicksGoThrough)
{
    StackedPanes panes;
    panes.above.setGeometry(0, 0, 300, 200);
    panes.canvas.Track(&panes.below);
    panes.canvas.Track(&panes.above);
    EXPECT_EQ(panes.canvas.minimumSize(), QSize(300, 200));
    panes.above.SetVisible(false);
    QApplication::processEvents(); // the canvas measures once the turn is done
    EXPECT_EQ(panes.canvas.minimumSize(), QSize(64, 48));
    EXPECT_TRUE(panes.above.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(panes.canvas.childAt(10, 10), &panes.below);
    panes.above.SetVisible(true);
    QApplication::processEvents();
    EXPECT_EQ(panes.canvas.minimumSize(), QSize(300, 200));
    EXPECT_EQ(panes.canvas.childAt(10, 10), &panes.above);
}

} // namespace
} // namespace pavo
