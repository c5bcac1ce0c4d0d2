# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program natively on Wayland, under GNOME's compositor started for the test: a whole
contest played through the accessibility bus, as an assistive tool plays it, and the titles the
windows give the compositor."""

import os
import time
import unittest

from gi.repository import GLib

from accessibility import Atspi, find, wait_until, walk
from desktop import GAME_CAPTION, Game
from test_finale_sound import TUNE_SECONDS
from wayland import WaylandDesktop, toplevel_requests

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")
APP_ID = "se.vorlen.Vorlen"


class WaylandTest(unittest.TestCase):
    def setUp(self):
        self.began = time.monotonic()
        self.desktop = WaylandDesktop()
        # The game's requests to the compositor are written to its console.
        self.game = Game(BINARY, SHOTS, desktop=self.desktop, env={"WAYLAND_DEBUG": "client"})
        self.app = self.desktop.bus.application(self.game.process)

    def tearDown(self):
        self.game.close(self)

    def controls(self, under=None):
        """What is shown of the game (or of one window of it), read afresh, by role and name.
        A read that meets a window as it goes (the name dialog once it is answered, the title
        window as the game window comes) is read again: under the sanitizers on a loaded
        machine, five seconds of that were once not enough."""
        failed = []

        def read():
            try:
                return [{(n.role, n.name): n for n in walk(under or self.app) if n.showing}]
            except GLib.Error as error:
                failed[:] = [error.message]
                return None
        return wait_until(read, "the accessibility tree to be read", timeout=60,
                          seen=lambda: f"the last read failed: {failed[0]}")[0]

    def shown(self, role, name):
        return self.controls().get((role, name))

    def press(self, role, name, under=None):
        """Presses the shown control of that role and name, once it is there."""
        press(wait_until(lambda: self.controls(under).get((role, name)),
                         f"{role} {name!r}").accessible)

    def test_a_whole_contest_natively(self):
        wait_until(lambda: self.shown("frame", "Vorlen"), "the title window")
        self.press("push button", "Till spel")
        wait_until(lambda: self.shown("frame", GAME_CAPTION.strip()), "the game window")
        print(f"\nthe game window {time.monotonic() - self.began:.1f} s after the start",
              flush=True)

        self.press("push button", "Starta ny tävling")
        self.press("push button", "1")
        dialog = wait_until(lambda: self.shown("dialog", "Vorlen"), "the name dialog")
        field = wait_until(lambda: [n for n in self.controls(dialog.accessible).values()
                                    if n.accessible.get_editable_text_iface()], "a name field")
        field[0].accessible.set_text_contents("Vinnare")
        self.press("push button", "OK", under=dialog.accessible)

        # A press that comes while the dice roll is dropped by the game, as a click is. A press
        # holds the button down for a moment before it clicks it, and another press meanwhile
        # starts that moment again: the next press waits until the button is up. The button
        # and the finale's line stay the same objects throughout: only their state is read
        # again.
        throw = wait_until(lambda: self.shown("push button", "Vinnare kastar"),
                           "the throw button").accessible
        finale = find(self.app, role="label", name="Tävlingen klar !")[0].accessible
        beginner = find(self.app, role="push button", name="Starta ny tävling")[0].accessible
        # The game answers from its event loop: when it last said the finale's line was not
        # showing, the finale had not begun, however late this process hears that it has.
        presses = 0
        began = time.monotonic()
        deadline = began + 300
        not_before = time.monotonic()
        while True:
            asked = time.monotonic()
            if is_showing(finale):
                break
            not_before = asked
            self.assertIsNone(self.game.process.poll(), "the game ended by itself")
            self.assertLess(time.monotonic(), deadline, "a one-player contest ends long before")
            if is_showing(throw) and not has_state(throw, Atspi.StateType.PRESSED):
                press(throw)
                presses += 1
            time.sleep(0.05)
        print(f"the contest took {presses} presses of the throw button, "
              f"{not_before - began:.1f} s", flush=True)

        # No sound server here: the result stays silently as long as the tune would play. The
        # wait reads one state of one object, not the whole tree: a read of the tree ten times
        # a second through the finale took 15 of the row's 20 seconds of processor time.
        wait_until(lambda: is_showing(beginner), "the finale's end",
                   timeout=TUNE_SECONDS * 1.25 + 3 + 8)
        lasted = time.monotonic() - not_before
        print(f"the finale lasted at least {lasted:.1f} s (tune {TUNE_SECONDS:.1f} s)", flush=True)
        self.assertGreater(lasted, TUNE_SECONDS - 0.5)
        self.assertFalse(is_showing(finale))

        self.press("push button", "Avluta programmet")
        self.assertEqual(self.game.wait_for_end(), 0)

        # The title window's bar is blank, the others carry their captions, and every window
        # names the game's desktop entry.
        toplevels = toplevel_requests(self.game.console_output())
        self.assertEqual([t["set_title"][-1] for t in toplevels], [" ", GAME_CAPTION, "Vorlen"])
        self.assertEqual({app_id for t in toplevels for app_id in t["set_app_id"]}, {APP_ID})


def has_state(accessible, state):
    accessible.clear_cache()
    return accessible.get_state_set().contains(state)


def is_showing(accessible):
    return has_state(accessible, Atspi.StateType.SHOWING)


def press(accessible):
    """Does a control's "Press" action, as an assistive tool does."""
    for i in range(accessible.get_n_actions()):
        if accessible.get_action_name(i) == "Press":
            accessible.do_action(i)
            return
    raise AssertionError(f"{accessible.get_name()!r} cannot be pressed")


if __name__ == "__main__":
    unittest.main(verbosity=2)
