# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program as a screen reader meets it: its accessibility tree read over the desktop's
accessibility bus, under its own Xvfb, from the title window through a throw."""

import re
import unittest

from accessibility import (AnnouncementWatch, GameOnTheBus, find, shown_controls, wait_until,
                           walk)
from desktop import PLAYER

FACES = {"etta": 1, "tvåa": 2, "trea": 3, "fyra": 4, "femma": 5, "sexa": 6}
ONES = {1: 10, 2: 50, 3: 200, 4: 500, 5: 2000, 6: 3000}
SIXES = {1: 10, 2: 50, 3: 300, 4: 1000, 5: 2000, 6: 3000}
DIE = re.compile(r"Tärning ([1-6]): (" + "|".join(FACES) + ")")
SUMMARY = re.compile(r"(.*) fick (\d+) poäng: ([1-6](?:, [1-6]){5})\. Totalt (\d+)\.")


class AccessibilityTest(GameOnTheBus):
    watch_type = AnnouncementWatch
    event = "object:announcement"

    def test_a_screen_reader_follows_a_turn(self):
        app = self.bus.application(self.game.process)

        title = wait_until(lambda: find(app, role="frame", name="Vorlen", showing=True),
                           "the title window")[0]
        rules = title.description.split("\n")
        self.assertEqual(rules[0], "Ett tärningsspel där 6 tärningar används.")
        self.assertEqual(rules[6], "Här är vad kasten är värda:")
        self.assertIn("3 st 6:or = 300 poäng", rules)
        self.assertEqual(len(rules), 7 + 12)

        self.game.open_game_window()
        wait_until(lambda: find(app, role="frame", name="SPEL MED TÄRNINGAR", showing=True),
                   "the game window")
        # Nothing a player sees is left unnamed.
        unnamed = [n for n in walk(app) if n.showing and not n.name
                   and n.role in ("image", "push button", "frame")]
        self.assertEqual(unnamed, [])
        logo = find(app, role="image", name="Vorlen", showing=True)
        self.assertEqual(len(logo), 1)

        # The throw button is on the screen before it is clicked (start_contest waits for it).
        self.game.start_contest("Åsa", "Bo")
        wait_until(lambda: find(app, role="push button", name="Åsa kastar", showing=True),
                   "Åsa's throw button", seen=lambda: shown_controls(app))
        self.game.click(PLAYER)

        def thrown():
            dice = [n for n in find(app, role="image", name=DIE, showing=True)]
            return dice if len(dice) == 6 else None
        dice = wait_until(thrown, "six named dice", seen=lambda: shown_controls(app))
        faces = [0] * 6
        for die in dice:
            position, face = DIE.fullmatch(die.name).groups()
            faces[int(position) - 1] = FACES[face]
        lamps = {n.name for n in find(app, role="image", showing=True)
                 if n.name.endswith(" ger poäng")}
        self.assertEqual(lamps, {f"Tärning {i + 1} ger poäng" for i, f in enumerate(faces)
                                 if f in (1, 6)})

        # The result is announced: who threw, each die, the points and the new total. The
        # buttons tell no result: the announcement does, once.
        heard = self.watch.wait_for(app, SUMMARY, "the throw's result to be announced")
        self.assertEqual(len(heard), 1, heard)
        said = SUMMARY.fullmatch(heard[0])
        self.assertEqual(find(app, role="push button", name="Bo kastar", showing=True)[0]
                         .description, "")
        name, points, shown, total = said.groups()
        self.assertEqual(name, "Åsa")
        self.assertEqual([int(f) for f in shown.split(", ")], faces)
        ones, sixes = faces.count(1), faces.count(6)
        self.assertEqual(int(points), ONES.get(ones, 0) + SIXES.get(sixes, 0))
        self.assertEqual(int(total), int(points))

        # Bo throws too: the round is over and the standings list both.
        self.game.click(PLAYER)
        line = re.compile(r"[12]\.  (Åsa|Bo)   \d+ poäng")

        def ranked():
            lines = find(app, role="label", name=line, showing=True)
            return lines if len(lines) == 2 else None
        standings = wait_until(ranked, "the standings after the round",
                               seen=lambda: shown_controls(app))
        self.assertEqual(sorted(line.fullmatch(n.name).group(1) for n in standings), ["Bo", "Åsa"])

        print("\nWhat a screen reader finds after the throw:")
        for node in walk(app):
            if node.showing and node.role != "filler":
                print(node)


if __name__ == "__main__":
    unittest.main(verbosity=2)
