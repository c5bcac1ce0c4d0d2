# SPDX-License-Identifier: GPL-3.0-or-later
"""The game window's context menu as a screen reader meets it: opened by Shift+F10 and by the
Menu key, walked with the arrow keys, each entry heard with its key as it takes the focus; and
"Regler" taken from it, read as the rules. A process of its own: libatspi keeps to the first
accessibility bus it meets (see accessibility.py)."""

import unittest

from accessibility import FocusWatch, GameOnTheBus, find, wait_until

# Entry by entry: the name and the key a screen reader reads.
MENU = [("Regler", "F1"), ("Om Vorlen", ""), ("Ljud", ""), ("Avluta programmet", "Ctrl+Q")]


class MenuAccessibilityTest(GameOnTheBus):
    watch_type = FocusWatch
    event = "object:state-changed:focused"

    def test_the_context_menu_as_a_screen_reader_reads_it(self):
        app = self.bus.application(self.game.process)
        title = wait_until(lambda: find(app, role="frame", name="Vorlen", showing=True),
                           "the title window")[0]
        arena = self.game.open_game_window()
        self.desktop.focus(arena)
        for way in ("shift+F10", "Menu"):
            self.watch.clear()
            self.desktop.key(way)
            # The menu takes the arrows only once it is open: Qt holds the key that opens it
            # for the accessibility registry, and hands arrows sent meanwhile on after it, to
            # the button that had the focus when they came. Once the game has read the key (it
            # answers pings after it), keys_let_go waits until it has let the key go.
            self.desktop.ping(arena)
            self.desktop.ping(arena)
            self.bus.keys_let_go(app)
            self.desktop.key("Down", "Down", "Down", "Down")
            heard = self.watch.wait_for(4, f"the menu's entries after {way}", role="menu item")
            print(f"\nThe context menu opened with {way}, as a screen reader hears it:")
            for entry in heard:
                print(f"  {entry['role']} {entry['name']!r} key {entry['key']!r}"
                      f"{' checked' if entry['checked'] else ''} in {entry['in']!r}", flush=True)
            self.assertEqual([(h["name"], h["key"]) for h in heard], MENU)
            self.assertEqual([h["checked"] for h in heard], [False, False, True, False])
            self.assertEqual({h["in"] for h in heard}, {"Meny"})
            if way == "shift+F10":
                # The next key goes to the game only once the menu has let the keyboard go.
                self.watch.clear()
                self.desktop.key("Escape")
                back = self.watch.wait_for(1, "the focus back in the game", role="push button")
                self.assertEqual(back[0]["name"], "Starta ny tävling")

        # Round to "Regler" and take it: the rules, read as the title window's.
        self.watch.clear()
        self.desktop.key("Down", "Return")
        rules = wait_until(lambda: find(app, role="frame", name="Regler", showing=True),
                           "the rules window")[0]
        self.assertEqual(rules.description, title.description)
        self.desktop.key("Escape")
        wait_until(lambda: not find(app, role="frame", name="Regler", showing=True),
                   "the rules window to close")
        back = self.watch.wait_for(1, "the focus back in the game", role="push button")
        self.assertEqual(back[0]["name"], "Starta ny tävling")


if __name__ == "__main__":
    unittest.main(verbosity=2)
