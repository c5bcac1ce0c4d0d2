# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a real X display: from the title window to the game window, whole
contests played by clicking, and the ways out."""

import os
import time
import unittest

from desktop import (EXITER, HEADING, HEADING_BOX, PLAYER, PLAYER_BOX,
                     PLAYER_MODULE, Game)

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")


class ProgramTest(unittest.TestCase):
    def setUp(self):
        self.game = Game(BINARY, SHOTS)
        self.desktop = self.game.desktop

    def tearDown(self):
        self.game.close(self)

    def test_title_to_game_window_and_quit(self):
        arena = self.game.open_game_window()
        self.assertEqual(self.desktop.geometry(arena)[2:], (419, 355))
        # The title window is gone from the screen for good.
        self.assertEqual(self.desktop.windows(self.game.process.pid), [arena])

        self.assertEqual(self.game.pixel(EXITER, "game-window.png"), (255, 0, 0))
        self.assertEqual(self.game.pixel(HEADING), (255, 255, 0))
        heading = self.game.region(HEADING_BOX).getdata()
        self.assertTrue(any(r > 180 and g < 90 and b < 90 for r, g, b in heading),
                        "the heading's red text")
        tune = os.path.join(self.game.folder, "Congratulation.mid")
        self.assertEqual(os.path.getsize(tune), 7610)

        self.game.click(EXITER)
        self.assertEqual(self.game.wait_for_end(), 0)

    def test_one_player_plays_whole_contests(self):
        self.game.open_game_window()
        self.game.remember_empty_places()
        self.game.start_contest("Åsa")
        self.assertNotEqual(self.game.region(PLAYER_BOX).tobytes(), self.game.empty_player,
                            "the throw button is shown")
        throws = self.game.play_until_the_end()
        print(f"\nthe contest took {throws} clicks of the throw button", flush=True)
        # With or without a sound device, the finale ends after the length of the tune.
        self.game.wait_for_beginner()
        self.assertFalse(self.game.finale_shown())
        self.game.shot("after-contest.png")

        # And the next contest starts as the first did.
        self.game.start_contest("Bo")
        self.assertNotEqual(self.game.region(PLAYER_BOX).tobytes(), self.game.empty_player)
        self.assertFalse(self.game.beginner_shown())
        self.game.click(PLAYER)
        self.game.click(EXITER)
        self.assertEqual(self.game.wait_for_end(), 0)

    def test_the_sound_libraries_wait_for_the_game_window(self):
        kinds = (PLAYER_MODULE, "libfluidsynth.", "libpulse.")

        def sound_libraries():
            names = {os.path.basename(path) for path in self.game.mapped_files()}
            return [kind for kind in kinds if any(name.startswith(kind) for name in names)]

        title = self.game.wait_for_window("")
        self.desktop.ping(title)
        self.assertEqual(sound_libraries(), [], "the title window starts without them")
        self.game.open_game_window()
        # Loaded on a thread of their own once the game window is shown, with the sound on.
        deadline = time.monotonic() + 30
        while sound_libraries() != list(kinds) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(sound_libraries(), list(kinds), "the game window has them")
        self.game.click(EXITER)
        self.assertEqual(self.game.wait_for_end(), 0)

    def test_close_box_of_the_game_window_ends_the_program(self):
        arena = self.game.open_game_window()
        self.desktop.close_window(arena)
        self.assertEqual(self.game.wait_for_end(), 0)

    def test_close_box_of_the_title_window_ends_before_the_game(self):
        title = self.game.wait_for_window("")
        self.desktop.close_window(title)
        self.assertEqual(self.game.wait_for_end(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.game.folder, "Congratulation.mid")))

    def test_ctrl_q_in_the_title_window_ends_as_its_close_box_does(self):
        title = self.game.wait_for_window("")
        self.desktop.focus(title)
        self.desktop.key("ctrl+q")
        self.assertEqual(self.game.wait_for_end(), 0)
        self.assertFalse(os.path.exists(os.path.join(self.game.folder, "Congratulation.mid")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
