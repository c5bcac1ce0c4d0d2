// SPDX-License-Identifier: GPL-3.0-or-later
#include "arena/arena_procedures.h"

#include "contest/rules.h"
#include "contest/tune_file_steps.h"
#include "contest/tune_playback.h"
#include "tune/tune_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QInputDialog>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace vorlen {

namespace {

const QString Kastar = QStringLiteral(" kastar");

// Keeps the name field to one line as the player types or pastes: a line break or any other
// control character turns into a blank where it stands.
class OneLineValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = oneLineName(input).left(input.size());
        return Acceptable;
    }
};

// How long a position may stand still, once the tune's time is over, before the finale takes
// its sound for gone. Longer than the two-second stall a sound server may have at its start.
constexpr std::chrono::milliseconds StandingStill{3000};

} // namespace

ArenaProcedures::ArenaProcedures(ContestState& state, DiceArena& window, const Services& services)
    : QObject(&window), m_state(state), m_window(window), m_c(window.controls()),
      m_throwFont(m_c.Player[1]->font()), m_services(services), m_turns(state, services.random)
{
    connect(&window, &DiceArena::beginnerClicked, this, &ArenaProcedures::Beginner_Click);
    connect(&window, &DiceArena::counterClicked, this, &ArenaProcedures::Counter_Click);
    connect(&window, &DiceArena::playerClicked, this, &ArenaProcedures::Player_Click);
    connect(&window, &DiceArena::exiterClicked, this, &ArenaProcedures::Exiter_Click);
    connect(&window, &DiceArena::playTimerTicked, this, &ArenaProcedures::Playtimer_Timer);
    connect(&window, &DiceArena::unloading, this, &ArenaProcedures::Form_Unload);
}

// ---- start-up and end -------------------------------------------------------------------

void ArenaProcedures::Form_Load()
{
    m_state.AppDir = withTrailingSeparator(QDir::toNativeSeparators(m_services.programDirectory),
                                           QDir::separator());
    m_window.show();
    InitScoreTables(m_state);
    provideTuneFile(m_state);
}

void ArenaProcedures::Form_Unload()
{
    try {
        ReleaseTune(m_state, *m_c.PlayTimer);
    } catch (...) {
        // A failed release must not keep the program from ending.
    }
    m_services.endProgram();
}

void ArenaProcedures::Exiter_Click()
{
    // Closing the window unloads it, and the unload ends the program.
    m_window.close();
}

// ---- set-up and turns -------------------------------------------------------------------

void ArenaProcedures::Beginner_Click()
{
    for (int i = 1; i <= MaxPlayers; ++i) {
        m_c.Player[i]->hide();
        m_c.Counter[i]->show();
    }
    m_c.Resultat->setCaption(QString());
    parkFocus();
    m_c.Beginner->hide();
    m_c.Spelarantal->show();
    m_turns.newContest();
    offerFocus(m_c.Counter[1]);
    // The finale's sound is made ready again while the players set up the contest (the last
    // finale's player took what was ready).
    if (m_services.prepareSound && m_window.soundSwitch()->isChecked())
        m_services.prepareSound(tuneFilePath(m_state.AppDir));
}

void ArenaProcedures::Counter_Click(int index)
{
    parkFocus();
    m_c.Spelarantal->hide();
    for (int i = 1; i <= MaxPlayers; ++i)
        m_c.Counter[i]->hide();
    m_turns.seat(index);
    for (int i = 1; i <= m_state.PlayerCount; ++i) {
        m_state.PlayerNames[i] = askName(i);
        const QString& name = m_state.PlayerNames[i];
        m_c.Player[i]->setCaption(name + Kastar,
                                  nameOnButton(name, *m_c.Player[i], Kastar, m_throwFont) + Kastar);
    }
    m_c.Resultat->setCaption(QString());
    PlayRounds();
}

