# SPDX-License-Identifier: GPL-3.0-or-later
"""A careless player: seeded random keys, clicks and names sent to the real game, with the
rules' invariants checked from outside after every input.

The game runs as players run it: on a private display under GNOME's window manager (which
decides the active window and closes it on Alt+F4), on the accessibility bus, where the game's
state is read the way a screen reader reads it, and with the private sound server of
tests/support/with-pulse in front of the command. Before each input the game has taken the one
before (it has answered a ping, and Qt's accessibility bridge has let go the keys it held back
for the registry); an input is drawn from the seed and sent to whichever of the game's windows
is active. The same seed draws the same random numbers at every step, so a run with it sends
the same inputs as long as the game answers them alike; the dice are the game's own.

What it weighs: a player mostly presses the focused button (Space or Enter), so contests are
played to their end and the finale is reached; names are typed into the name dialogs; Escape
closes the rules, "Om Vorlen" and the context menu again. Everything else comes now and then,
and quitting (Ctrl+Q, Alt+F4, "Avluta programmet") rarely. When the game ends by a quit, it is
started again.

What it checks, after every input:
- the game runs, or it ended with status 0 right after an input that may quit it, and no
  sanitizer spoke on its console;
- it answers within 10 seconds;
- every throw told to a screen reader scores by the tables, leaves a total that is a multiple of
  10 and has not fallen within the contest, and ends the contest exactly when it passes 2998;
- the standings list is ranked 1 to n, sorted by total, every total a multiple of 10, and no
  player's total falls between one list and the next of a contest;
- "Tävlingen klar !" shows only with final standings whose first total passed 2998, and while
  it shows, nothing is thrown and the standings stay as they are.
"""

import collections
import random
import re
import subprocess
import sys
import time

from gi.repository import GLib
from Xlib import X, Xatom
from Xlib import error as xerror
from Xlib.ext import xtest

from accessibility import (AccessibilityBus, AnnouncementWatch, Atspi, FocusWatch, pump_events,
                           stop_group, wait_until, walk)
from desktop import GAME_CAPTION, Desktop, Game, process_state, start_window_manager

# How long the game may take to answer an input.
ANSWER_LIMIT = 10
# How long the window manager may take to put a window the game has shown on the screen, as
# long as the game itself answers: as long as the first window may take (Monkey.start).
SHOW_LIMIT = 60

ONES = {1: 10, 2: 50, 3: 200, 4: 500, 5: 2000, 6: 3000}
SIXES = {1: 10, 2: 50, 3: 300, 4: 1000, 5: 2000, 6: 3000}
FINISH = 2998

THROW = re.compile(r"(.*) fick (\d+) poäng: ([1-6](?:, [1-6]){5})\. Totalt (\d+)\.", re.DOTALL)
END = re.compile(r" Tävlingen klar ! (.*) vann med (\d+) poäng\.(?: Resultatlista:(.*))?",
                 re.DOTALL)
LINE = re.compile(r"([1-6])\.  (.*)   (\d+) poäng", re.DOTALL)

# Names as players type them: Swedish letters, right-to-left letters, direction controls,
# combining marks, emoji, blanks, and names longer than a line (the field takes 16 characters).
NAMES = [
    "Åsa", "Örjan", "Märta Ängström", "åäö ÅÄÖ é",
    "שרה", "مريم", "Åsa שרה", "Bo مريم 12",
    "\u202eÅsa", "a\u202eb\u202cc", "\u2067רות\u2069 Bo", "\u061c\u200fx\u200e",
    "\u202b\u202d\u2066",
    "e\u0301\u0302\u0303", "A\u030a\u0308\u0323sa", "\u0301\u0301", "Zalgo\u0336\u0337",
    "🎲", "🎲🎲🎲", "👩\u200d👩\u200d👧", "🇸🇪 Bo", "a🎲b",
    " ", "   ", "\u00a0", "\u3000Åsa",
    "Karl-Gustav Ferdinand Andersson", "ÅÄÖÅÄÖÅÄÖÅÄÖÅÄÖÅÄÖ", "Bo " * 12,
    "&&Bo", "<b>fet</b>",
]

