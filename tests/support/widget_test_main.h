#pragma once

// main() for tests of the real windows: the game's fonts, and no quitting when a test closes
// the last window.

#include "ui/controls.h"

#include <QApplication>
#include <QTest>

#define VORLEN_WIDGET_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char* argv[])                                                              \
    {                                                                                             \
        QApplication app(argc, argv);                                                             \
        app.setQuitOnLastWindowClosed(false);                                                     \
        vorlen::installFontSubstitutes();                                                         \
        TestClass test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                   \
    }