QInputDialog& ArenaProcedures::nameDialog(int player)
{
    QPointer<QInputDialog>& made = m_nameDialogs[static_cast<std::size_t>(player)];
    if (made)
        return *made;
    // Each player's name is asked in a dialog of their own, which lives as long as the window.
    // - A screen reader speaks a window, and a field, when the focus comes to one it was not in
    //   last. One dialog shown again for the next player was to it the same window and field:
    //   on a busy desktop, where it learned only afterwards that the game window had been
    //   active in between, it said nothing when the next name was asked for.
    // - An assistive technology's bridge (Qt's AT-SPI bridge, whenever a screen reader
    //   listens) holds each key a player types until the screen reader has seen it, then hands
    //   a copy to the widget it was typed into, if that widget still exists; the copy of the
    //   Enter that closed a dialog made for one name, coming after the dialog had gone, was
    //   never freed.
    made = new QInputDialog(&m_window);
    QInputDialog& dialog = *made;
    // The game's own font, as in its other windows: the desktop's default would make the dialog
    // look different from one desktop to the next.
    dialog.setFont(gameFont(8.25));
    dialog.setWindowTitle(QStringLiteral("Vorlen"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Avbryt"));
    if (auto* field = dialog.findChild<QLineEdit*>()) {
        field->setMaxLength(MaxNameLength);
        field->setValidator(new OneLineValidator(field));
    }
    return dialog;
}

QString ArenaProcedures::askName(int player)
{
    QInputDialog& dialog = nameDialog(player);
    dialog.setLabelText(QStringLiteral("Vad heter spelare nr ") + QString::number(player));
    // Each name starts from an empty field, whatever reached the field after it last closed.
    dialog.setTextValue(QString());
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // As typed, on one line; empty when nothing was typed.
    return oneLineName(dialog.textValue());
}

// The round start, for the first round and every later one.
void ArenaProcedures::PlayRounds()
{
    parkFocus();
    for (int i = 1; i <= m_state.PlayerCount; ++i)
        m_c.Player[i]->hide();
    m_turns.startRound();
    m_c.Resultat->setCaption(QString());
    m_c.Tillägg->show();
    m_c.Resultat->show();
    m_c.Player[1]->show();
    offerTurn();
}

void ArenaProcedures::Player_Click(int index)
{
    // A covered button, or a hidden one, can still be pressed by other means than the mouse
    // (an accessibility tool's press action, a focus left behind); such a press would throw out
    // of turn, so it does nothing.
    if (!m_turns.mayThrow(index) || m_c.Player[index]->isHidden())
        return;
    m_turns.beginThrow();
    ThrowDice(index);
    switch (m_turns.endThrow(index)) {
    case Turns::Next::ContestOver:
        return;
    case Turns::Next::NextPlayer:
        m_c.Player[m_turns.CurrentPlayer]->show();
        offerTurn();
        break;
    case Turns::Next::NextRound:
        ShowStandings();
        PlayRounds();
        break;
    }
    // The result is told once the focus has moved on. A screen reader says the button that
    // takes the focus first (a focus change cuts short whatever it is saying), then the
    // result, which waits for its turn; told before the move, it would be cut off.
    m_window.announce(m_lastThrow);
}

// ---- throw and scoring ------------------------------------------------------------------

void ArenaProcedures::ThrowDice(int player)
{
    m_turns.clearCounts();
    m_c.InfoIt->show();
    for (int i = 1; i <= 6; ++i)
        m_c.GreenLamp[i]->hide();
    for (int i = 1; i <= 6; ++i) {
        m_c.DicePresent[i]->show();
        const std::int16_t face = m_turns.rollDie(i); // the window paints between the dice
        Image* store = m_c.Store[face];
        m_c.DicePresent[i]->setPicture(store->picture());
        m_c.DicePresent[i]->setAccessibleName(dieName(i, face));
        if (m_turns.countDie(store->tag()))
            m_c.GreenLamp[i]->show();
    }
    ScoreThrow(player);
}

void ArenaProcedures::ScoreThrow(int player)
{
    const std::optional<Turns::Score> score = m_turns.scoreThrow(player);
    if (!score)
        return;
    m_c.Resultat->setCaption(QString::number(score->total));
    // Told to a screen reader once the turn has moved on. It is never put in a throw button's
    // description: a screen reader may keep what it last read of a button for a while, and
    // say the throw before when the focus comes back to it.
    m_lastThrow =
        throwSummary(m_state.PlayerNames[player], score->points, m_turns.faces(), score->total);
    if (score->endsContest) {
        ShowStandings();
        EndContest();
    }
}

// ---- standings --------------------------------------------------------------------------

void ArenaProcedures::ShowStandings()
{
    const std::vector<Standing> ranks = m_turns.standings();
    for (int r = 1; r <= int(ranks.size()); ++r) {
        const Standing& at = ranks[r - 1];
        Label* line = m_c.ShowResult[r];
        line->show();
        const QString shownName = nameInLine(at.name, *line, standingsLine(r, QString(), at.total));
        line->setCaption(standingsLine(r, at.name, at.total),
                         standingsLine(r, shownName, at.total));
    }
}

// ---- contest end ------------------------------------------------------------------------

void ArenaProcedures::EndContest()
{
    // Through the tune the focus rests on the window, where Space and Enter do nothing.
    parkFocus();
    m_c.Finale->show();
    for (int i = 1; i <= MaxPlayers; ++i) {
        m_c.Player[i]->hide();
        m_c.Counter[i]->hide();
    }
    m_c.Resultat->setCaption(QString());
    m_c.Spelarantal->hide();
    m_c.Resultat->hide();
    // No button takes the focus until the finale is over: the last throw and the end are told
    // now, while the final standings show.
    m_window.announce(m_lastThrow + QLatin1Char(' ') + contestEndSummary(m_turns.standings()));
    m_state.TunePath = tuneFilePath(m_state.AppDir);
    // The player reads its SoundFont before the first note, which takes a second or so: the
    // result is drawn first, so that the last throw does not stand frozen meanwhile. The
    // window is painted now, and what is still queued for the screen is sent to it; a click
    // waits for the finale's wait, where every click is taken.
    m_window.repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // With the sound switched off no player is made at all.
    const bool heard = m_window.soundSwitch()->isChecked();
    if (heard)
        PlayTune(m_state, *m_c.PlayTimer, m_services.createPlayer);
    m_turns.closeContest();
    if (heard && m_state.TuneFailed == False)
        waitForTuneEnd();
    else
        // Without a tune the result would vanish the moment it is drawn: it stays as long as
        // the tune would have played.
        holdSilently(timerSpan(m_services.tuneSeconds));
    for (int i = 1; i <= MaxPlayers; ++i)
        m_c.ShowResult[i]->hide();
    m_c.Tillägg->hide();
    m_c.Beginner->show();
    m_c.Finale->hide();
    offerFocus(m_c.Beginner);
}

void ArenaProcedures::parkFocus()
{
    // Hiding the control that holds the focus makes Qt hand it to the next one in the keyboard
    // order, often "Avluta programmet", where the player's next Space would quit. Before the
    // game hides its controls the window itself takes the focus, and keys do nothing there
    // until the game offers its next control. Only the player ever puts the focus on
    // "Avluta programmet", and it stays there.
    if (m_window.focusWidget() != m_c.Exiter)
        m_window.setFocus(Qt::OtherFocusReason);
}

void ArenaProcedures::offerFocus(PushButton* shown)
{
    QWidget* focus = m_window.focusWidget();
    if (focus == m_c.Exiter && !focus->isHidden())
        return;
    shown->setFocus(Qt::OtherFocusReason);
}

void ArenaProcedures::offerTurn()
{
    // The focus follows the turn: the button on top takes it, and the covered ones drop out of
    // the keyboard order, so no key reaches a player who has already thrown. They are disabled
    // too (which nobody sees under the button on top): a screen reader tells them unavailable.
    PushButton* onTop = m_c.Player[m_turns.CurrentPlayer];
    onTop->setEnabled(true); // a disabled button cannot take the focus
    onTop->setFocusPolicy(Qt::StrongFocus);
    offerFocus(onTop);
    for (int i = 1; i <= MaxPlayers; ++i) {
        if (i != m_turns.CurrentPlayer) {
            m_c.Player[i]->setEnabled(false);
            m_c.Player[i]->setFocusPolicy(Qt::NoFocus);
        }
    }
}

void ArenaProcedures::waitForTuneEnd()
{
    // The window keeps handling events while the tune plays, but nothing spins: a light timer
    // looks at the position a few times a second and ends the wait once it reaches the
    // duration, or once the tune's time is over and the position has stopped moving (the
    // sound server gone); a single timer ends it by the clock in any case (finaleClockLimit).
    // Quitting meanwhile ends the program from inside the unload, so this wait never resumes
    // after it.
    const std::shared_ptr<MediaPosition> position = m_state.TunePosition;
    if (tuneAtEnd(*position))
        return;
    double duration = 0;
    if (!position->get_Duration(duration) || !(duration >= 0))
        duration = m_services.tuneSeconds;
    const std::chrono::milliseconds tuneSpan = timerSpan(duration);

    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    // Once the tune's own time is over by the clock, a position that has stood still for a
    // while means its sound has gone (a slow sound server still moves it on every look).
    double seen = std::nan("");
    qint64 movedAt = 0;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (tuneAtEnd(*position))
            return loop.quit();
        double now = 0;
        if (position->get_CurrentPosition(now) && now != seen) {
            seen = now;
            movedAt = clock.elapsed();
        }
        if (clock.elapsed() >= tuneSpan.count() &&
            clock.elapsed() - movedAt >= StandingStill.count())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Switching the sound off silences the tune at once; the result then stays until the
    // tune would have ended.
    connect(m_window.soundSwitch(), &QAction::toggled, &loop, [&](bool on) {
        if (on || m_state.TunePlaying != True)
            return;
        StopTune(m_state, *m_c.PlayTimer);
        m_state.TunePlaying = False;
        poll.stop();
        limit.start(std::max(tuneSpan - std::chrono::milliseconds(clock.elapsed()),
                             std::chrono::milliseconds(0)));
    });
    poll.start();
    limit.start(finaleClockLimit(duration));
    loop.exec();

    // Ended by the clock: the player is stuck, so stop it, letting its sound output go.
    if (m_state.TunePlaying == True && !tuneAtEnd(*position)) {
        StopTune(m_state, *m_c.PlayTimer);
        m_state.TunePlaying = False;
    }
}

void ArenaProcedures::holdSilently(std::chrono::milliseconds span)
{
    if (span.count() <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(span, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void ArenaProcedures::Playtimer_Timer()
{
    vorlen::Playtimer_Timer(m_state, *m_c.PlayTimer);
}

} // namespace vorlen
