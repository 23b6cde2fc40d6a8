/*
 * Installs the application icon and reads it back from QApplication, checking first its list of
 * sizes and then that the largest picture has visible pixels.
 */
#include "app/application_icon.h"

#include <QApplication>
#include <QIcon>
#include <gtest/gtest.h>

namespace pavo {
namespace {

TEST(ApplicationIcon, IsTheProgramsOwnInItsThreeSizes)
{
    UseApplicationIcon();
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> { { 32, 32 }, { 64, 64 }, { 256, 256 } }));
    // The pictures are there: the largest is drawn, not a blank.
    const QImage large = icon.pixmap(QSize(256, 256)).toImage();
    ASSERT_EQ(large.size(), QSize(256, 256));
    int opaque = 0;
    // Every eighth pixel each way gives 32 x 32 = 1024 samples, of which more than 100 must not be
    // fully transparent.
    for (int y = 0; y < 256; y += 8) {
        for (int x = 0; x < 256; x += 8) {
            opaque += qAlpha(large.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 100);
}

} // namespace
} // namespace pavo
