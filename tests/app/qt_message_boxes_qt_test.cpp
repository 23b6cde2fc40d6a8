/*
 * Opens real message boxes and checks what they show. A box blocks its caller until it is closed,
 * so ShowAndRead queues a timer beforehand; it fires in the box's own event loop, copies the
 * values and closes the box. The tests then compare the copies.
 */
#include "app/qt_message_boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pavo {
namespace {

// The default format differs from the expected PlainText, so a box that was never read cannot pass
// for a plain one.
struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
};

// Shows one box through `show`, reads it while it is open, then closes it.
SeenBox ShowAndRead(const std::function<void(QtMessageBoxes&)>& show)
{
    SeenBox seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is open";
            return;
        }
        // The frame's size includes the window's borders, where the platform reports them, and so
        // suits the comparison with the screen.
        seen = { box->windowTitle(), box->text(), box->textFormat(), box->frameGeometry().size() };
        // Without this the box would stay open and `show` would not return.
        box->accept();
    });
    QtMessageBoxes boxes(QStringLiteral("pavolinde"));
    show(boxes);
    return seen;
}

TEST(QtMessageBoxes, TextThatLooksLikeMarkupIsShownAsItIs)
{
    const SeenBox seen = ShowAndRead([](QtMessageBoxes& boxes) {
        boxes.ErrorBox(
            "ファイル data\\<b>gone</b>.jpg は開けません", "error: cannot open data\\<b>gone</b>.jpg");
    });
    EXPECT_EQ(seen.format, Qt::PlainText);
    // The tags must come through letter for letter, followed by a full stop that the text handed
    // over lacks.
    EXPECT_EQ(seen.text, QStringLiteral("ファイル data\\<b>gone</b>.jpg は開けません."));
    EXPECT_EQ(seen.title, QStringLiteral("pavolinde"));
}

TEST(QtMessageBoxes, ABoxWithAHugeNameFitsOnTheScreen)
{
    // With 100,000 letters the name must be shortened in the middle: its start and its ".jpg" stay
    // readable around the ellipsis.
    const std::string name = "data\\" + std::string(100'000, 'n') + ".jpg";
    const SeenBox seen
        = ShowAndRead([&](QtMessageBoxes& boxes) { boxes.InformationBox("ファイル " + name); });
    EXPECT_EQ(seen.title, QStringLiteral("情報"));
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("ファイル data\\nnn")));
    EXPECT_TRUE(seen.text.endsWith(QStringLiteral("nnn.jpg")));
    EXPECT_TRUE(seen.text.contains(QStringLiteral("…")));
    const QSize screen = QGuiApplication::primaryScreen()->availableSize();
    EXPECT_LE(seen.size.width(), screen.width());
    EXPECT_LE(seen.size.height(), screen.height());
}

} // namespace
} // namespace pavo
