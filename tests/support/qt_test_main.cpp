// Runs the window tests inside one QApplication (offscreen in the test run).

#include "app/japanese_font.h"

#include <QApplication>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    // The window tests need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) {
        qputenv("SDL_AUDIODRIVER", "dummy");
    }
    QApplication application(argc, argv);
    pavo::RegisterJapaneseFontSubstitutes();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
