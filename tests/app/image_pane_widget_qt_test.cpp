#include "app/image_pane_widget.h"
#include "app/scroll_canvas.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cstring>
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

// A picture given back is the one set, whole, and the pane shows only the
// picture set after it, even when the memory given back is written over at
// once, as the decoder does.
TEST(ImagePane, ShowsThePictureSetLastAndGivesBackTheTakenOneWhole)
{
    ScaledPane scaled;
    for (int i = 0; i < 4; ++i) {
        const QRgb first = i % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
        scaled.pane.SetPicture(SolidBitmap(64, 48, first));
        EXPECT_EQ(scaled.Centre(), QColor(first)) << "round " << i;
        Bitmap taken = scaled.pane.TakePicture();
        EXPECT_EQ(taken.pixels, SolidBitmap(64, 48, first).pixels);
        std::fill(taken.pixels.begin(), taken.pixels.end(), std::uint8_t { 0x80 });
        scaled.pane.SetPicture(SolidBitmap(64, 48, qRgb(0, 255, 0)));
        EXPECT_EQ(scaled.Centre(), QColor(0, 255, 0)) << "round " << i;
    }
}

// The scaled picture is made when the pane paints, once per picture and
// size: a hidden pane makes none, painting again makes none, and a new
// picture or scale makes one more.
TEST(ImagePane, TheScaledPictureIsMadeWhenPaintedOncePerPictureAndSize)
{
    ScaledPane scaled;
    scaled.pane.SetVisible(false);
    scaled.pane.SetPicture(SolidBitmap(64, 48, qRgb(0, 255, 0)));
    scaled.page.grab();
    EXPECT_EQ(scaled.pane.scalings(), 0);
    scaled.pane.SetVisible(true);
    EXPECT_EQ(scaled.Centre(), QColor(0, 255, 0));
    EXPECT_EQ(scaled.Centre(), QColor(0, 255, 0));
    EXPECT_EQ(scaled.pane.scalings(), 1);
    scaled.pane.SetPicture(SolidBitmap(64, 48, qRgb(255, 0, 0)));
    EXPECT_EQ(scaled.Centre(), QColor(255, 0, 0));
    EXPECT_EQ(scaled.pane.scalings(), 2);
    scaled.pane.SetScale(3, { 64, 48 });
    scaled.pane.setGeometry(0, 0, 192, 144);
    EXPECT_EQ(scaled.pane.grab().toImage().pixelColor(150, 100), QColor(255, 0, 0));
    EXPECT_EQ(scaled.pane.scalings(), 3);
    // Back at its designed size the pane draws the picture itself.
    scaled.pane.SetScale(1, { 64, 48 });
    scaled.pane.setGeometry(0, 0, 64, 48);
    EXPECT_EQ(scaled.pane.grab().toImage().pixelColor(10, 10), QColor(255, 0, 0));
    EXPECT_EQ(scaled.pane.scalings(), 3);
}

TEST(ImagePane, AScaleChangedAfterAPictureWasScaledShowsTheNewScale)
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
    const QImage at_two = scaled.pane.grab().toImage();
    EXPECT_EQ(at_two.pixelColor(58, 48), QColor(255, 0, 0));
    EXPECT_EQ(at_two.pixelColor(70, 48), QColor(0, 0, 255));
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
    EXPECT_EQ(panes.canvas.minimumSize(), QSize(64, 48));
    EXPECT_EQ(panes.canvas.childAt(10, 10), &panes.below);
    panes.above.SetVisible(true);
    EXPECT_EQ(panes.canvas.minimumSize(), QSize(300, 200));
    EXPECT_EQ(panes.canvas.childAt(10, 10), &panes.above);
}

} // namespace
} // namespace pavo
