# SPDX-License-Identifier: GPL-3.0-or-later
"""The game as a player who cannot see plays it: from the keyboard alone, with the desktop's
screen reader, Orca, and nothing else. What Orca says is read from its own log, moment by moment:
a contest of one player to its end, then a round of two players; and the title window heard
though the game's link to the screen reader came up only after the window was active.

Each throw's result is heard once, right after the throw, whoever throws next; the end of the
contest is heard with its winner while "Tävlingen klar !" shows. A process of its own: libatspi
keeps to the first accessibility bus it meets (see accessibility.py).

The finale plays a short tune of the player's own (a tune file that is there is played as it is),
so that the row waits six seconds for the end of the tune, not the game's 27: what is said after
the tune is the same."""

import os
import re
import signal
import unittest

from accessibility import AccessibilityBus, wait_until
from desktop import Desktop, Game
from screen_reader import OrcaIsRunning, ScreenReader
from test_fault_matrix import short_tune

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")
TUNE_SECONDS = 6

# What a throw gave: "Åsa fick 300 poäng: 1, 1, 6, 3, 4, 2. Totalt 510."
THROW = re.compile(r"(\w*) fick (\d+) poäng: ([1-6](?:, [1-6]){5})\. Totalt (\d+)\.")
END = re.compile(r"Tävlingen klar ! (\w*) vann med (\d+) poäng\.")
# A button's role is "push button" to Orca up to Debian 12, "button" from Debian 13.
BUTTON = r"(push )?button"

# The moments of the game before the first throw: what the player does (keys pressed, or text
# typed then Return), and what must be heard then. The name dialog is waited for by its title:
# Orca 48 (Debian 13) says no more of it. On a loaded machine the game may answer Orca's
# questions about the new dialog too late for Orca, which then says its field with the question
# alone ("Vad heter spelare nr 1 text."): the player is told what is asked all the same.
SOLO_START = [
    ("the title window opens", None, r"^Till spel " + BUTTON),
    # Orca speaks the new window and, where it meets the focus in it in time, the focused button
    # as well; on a loaded machine it may say the window alone. Either tells the player where
    # they are, and the focus is on "Starta ny tävling" all the same.
    ("Space on \"Till spel\"", ["space"],
     r"^(Starta ny tävling " + BUTTON + r"|SPEL MED TÄRNINGAR frame)"),
    ("Space on \"Starta ny tävling\"", ["space"], r"^1 " + BUTTON),
    ("Space on \"1\"", ["space"], r"^Vorlen dialog|^Vad heter spelare nr 1"),
    ("\"Åsa\" typed, Return", "Åsa", r"^Åsa kastar " + BUTTON),
]
PAIR_START = [
    ("Space on \"Starta ny tävling\"", ["space"], r"^1 " + BUTTON),
    ("Tab", ["Tab"], r"^2 " + BUTTON),
    ("Space on \"2\"", ["space"], r"^Vorlen dialog|^Vad heter spelare nr 1"),
    # The second dialog: Orca 51 (sid) calls it by its title alone, then reads its prompt.
    ("\"Åsa\" typed, Return", "Åsa", r"^Vorlen dialog|^Vad heter spelare nr 2"),
    ("\"Bo\" typed, Return", "Bo", r"^Åsa kastar " + BUTTON),
]


class ScreenReaderTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.bus = AccessibilityBus(self.desktop.env)
        self.reader = None
        self.game = None
        self.heard = []  # (moment, what was said then), for the report
        # Nothing started here outlives a setUp that fails: tearDown would not run.
        try:
            self.reader = ScreenReader(self.desktop, self.bus)
        except OrcaIsRunning as running:
            self.tearDown()
            self.skipTest(f"{running}; a screen reader starts only once per user")
        except BaseException:
            self.tearDown()
            raise

    def start_game(self):
        # Qt's bridge says on the console when it could not learn what the screen reader
        # listens to (it then tells it nothing), for a report.
        self.game = Game(BINARY, SHOTS, desktop=self.desktop,
                         env=dict(self.bus.env,
                                  QT_LOGGING_RULES="qt.accessibility.atspi.debug=true"))

    def tearDown(self):
        if self.reader:
            self.reader.close()
        if self.game:
            self.game.close(self)
        else:
            self.desktop.close()
        self.bus.close()

    def act(self, moment, keys, expected, timeout=120, mark=None):
        """Does what the player does at a moment and waits until `expected` is heard; returns
        what was said from the player's act on (or from utterance `mark` on)."""
        if mark is None:
            mark = len(self.reader.utterances())
        logged = self.reader.log_size()
        if isinstance(keys, str):
            self.desktop.type_text(keys)
            keys = ["Return"]
        if keys:
            self.desktop.key(*keys)
        try:
            said = self.reader.wait_to_hear(re.compile(expected), mark,
                                            f"{expected!r} to be heard at: {moment}", timeout)
        except AssertionError as failed:
            self.heard.append((moment + ", the moment that failed", self.reader.utterances()[mark:]))
            console = self.game.console_output().splitlines()
            raise AssertionError(f"{failed}\n{self.desktop.focus_report()}\n"
                                 f"{self.reader.report_from(logged)}\nthe game's console ends:\n" +
                                 "\n".join(console[-20:])) from None
        self.heard.append((moment, said))
        return said

    def throws_heard(self, said):
        return [THROW.search(s).groups() for s in said if THROW.search(s)]

    def test_a_game_linked_late_is_heard_where_its_focus_is(self):
        """On a busy desktop the title window may be active before the game's link to the
        screen reader is up, and the bridge never tells an activation that came before it; the
        screen reader hears where the focus is all the same."""
        # The game asks the bus's launcher where the accessibility bus is: held, the launcher
        # answers only once the title window is active and the game has taken the focus. Where
        # Qt waits for that answer before it shows a window (Qt 6.8 does), there is no window
        # while the launcher is held, and nothing comes before the link: the launcher is let go
        # and the title window heard all the same.
        os.kill(self.bus.launcher.pid, signal.SIGSTOP)
        try:
            self.start_game()
            try:
                title = self.game.wait_for_window("")
            except AssertionError:
                print("\nno window while the launcher is held: the link comes first here")
            else:
                wait_until(lambda: self.desktop.active_window() == title,
                           "the title window to be active", timeout=60,
                           seen=self.desktop.focus_report)
                self.desktop.ping(title)
                print("\nthe title window active before the link")
        finally:
            os.kill(self.bus.launcher.pid, signal.SIGCONT)
        self.act("the game linked after its window became active", None,
                 r"^Till spel " + BUTTON, mark=0)

    def test_a_contest_heard_through_the_screen_reader(self):
        self.start_game()
        try:
            self.play()
        finally:
            print("\nWhat Orca said:")
            for moment, said in self.heard:
                print(f"  {moment}:")
                for utterance in said:
                    print(f"    {utterance!r}")

    def play(self):
        with open(self.game.tune_file(), "wb") as f:
            f.write(short_tune(TUNE_SECONDS))
        for i, (moment, keys, expected) in enumerate(SOLO_START):
            self.act(moment, keys, expected, mark=0 if i == 0 else None)

        # One player, Space after Space: each throw is heard before the next Space, the same
        # player's button taking the turn again each time.
        mark = len(self.reader.utterances())
        total = 0
        for throw in range(1, 400):
            said = self.act(f"throw {throw} of the contest of one", ["space"],
                            THROW.pattern + "|" + END.pattern)
            if any(END.search(s) for s in said):
                break
            name, points, _, new_total = self.throws_heard(said)[-1]
            self.assertEqual(name, "Åsa")
            self.assertEqual(int(new_total), total + int(points))
            total = int(new_total)
        else:
            self.fail("a contest of one player ends long before this")

        # The end, heard while "Tävlingen klar !" shows: the winning throw and the winner with
        # the winning total; then, once the tune is over, the button of a new contest alone.
        ended = self.act("the tune over", None, r"^Starta ny tävling " + BUTTON)
        said = self.reader.utterances()[mark:]
        ends = [END.search(s).groups() for s in said if END.search(s)]
        self.assertEqual(len(ends), 1, said)
        winner, winning_total = ends[0]
        last = self.throws_heard(said)[-1]
        self.assertEqual((winner, int(winning_total)), ("Åsa", int(last[3])))
        self.assertGreater(int(winning_total), 2998)
        self.assertEqual(self.throws_heard(ended), [], "the last throw told again after the tune")
        # Every throw once: as many results heard as throws made, none of them twice.
        self.assertEqual(len(self.throws_heard(said)), throw, said)

        # Two players: each throw's result comes once, after the next player's button that has
        # taken the focus.
        for moment, keys, expected in PAIR_START:
            self.act(moment, keys, expected)
        mark = len(self.reader.utterances())
        # Each waits for the result itself: Orca says the button that takes the focus first, and
        # the result a moment later.
        self.act("Åsa's throw", ["space"], r"Åsa fick \d+ poäng")
        self.act("Bo's throw", ["space"], r"Bo fick \d+ poäng")
        # The rules window, opened after the round, is heard after all the round brought.
        self.act("F1", ["F1"], r"^Regler")
        said = self.reader.utterances()[mark:]
        self.assertEqual([t[0] for t in self.throws_heard(said)], ["Åsa", "Bo"], said)
        at_bo = next(i for i, s in enumerate(said) if re.match("Bo kastar " + BUTTON, s))
        at_asa = next(i for i, s in enumerate(said) if re.match("Åsa kastar " + BUTTON, s))
        asa_heard = next(i for i, s in enumerate(said) if THROW.search(s))
        self.assertLessEqual(at_bo, asa_heard, "Åsa's throw heard before the turn moved on")
        self.assertLess(asa_heard, at_asa)


if __name__ == "__main__":
    unittest.main(verbosity=2)