# Letters by their key names, "å", "ä" and "ö" too.
LETTERS = list("abcdefghijklmnopqrstuvwxyz") + ["aring", "adiaeresis", "odiaeresis"]
ARROWS = ["Left", "Right", "Up", "Down"]

# The game window's quit button, in the window's inner pixels, with a margin.
EXITER_AREA = (210, 314, 410, 350)


class Fault(AssertionError):
    """The game broke a rule, ended, or stopped answering."""


class Input:
    """One input as sent: what it was, in which window, and whether it may end the game."""

    def __init__(self, number, window, kind, what, may_quit):
        self.number, self.window, self.kind, self.what = number, window, kind, what
        self.may_quit = may_quit
        self.focus = None

    def __str__(self):
        what = repr(self.what) if self.kind == "name" else self.what
        focus = f" (then the focus on {self.focus!r})" if self.focus is not None else ""
        return f"#{self.number} [{self.window}] {self.kind}: {what}{focus}"

    def label(self):
        """The kind of input, for the counts: the key, the button clicked, or a name."""
        if self.kind == "key":
            return self.what
        if self.kind == "click":
            return self.what.split(" ")[0] + " click"
        return "name typed" if self.what else "empty name"


def points_of(faces):
    return ONES.get(faces.count(1), 0) + SIXES.get(faces.count(6), 0)


class Contest:
    """What the monkey has seen of the contest being played: the totals of each name as the
    throws told them, the standings last shown, and whether the finale shows."""

    def __init__(self):
        self.totals = collections.defaultdict(list)  # name: the totals of the players so named
        self.seats = None  # name: how many players have it, once a standings list told
        self.standings = None  # [(name, total)] by rank, as last shown
        self.finale = None  # the standings shown when "Tävlingen klar !" appeared
        self.ended = False  # the contest's end has been told


