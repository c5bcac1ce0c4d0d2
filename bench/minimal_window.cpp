// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the start-up figures (bench/startup_bench.py): the least a Qt 6 Widgets program
// does to show one window of the title window's size.

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(480, 433);
    window.show();
    return QApplication::exec();
}
