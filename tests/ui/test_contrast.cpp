// SPDX-License-Identifier: GPL-3.0-or-later
// Every caption of both windows read against its own face, under the desktop themes a player
// may have: each reaches 4.5:1, and the table's own colour pairs stay as the game draws them.

#include "app/program.h"
#include "tests/support/scripted_random.h"
#include "tests/support/widget_test_main.h"
#include "ui/contrast.h"

#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlen;

namespace {

// Checks that every caption reads against its own face at MinimumTextContrast or better under
// several application palettes. Each data row supplies a palette, and ratios installs it for the
// whole application before starting a Program. It then clicks "Till spel" on the title form and
// walks ArenaControlTable in the dice arena. Rows that fix both a foreground and a background must
// keep exactly those colours rather than meet the ratio. themePalette builds each dark or flat
// theme from a face, a text and a base colour.
QPalette themePalette(const QColor& face, const QColor& text, const QColor& base)
{
    // QPalette(face) derives the remaining roles from the face; the loops then pin the window,
    // button and text roles, and Base is set separately.
    QPalette p(face);
    for (auto role : {QPalette::Window, QPalette::Button})
        p.setColor(role, face);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(role, text);
    p.setColor(QPalette::Base, base);
    return p;
}

} // namespace

class ContrastTest : public QObject
{
    Q_OBJECT

private slots:
    void ratios_data()
    {
        QTest::addColumn<QPalette>("theme");
        QTest::newRow("Qt's own light theme") << QApplication::style()->standardPalette();
        QTest::newRow("dark theme")
            << themePalette(QColor(53, 53, 53), Qt::white, QColor(42, 42, 42));
        QTest::newRow("black on white") << themePalette(Qt::white, Qt::black, Qt::white);
        // A theme whose own text hardly reads on its own face.
        QTest::newRow("grey on grey")
            << themePalette(QColor(119, 119, 119), QColor(85, 85, 85), QColor(119, 119, 119));
    }

    void ratios()
    {
        QFETCH(QPalette, theme);
        // Kept so that the global palette can be put back once this row is done.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(theme);
        QTemporaryDir dir;
        test::ScriptedRandom random;
        Program program({random, {}, [] {}, dir.path()});
        program.start();
        // The arena is read only after "Till spel" is clicked, since diceArena() is dereferenced
        // straight away.
        program.titleForm().NoOption()->click();
        DiceArena& arena = *program.diceArena();

        // A failure names the caption, both colours as hex names and the ratio to two decimals.
        auto check = [](const QString& what, const QColor& text, const QColor& face) {
            const double ratio = contrastRatio(text, face);
            QVERIFY2(ratio >= MinimumTextContrast,
                     qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                    .arg(what, text.name(), face.name())
                                    .arg(ratio, 0, 'f', 2)));
        };
        const PushButton* tillSpel = program.titleForm().NoOption();
        check(QStringLiteral("Till spel"), tillSpel->palette().color(QPalette::ButtonText),
              tillSpel->palette().color(QPalette::Button));

        for (std::size_t i = 0; i < ArenaControlTable.size(); ++i) {
            const ControlRow& row = ArenaControlTable[i];
            // Labels are read as WindowText on Window, push and graphical buttons as ButtonText on
            // Button; every other kind is skipped.
            const bool label = row.kind == ControlKind::Label;
            if (!label && row.kind != ControlKind::PushButton &&
                row.kind != ControlKind::GraphicalButton)
                continue;
            const auto* widget = qobject_cast<QWidget*>(arena.controlAt(int(i)));
            const QColor text =
                widget->palette().color(label ? QPalette::WindowText : QPalette::ButtonText);
            const QColor face =
                widget->palette().color(label ? QPalette::Window : QPalette::Button);
            // Controls with no caption are named by class and row.index, so that a failure still
            // points at one control.
            const QString what =
                QString::fromUtf8(row.caption).isEmpty()
                    ? widget->metaObject()->className() + QString::number(row.index)
                    : QString::fromUtf8(row.caption);
            // Only a row with both entries non-negative is a fixed pair; a row with just one set
            // is still held to the ratio.
            if (row.foreground >= 0 && row.background >= 0) {
                // The standings' red on yellow belongs to the game's look and stays.
                QCOMPARE(text, QColor::fromRgb(QRgb(row.foreground)));
                QCOMPARE(face, QColor::fromRgb(QRgb(row.background)));
                continue;
            }
            check(what, text, face);
            // QVERIFY2 inside check returns only from the lambda, so the loop stops here and only
            // the first failing control is reported.
            if (QTest::currentTestFailed())
                break;
        }
        QApplication::setPalette(before);
    }
};

VORLEN_WIDGET_TEST_MAIN(ContrastTest)
#include "test_contrast.moc"