class Monkey:
    def __init__(self, binary, seed, say=print, pace=0, tune=None):
        self.binary = binary
        self.seed = seed
        # A tune file of the player's own (bytes) put beside the game at each start: the game
        # plays it at the finale, for its length; None leaves the game its own tune.
        self.tune = tune
        # The least time from one input to the next, in seconds: a player's hands, which press
        # a few keys a second however fast the game answers. 0 sends each input as soon as the
        # game has taken the last.
        self.pace = pace
        self.say = say
        self.inputs = []
        self.counts = collections.Counter()
        self.finales = 0
        self.quits = 0
        self.quit_by = collections.Counter()  # the inputs that quit, by kind
        self.throws = 0
        self.game = None
        # When the monkey began: the lines it says give the seconds since.
        self.began = time.monotonic()
        self.wm = None
        self.bus = None
        self.desktop = Desktop()
        try:
            self.bus = AccessibilityBus(self.desktop.env)
            _, self.wm, _ = start_window_manager(self.desktop, self.bus.env, self.desktop.folder)
            self.announcements = AnnouncementWatch()
            # Where the focus went, as a screen reader hears it: for the report of a failure.
            self.focus = FocusWatch()
            # Listed before the game first links to the bus (see AccessibilityBus.listened).
            self.bus.listened("object:announcement")
            self.bus.listened("object:state-changed:focused")
        except BaseException:
            # Nothing started here outlives a start that fails.
            if self.wm:
                stop_group(self.wm)
            if self.bus:
                self.bus.close()
            self.desktop.close()
            raise
        self.popup_type = self.desktop.x.intern_atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")
        self.window_type = self.desktop.x.intern_atom("_NET_WM_WINDOW_TYPE")

    # ---- the game's runs ----------------------------------------------------------------

    def start(self):
        """Starts the game and waits until its title window is up and on the bus."""
        self.game = Game(self.binary, desktop=self.desktop, env=self.bus.env)
        if self.tune is not None:
            with open(self.game.tune_file(), "wb") as f:
                f.write(self.tune)
        self.app = self.bus.application(self.game.process)
        # The title window is the game's first: found as the one window it shows, whatever
        # name a window manager reads on its blank bar.
        self.title = wait_until(lambda: next(iter(self.desktop.windows(self.game.process.pid)),
                                             None),
                                "the title window on the screen", timeout=60)
        self.arena = None
        self.found = None
        self.contest = Contest()
        self.heard = len(self.announcements.heard)
        self.last_notice = ""
        self.say(f"game started (process {self.game.process.pid})")

    def find_controls(self):
        """The game window's controls that tell its state, found once per run of the game."""
        found = {}
        labels = []
        heading = False
        before = None
        for node in walk(self.app):
            # The total beside "Föregående" is the label made just before "Antal spelare"; its
            # name is the total it shows.
            if node.role == "label" and node.name == "Antal spelare" and before is not None:
                found["resultat"] = before.accessible
            before = node
            if node.role == "label" and node.name == "Resultatlista":
                heading = True
                continue
            if heading and node.role == "label" and len(labels) < 6:
                labels.append(node.accessible)
                continue
            heading = False
            if node.role == "label" and node.name == "Tävlingen klar !":
                found["finale"] = node.accessible
            elif node.role == "push button" and node.name == "Avluta programmet":
                found["exiter"] = node.accessible
            elif node.role == "push button" and node.name == "Starta ny tävling":
                found["beginner"] = node.accessible
            elif node.role == "notification":
                found["notice"] = node.accessible
        missing = {"finale", "resultat", "exiter", "beginner"} - set(found)
        if missing or len(labels) != 6:
            raise Fault(f"the game window's controls not found on the bus: {sorted(missing)}, "
                        f"{len(labels)} standings lines")
        found["lines"] = labels
        self.found = found

    def ended(self):
        """The game's process has ended: fine after a quit with status 0 and a quiet console,
        a fault otherwise."""
        process = self.game.process
        try:
            process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise Fault("the game's windows are gone but it runs on: " +
                        process_state(process.pid))
        said = self.game.console_output()
        # A quit may come a few inputs late: Alt+F4 goes through the window manager, and a menu
        # entry chosen flashes before it acts, while the next inputs still go to the open menu.
        recent = self.inputs[-5:]
        for sent in reversed(self.inputs[:-5]):
            if not recent[0].window.startswith("menu"):
                break
            recent.insert(0, sent)
        if "Sanitizer" in said or "runtime error" in said:
            raise Fault("the sanitizers reported on the game:\n" + said)
        if process.returncode != 0:
            raise Fault(f"the game ended with status {process.returncode}:\n" + said[-3000:])
        if not any(i.may_quit for i in recent):
            raise Fault("the game ended with no input that quits it:\n" +
                        "\n".join(str(i) for i in recent) + "\nIt said:\n" + said[-3000:])
        self.quits += 1
        cause = [i for i in recent if i.may_quit][-1]
        self.quit_by[cause.label()] += 1
        self.say(f"the game quit after input {self.inputs[-1].number} ({cause}); started again")
        self.game.close(keep_desktop=True)
        self.start()

    def close(self):
        try:
            if self.game:
                self.game.close(keep_desktop=True)
        finally:
            self.announcements.close()
            self.focus.close()
            if self.wm:
                stop_group(self.wm)
            self.bus.close()
            self.desktop.close()

    # ---- what is on the screen ----------------------------------------------------------

    def window_kind(self, window):
        name = self.desktop.name_of(window)
        if name == GAME_CAPTION:
            return "game"
        if name == "Regler – Vorlen":
            return "rules"
        if name == "Om Vorlen":
            return "about"
        if name == "Vorlen":
            return "dialog"
        target = self.desktop.x.create_resource_object("window", window)
        try:
            kind = target.get_full_property(self.window_type, Xatom.ATOM)
            override = target.get_attributes().override_redirect
        except xerror.XError:
            return "gone"
        if override or (kind and self.popup_type in kind.value):
            return "menu"
        return "title" if window == self.title else "other"

    def active(self):
        """The game's window that takes keys now, and what kind it is: an open menu first, then
        the window with the keyboard focus, else the game's newest window."""
        windows = self.shown_windows()
        if not windows:
            return None, "none"
        kinds = {w: self.window_kind(w) for w in windows}
        # An open menu takes the keys, and a name dialog holds them while it is open (the
        # window manager may give it the focus a moment later).
        for wanted in ("menu", "dialog"):
            for window, kind in kinds.items():
                if kind == wanted:
                    return window, kind
        for window, kind in kinds.items():
            if kind == "game":
                self.arena = window
        focus = self.desktop.x.get_input_focus().focus
        focus = getattr(focus, "id", focus)
        if focus in kinds:
            return focus, kinds[focus]
        if windows:
            return windows[-1], kinds[windows[-1]] + " (not active)"
        return None, "none"

    def shown_windows(self):
        """The game's windows on the screen, once there is one (between the title window and
        the game window, for a moment, neither is shown); none when the game has ended.

        A window the game shows is on the screen only once the window manager has framed it,
        and GNOME's window manager of Debian 13 draws its frames in a process of its own, which
        a loaded machine may keep waiting: the game must answer within ANSWER_LIMIT, the window
        manager may take up to SHOW_LIMIT."""
        process = self.game.process
        started = time.monotonic()
        answered = False
        while True:
            windows = self.desktop.windows(process.pid)
            if windows or process.poll() is not None:
                return windows
            waited = time.monotonic() - started
            if waited > ANSWER_LIMIT and not answered:
                self.answers_on_the_bus()
                answered = True
            if waited > SHOW_LIMIT:
                raise Fault(f"the game answers, but none of its windows has been on the screen "
                            f"for {SHOW_LIMIT} s; its windows: "
                            f"{self.desktop.windows_in_any_state(process.pid)}; it runs on: " +
                            process_state(process.pid))
            time.sleep(0.02)

    def answers_on_the_bus(self):
        """Fails unless the game answers a question on the accessibility bus (from its event
        loop) within ANSWER_LIMIT."""
        asked = time.monotonic()
        try:
            self.app.clear_cache()
            self.app.get_state_set()
        except GLib.Error as error:
            if self.game.process.poll() is not None:
                return
            raise Fault(f"the game shows no window and does not answer on the accessibility "
                        f"bus ({error.message}); it runs on: " +
                        process_state(self.game.process.pid))
        took = time.monotonic() - asked
        if took > ANSWER_LIMIT:
            raise Fault(f"the game shows no window and took {took:.0f} s to answer on the "
                        f"accessibility bus")

    def on_exiter(self):
        """Whether "Avluta programmet" has the keyboard focus: Space and Enter then quit."""
        if not self.found:
            return False
        exiter = self.found["exiter"]
        exiter.clear_cache()
        return exiter.get_state_set().contains(Atspi.StateType.FOCUSED)

    # ---- the inputs ---------------------------------------------------------------------

    def step(self):
        """Draws one input, sends it to the active window, and waits until the game has taken
        it; then checks what the game shows."""
        # The same numbers are drawn at every step, whatever they are used for.
        draw = random.Random(f"{self.seed}:{len(self.inputs)}")
        roll, a, b, c = draw.random(), draw.random(), draw.random(), draw.random()
        window, kind = self.active()
        if window is None:
            self.ended()
            return
        base = kind.split(" ")[0]
        if base == "game" and self.arena is None:
            self.arena = window
        # The focus as the game tells it now, or as it was last heard to move: either may lag.
        heard = self.focus.heard[-1]["name"] if self.focus.heard else ""
        exiter = base == "game" and kind == "game" and (
            heard == "Avluta programmet" or self.on_exiter())
        chosen = self.choose(base, base == kind, exiter, roll, a, b, c)
        sent = Input(len(self.inputs) + 1, kind + (", focus on the quit button" if exiter else ""),
                     *chosen)
        self.inputs.append(sent)
        self.may_have_quit(sent)
        self.send(window, sent)
        self.counts[sent.label()] += 1
        if self.answered(key=sent.kind != "click"):
            return
        try:
            self.check()
        except GLib.Error:
            # The game has left the accessibility bus: it is ending, which must be a quit.
            self.ended()
            return
        if self.focus.heard:
            sent.focus = self.focus.heard[-1]["name"]
            self.focus.heard = self.focus.heard[-1:]

    def choose(self, window, active, exiter, roll, a, b, c):
        """(kind, what, may quit) of the input for the window that takes keys (or, when
        `active` is false, the game's newest window, which has not the focus)."""
        # Through the finale's tune a player sends a thousand inputs that do nothing: quitting
        # is rarer still then, so that the finale is seen to its end.
        rare = 0.05 if self.contest.finale is not None else 1
        if roll < 0.0003 * rare:
            return "key", "ctrl+q", window in ("game", "title", "rules", "about", "menu")
        if roll < 0.0006 * rare:
            return "key", "alt+F4", window in ("game", "title")
        roll = (roll - 0.0006) / 0.9994
        if window == "dialog" and active:
            if roll < 0.6:
                return "name", NAMES[int(a * len(NAMES))], False
            options = ["Return", "Return", "Escape", "Tab", "shift+Tab", "space", "F1",
                       "Menu", "shift+F10", "alt+F4"]
            if roll < 0.9:
                return "key", options[int(a * len(options))], False
            return self.click(b, c, "left" if a < 0.8 else "right", False)
        if window in ("rules", "about") and active:
            if roll < 0.5:
                return "key", "Escape", False
            if roll < 0.85:
                keys = ["space", "Return", "Tab", "shift+Tab", "F1", "Menu", "shift+F10"] + \
                    ARROWS + list("abc")
                return "key", keys[int(a * len(keys))], False
            return self.click(b, c, "left" if a < 0.7 else "right", False)
        if window == "menu":
            if roll < 0.5:
                return "key", "Escape", False
            if roll < 0.8:
                return "key", ARROWS[int(a * 4)], False
            if roll < 0.86 and a < 0.5 * rare:
                return "key", "Return" if a < 0.25 * rare else "space", True
            if roll < 0.9:
                return "key", LETTERS[int(a * len(LETTERS))], False
            # The last entry quits: a click mostly lands above it.
            return self.click(b, c if a < 0.05 * rare else c * 0.7, "left" if a < 0.8 else "right",
                              a < 0.8)
        if window == "title" and active:
            if roll < 0.6:
                return "key", "space" if a < 0.5 else "Return", False
            if roll < 0.8:
                keys = ["Tab", "Escape", "F1", "Menu", "shift+F10"] + ARROWS
                return "key", keys[int(a * len(keys))], False
            return self.click(b, c, "left" if a < 0.8 else "right", False)
        if not active:
            # No window of the game has the focus: a player clicks into one.
            if roll < 0.8:
                return self.click(b, c, "left", None if window == "game" else False)
        # The game window.
        if roll < 0.72:
            if exiter and a > 0.0005 * rare:
                # On the quit button a player mostly moves on (through the finale no other
                # button takes the focus, and Tab leaves it there).
                harmless = ["Tab"] * 4 + ["shift+Tab"] * 2 + ["Escape", "Left", "Up", "b"]
                return "key", harmless[int(a * len(harmless))], exiter
            return "key", "space" if a < 0.6 else "Return", exiter
        if roll < 0.755:
            return "key", "Tab" if a < 0.5 else "shift+Tab", False
        if roll < 0.79:
            return "key", ARROWS[int(a * 4)], exiter
        if roll < 0.81:
            return "key", "Escape", False
        if roll < 0.83:
            return "key", "F1", False
        if roll < 0.855:
            return "key", "Menu" if a < 0.5 else "shift+F10", False
        if roll < 0.9:
            return "key", LETTERS[int(a * len(LETTERS))], False
        return self.click(b, c, "left" if a < 0.75 else "right", None)

    @staticmethod
    def click(x, y, button, may_quit):
        """A click at a point of the window given as fractions of its width and height."""
        return "click", (button, round(x, 4), round(y, 4)), may_quit

    # Inputs that may open the context menu, and that may move the keyboard focus.
    MENU_OPENERS = ("shift+F10", "Menu")
    FOCUS_MOVERS = ("Tab", "shift+Tab", *ARROWS)

    def may_have_quit(self, sent):
        """Whether the input may quit, besides what its window tells: the game answers between
        the dice of a throw, and so may take the next keys while it throws and tell where its
        focus went only after. Space, Enter or a click soon after an input that opened the menu
        or moved the focus may press the menu's last entry or the quit button."""
        recent = self.inputs[-5:-1]
        opened = any(i.kind == "click" and "right" in str(i.what) or i.what in self.MENU_OPENERS
                     for i in recent)
        moved = any(i.what in self.FOCUS_MOVERS for i in recent)
        # The window manager may give the game window back its activation a moment after a
        # window of its own closed (the rules, by Escape): a key meant for that window then
        # presses the game window's focused button, which may be the quit button.
        told = [i.focus for i in recent if i.focus is not None]
        on_quit_button = bool(told) and told[-1] == "Avluta programmet"
        if sent.kind == "key" and sent.what in ("space", "Return"):
            sent.may_quit = sent.may_quit or opened or moved or on_quit_button
        elif sent.kind == "click" and sent.what[0] == "left" and opened:
            sent.may_quit = True

    def send(self, window, sent):
        desktop = self.desktop
        if sent.kind == "name":
            if sent.what:
                desktop.type_text(sent.what)
            desktop.key("Return")
        elif sent.kind == "key":
            desktop.key(sent.what)
        else:
            button, fx, fy = sent.what
            left, top, width, height = desktop.geometry(window)
            x, y = int(fx * (width - 1)), int(fy * (height - 1))
            if sent.may_quit is None:
                # In the game window a left click may hit "Avluta programmet"; most that would
                # land there are drawn in the upper part of the window instead.
                x0, y0, x1, y1 = EXITER_AREA
                if x0 <= x <= x1 and y0 <= y <= y1 and \
                        (fx * 1000 % 10 >= 1 or self.contest.finale is not None):
                    y = int(fy * 0.8 * (height - 1))
                sent.may_quit = button == "left" and x0 <= x <= x1 and y0 <= y <= y1
            sent.what = f"{button} at ({x}, {y}) of {width}x{height}"
            code = 1 if button == "left" else 3
            xtest.fake_input(desktop.x, X.MotionNotify, x=left + x, y=top + y)
            xtest.fake_input(desktop.x, X.ButtonPress, code)
            xtest.fake_input(desktop.x, X.ButtonRelease, code)
            desktop.x.sync()

    def answered(self, key=True):
        """Waits until the game has taken the input (`key`: whether it was a key): it answers a
        ping after it, and has let go the keys that its accessibility bridge held back. True
        when the game has ended instead (and has been started again)."""
        process = self.game.process
        if process.poll() is not None:
            self.ended()
            return True
        target = self.arena if self.arena in self.desktop.windows(process.pid) else self.title
        try:
            # The game answers a ping as it reads it from the display, and hands a click it read
            # before to its window a moment later, in the same turn of its event loop: the
            # answer to a second ping comes once that turn is over and the click taken.
            self.desktop.ping(target, timeout=ANSWER_LIMIT)
            self.desktop.ping(target, timeout=ANSWER_LIMIT)
        except AssertionError:
            if process.poll() is not None:
                self.ended()
                return True
            raise Fault(f"the game did not answer within {ANSWER_LIMIT} s: " +
                        process_state(process.pid))
        if process.poll() is not None:
            self.ended()
            return True
        if key:
            # A key goes on to its window only once the accessibility registry has answered
            # for it, which may be after the pings (keys_let_go). Without this wait a key held
            # back reached the game inputs later, after a click or a focus move the monkey
            # had seen, and pressed "Avluta programmet" with no input that quits it.
            try:
                self.bus.keys_let_go(self.app)
            except GLib.Error:
                # The game has left the accessibility bus: it is ending, which must be a quit.
                self.ended()
                return True
        return False

    # ---- the rules' invariants ----------------------------------------------------------

    def snapshot(self):
        """What the game window tells: the last notification, the standings lines shown, whether
        "Tävlingen klar !" shows, and the total beside "Föregående"."""
        found = self.found
        said = None
        notice = found.get("notice")
        if notice is not None:
            notice.clear_cache()
            said = notice.get_name() or ""
        lines = []
        for line in found["lines"]:
            line.clear_cache()
            if self.showing(line):
                lines.append(line.get_name() or "")
        finale = found["finale"]
        finale.clear_cache()
        resultat = found["resultat"]
        resultat.clear_cache()
        return said, tuple(lines), self.showing(finale), resultat.get_name() or ""

    def check(self):
        if self.found is None:
            if self.arena is None:
                self.active()  # finds the game window once it is shown
            if self.arena is None:
                return
            self.find_controls()
        # The game answers between the dice of a throw too, and a throw may end while its
        # controls are read one by one: a state is taken when two readings in a row agree.
        seen = self.snapshot()
        for _ in range(100):
            again = self.snapshot()
            if again == seen:
                break
            seen = again
        else:
            raise Fault(f"the game window's state kept changing while read: {seen}")
        said, lines, finale_shown, total = seen
        pump_events()
        # Announced as events (Qt 6.8 on), or a notification's name (before).
        messages = self.announcements.heard[self.heard:]
        self.heard = len(self.announcements.heard)
        if said and said != self.last_notice:
            messages.append(said)
        if said is not None:
            self.last_notice = said
        for message in messages:
            self.told(message)
        if total not in ("", "Resultat") and not (total.isdigit() and int(total) % 10 == 0):
            raise Fault(f"the total beside \"Föregående\" reads {total!r}")
        self.standings(list(lines), finale_shown)

    @staticmethod
    def showing(accessible):
        return accessible.get_state_set().contains(Atspi.StateType.SHOWING)

    def told(self, message):
        """A throw told to a screen reader, with the contest's end when it ended it."""
        contest = self.contest
        throw = THROW.match(message)
        if not throw:
            raise Fault(f"an announcement that tells no throw: {message!r}")
        name, points, faces, total = throw.groups()
        points, total = int(points), int(total)
        faces = [int(f) for f in faces.split(", ")]
        rest = message[throw.end():]
        end = END.fullmatch(rest) if rest else None
        if rest and not end:
            raise Fault(f"an announcement with more than a throw and the end: {message!r}")
        if points != points_of(faces):
            raise Fault(f"{faces} scored {points}, the tables give {points_of(faces)}: {message!r}")
        if total % 10 or total < points:
            raise Fault(f"a total of {total} after a throw of {points}: {message!r}")
        if (total > FINISH) != bool(end):
            raise Fault(f"a total of {total} {'did not end' if not end else 'ended'} the "
                        f"contest: {message!r}")
        if contest.ended:
            if contest.finale is not None:
                raise Fault(f"a throw during the finale: {message!r}")
            # The last contest's end was told; this throw is the next contest's first.
            contest = self.contest = Contest()
        self.throws += 1
        before = total - points
        known = contest.totals[name]
        below = [k for k in known if k <= before]
        if below:
            known.remove(max(below))
        elif contest.seats is not None and len(known) >= contest.seats.get(name, 0):
            raise Fault(f"{name!r} had {sorted(known)} and now {before} before a throw: a total "
                        f"fell ({message!r})")
        known.append(total)
        if end:
            winner, winning = end.group(1), int(end.group(2))
            if (winner, winning) != (name, total):
                raise Fault(f"the end names {winner!r} with {winning}, the throw {name!r} with "
                            f"{total}: {message!r}")
            contest.ended = True

    def standings(self, lines, finale_shown):
        contest = self.contest
        if not lines:
            if finale_shown:
                raise Fault("\"Tävlingen klar !\" shows without the final standings")
            if contest.finale is not None:
                # The finale is over: the next contest starts afresh.
                self.finales += 1
                self.say(f"finale {self.finales} over after input {len(self.inputs)} "
                         f"({self.seconds()})")
                self.contest = Contest()
            return
        ranked = []
        for r, line in enumerate(lines, start=1):
            parsed = LINE.fullmatch(line)
            if not parsed or int(parsed.group(1)) != r:
                raise Fault(f"standings line {r} reads {line!r}: {lines}")
            ranked.append((parsed.group(2), int(parsed.group(3))))
        totals = [t for _, t in ranked]
        if totals != sorted(totals, reverse=True) or any(t % 10 for t in totals):
            raise Fault(f"standings not sorted by total, or a total not a multiple of 10: {lines}")
        if (totals[0] > FINISH) != finale_shown:
            raise Fault(f"\"Tävlingen klar !\" {'shows' if finale_shown else 'does not show'} "
                        f"with the standings {lines}")
        if contest.finale is not None:
            if ranked != contest.finale:
                raise Fault(f"the standings changed during the finale: {contest.finale} became "
                            f"{ranked}")
            return
        last = contest.standings
        if last is not None and ranked != last:
            if sorted(n for n, _ in last) != sorted(n for n, _ in ranked):
                raise Fault(f"the players changed within a contest: {last} became {ranked}")
            for name in {n for n, _ in ranked}:
                before = sorted(t for n, t in last if n == name)
                now = sorted(t for n, t in ranked if n == name)
                if any(x < y for x, y in zip(now, before)):
                    raise Fault(f"the total of {name!r} fell: {last} became {ranked}")
        contest.standings = ranked
        contest.seats = collections.Counter(n for n, _ in ranked)
        if finale_shown:
            contest.finale = ranked
            self.say(f"finale {self.finales + 1} shows after input {len(self.inputs)} "
                     f"({self.seconds()}): {ranked[0][1]} points")

    # ---- a run --------------------------------------------------------------------------

    def run(self, min_inputs, min_finales, seconds):
        """Sends inputs until at least `min_inputs` are sent and `min_finales` finales are
        over; fails when that takes longer than `seconds`."""
        started = time.monotonic()
        if self.game is None:
            self.start()
        due = started
        while len(self.inputs) < min_inputs or self.finales < min_finales:
            now = time.monotonic()
            if now - started > seconds:
                raise Fault(f"{len(self.inputs)} inputs and {self.finales} finales in {seconds} s; "
                            f"wanted {min_inputs} and {min_finales}")
            if now < due:
                time.sleep(due - now)
            due = time.monotonic() + self.pace
            self.step()
            if len(self.inputs) % 500 == 0:
                self.say(f"{len(self.inputs)} inputs, {self.throws} throws told, "
                         f"{self.finales} finales, {self.quits} quits, "
                         f"{time.monotonic() - started:.0f} s")

    def seconds(self):
        return f"{time.monotonic() - self.began:.0f} s in"

    def report(self, last=30):
        """The seed and the last inputs, for a failure."""
        lines = [f"seed {self.seed} (VORLEN_MONKEY_SEED={self.seed} sends the same inputs); "
                 f"the last {min(last, len(self.inputs))} of {len(self.inputs)} inputs:"]
        lines += [f"  {i}" for i in self.inputs[-last:]]
        return "\n".join(lines)

    def summary(self):
        kinds = ", ".join(f"{k} {n}" for k, n in sorted(self.counts.items()))
        quits = ", ".join(f"{k} {n}" for k, n in sorted(self.quit_by.items()))
        return (f"seed {self.seed}: {len(self.inputs)} inputs ({kinds}), {self.throws} throws "
                f"told, {self.finales} finales, {self.quits} quits ({quits or 'none'})")


def flush_print(*args):
    print(*args, flush=True)
    sys.stdout.flush()
