// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The game window opened the way a player opens it, with scripted dice, scripted answers for
// the name dialog and a record of program ends instead of a real exit.

#include "app/program.h"
#include "tests/support/scripted_random.h"
#include "tune/tune_file.h"

#include <QApplication>
#include <QInputDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <optional>

namespace vorlen::test {

struct NameDialogSeen
{
    QString title;
    QString prompt;
    QString initialText;
    QString okText;
    QString cancelText;
    const QInputDialog* dialog; // which window asked, told apart by address only
};

// Answers each name dialog as it opens: a name typed and OK, or Cancel (an empty optional).
class NameAnswers : public QObject
{
public:
    NameAnswers()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { answer(); });
    }
    void queue(std::initializer_list<std::optional<QString>> answers)
    {
        m_answers.insert(m_answers.end(), answers);
        m_timer.start();
    }
    std::vector<NameDialogSeen> seen;

private:
    void answer()
    {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_answers.empty())
            return;
        NameDialogSeen s{dialog->windowTitle(),  dialog->labelText(),        dialog->textValue(),
                         dialog->okButtonText(), dialog->cancelButtonText(), dialog};
        seen.push_back(s);
        const std::optional<QString> answer = m_answers.front();
        m_answers.pop_front();
        if (answer) {
            dialog->setTextValue(*answer);
            dialog->accept();
        } else {
            dialog->reject();
        }
        if (m_answers.empty())
            m_timer.stop();
    }

    QTimer m_timer;
    std::deque<std::optional<QString>> m_answers;
};

class ArenaFixture
{
public:
    // A finale without a tune holds the result for tuneSeconds; short, so that contests in
    // tests end promptly.
    explicit ArenaFixture(MediaPlayerFactory players = {}, double tuneSeconds = 0.05)
        : program(Services{random, std::move(players), [this] { ++ends; }, dir.path(), tuneSeconds})
    {
        // Every test starts as a first run does, with the sound on.
        QSettings(QSettings::UserScope, QCoreApplication::applicationName())
            .remove(QStringLiteral("sound"));
        program.start();
        program.titleForm().NoOption()->click();
    }

    DiceArena& window() { return *program.diceArena(); }
    ArenaControls& c() { return window().controls(); }
    ArenaProcedures& procedures() { return *program.procedures(); }
    ContestState& state() { return program.state(); }

    // A click where a player would click: on the window, so the frontmost button there gets it.
    void clickAt(QWidget* control)
    {
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {},
                          control->mapTo(&window(), control->rect().center()));
    }

    // Starts a contest with the given names (nullopt = Cancel).
    void startContest(std::initializer_list<std::optional<QString>> names)
    {
        clickAt(c().Beginner);
        dialogs.queue(names);
        clickAt(c().Counter[int(names.size())]);
    }

    // The player whose throw button is on top, as the mouse finds it; 0 when none is there.
    int playerOnTop()
    {
        QWidget* hit = window().childAt(c().Player[1]->geometry().center());
        for (int i = 1; i <= 6; ++i)
            if (hit == c().Player[i])
                return i;
        return 0;
    }

    // The current player's throw, with these faces at die positions 1 to 6.
    void throwFaces(std::initializer_list<int> faces)
    {
        random.pushFaces(faces);
        clickAt(c().Player[1]);
    }

    QTemporaryDir dir;
    ScriptedRandom random;
    NameAnswers dialogs;
    int ends = 0;
    Program program;
};

} // namespace vorlen::test
