// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// main() for tests of the real windows: the game's fonts, no quitting when a test closes the
// last window, and settings kept in a folder of the test's own, never the user's.

#include "ui/controls.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#define VORLEN_WIDGET_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char* argv[])                                                               \
    {                                                                                              \
        QTemporaryDir config;                                                                      \
        if (!config.isValid())                                                                     \
            return 1;                                                                              \
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());                                   \
        QApplication app(argc, argv);                                                              \
        app.setQuitOnLastWindowClosed(false);                                                      \
        vorlen::installFontSubstitutes();                                                          \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
