# SPDX-License-Identifier: GPL-3.0-or-later
"""The game read the way a screen reader reads it: over the desktop's accessibility bus.

A private D-Bus session bus, with the accessibility bus launcher and its registry in it, so
that tests never touch a desktop's own buses. The game joins it when started with the
environment of `AccessibilityBus.env` (Qt 6 needs QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 to put its
widgets on the bus). This process reads the tree through libatspi, which binds to the session
bus named in its environment on first use and keeps that binding: make one AccessibilityBus per
process, before anything else calls Atspi.
"""

import os
import re
import signal
import subprocess
import time
import unittest

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

from desktop import Desktop, Game  # noqa: E402


PRIVATE_BUS_CONFIG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "private-bus.conf")


class AccessibilityBus:
    def __init__(self, display_env):
        # The bus starts nothing on request (private-bus.conf), and lies in the desktop's own
        # runtime folder, as the accessibility bus's socket does.
        out = subprocess.run(
            ["dbus-daemon", "--config-file=" + PRIVATE_BUS_CONFIG, "--fork",
             "--address=unix:path=" + os.path.join(display_env["XDG_RUNTIME_DIR"], "bus"),
             "--print-address=1", "--print-pid=1"],
            env=display_env, check=True, capture_output=True, text=True, timeout=30).stdout.split()
        self.address, self.daemon = out[0], int(out[1])
        self.env = dict(display_env, DBUS_SESSION_BUS_ADDRESS=self.address,
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", NO_AT_BRIDGE="0")
        self.env.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.pop("DISPLAY", None)
        if "DISPLAY" in display_env:
            os.environ["DISPLAY"] = display_env["DISPLAY"]
        # The launcher starts the accessibility bus and its registry, and ends them when the
        # session bus goes. Told to launch at once, it starts the bus whatever the desktop's
        # settings say; that is the one argument every launcher takes (the one of at-spi2-core
        # 2.62 refuses its older "--a11y=1" and ends at once).
        self.launcher = None
        self._registry = None
        try:
            self.launcher = subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            self._bus_reply = "no answer yet"
            wait_until(self._bus_ready, "the accessibility bus to start", timeout=90,
                       seen=lambda: self._bus_reply)
        except BaseException:
            # A bus that never came up leaves no daemon of ours behind.
            self.close()
            raise
        # This process reads the tree at the address the launcher gave: libatspi would
        # otherwise ask the session bus again on its first call, and a busy machine could
        # leave that question unanswered long enough for it to give up for good.
        os.environ["AT_SPI_BUS_ADDRESS"] = self.a11y_address
        # A call waits for its answer as long as D-Bus lets it (25 s), not the library's 0.8 s:
        # on a busy machine the game may take longer than that to answer, and still answers.
        Atspi.set_timeout(-1, -1)
        # The registry's key handling is asked directly (see keys_let_go); libatspi has no call
        # for it.
        self._registry = Gio.DBusConnection.new_for_address_sync(
            self.a11y_address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def _bus_ready(self):
        # Until the launcher has its name on the session bus, the bus answers at once that
        # there is no such name; from then on the launcher answers once the bus it starts is
        # up, which on a loaded machine took longer than ten seconds: its answer is waited for.
        reply = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--reply-timeout=60000",
             "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=self.env, capture_output=True, text=True, timeout=70)
        self._bus_reply = (reply.stdout + reply.stderr).strip() or f"status {reply.returncode}"
        found = re.search(r'string "(unix:[^"]+)"', reply.stdout)
        if reply.returncode != 0 or not found:
            return False
        self.a11y_address = found.group(1)
        return True

    def close(self):
        if self._registry is not None:
            try:
                self._registry.close_sync(None)
            except GLib.Error:
                pass  # the bus has gone already
        # The launcher stops the accessibility bus and the registry it started.
        if self.launcher is not None:
            stop_group(self.launcher)
        try:
            os.kill(self.daemon, signal.SIGTERM)
        except ProcessLookupError:
            pass

    def listened(self, event):
        """Returns once the registry lists a listener for `event` ("object:state-changed:focused",
        say). A program that links to the bus after that learns of it as it links: Qt asks the
        registry which events are listened to, then follows the news of new listeners, and so
        misses a listener that comes in between until another one comes."""
        # The registry keeps them as libatspi wrote them: "Object:StateChanged:focused",
        # "Object:Announcement:".
        def plain(name):
            return name.replace("-", "").lower().rstrip(":")
        wanted = plain(event)
        last = []

        def listed():
            try:
                reply = self._registry.call_sync(
                    "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                    "org.a11y.atspi.Registry", "GetRegisteredEvents", None, None,
                    Gio.DBusCallFlags.NONE, -1, None)
            except GLib.Error as error:
                raise AssertionError(f"the accessibility registry did not answer: "
                                     f"{error.message}") from None
            names = [name for _, name in reply.unpack()[0]]
            last[:] = names
            return names if any(plain(n) == wanted for n in names) else None

        def listed_names():
            return ", ".join(last) or "no listener at all"
        wait_until(listed, f"the registry to list a listener for {event}", seen=listed_names)

    def keys_let_go(self, app):
        """Returns once the program of `app` has let go the keys it has read, to its windows.

        While anything listens for events on the accessibility bus (a screen reader does, and
        so does a test that watches the focus or the announcements), Qt holds back every key
        its windows get and asks the registry whether a listener takes it; the key goes on
        only once the registry has answered, or 100 ms later without an answer, and the keys
        after it wait behind it. The program answers a ping meanwhile. The registry answers
        these questions when it has nothing else to do, and a registry busy with the display
        (it looks at the pointer after every event it gets from it) answers late: a key then
        reaches its window after inputs sent later, a click before it, or a focus that has
        moved since.

        Call it once the program has answered a ping after the keys, so that it has read
        them. Messages on the bus keep their order from each sender, and the registry answers
        its key questions in the order they came: a question to the program comes back after
        it has sent its questions about those keys; one to the registry's key handling after
        the registry has answered them; one more to the program after the program has had
        those answers and handed the keys on, and a last one after its windows have taken
        them."""
        self._ask(app)
        try:
            self._registry.call_sync(
                "org.a11y.atspi.Registry", "/org/a11y/atspi/registry/deviceeventcontroller",
                "org.a11y.atspi.DeviceEventController", "GetKeystrokeListeners", None, None,
                Gio.DBusCallFlags.NONE, -1, None)
        except GLib.Error as error:
            raise AssertionError(f"the accessibility registry did not answer: {error.message}")
        self._ask(app)
        self._ask(app)

    @staticmethod
    def _ask(app):
        """A question to the program itself, answered from its event loop."""
        app.clear_cache()
        app.get_state_set()

    def application(self, process, timeout=120):
        """The accessible application of the process (a Popen), once it is on the bus. A
        sanitizer build of the game on a loaded machine has taken over half a minute to get
        there."""
        pid = process.pid

        def find():
            if process.poll() is not None:
                raise AssertionError(f"the game ended with status {process.returncode} before "
                                     "it was on the accessibility bus")
            desktop = Atspi.get_desktop(0)
            desktop.clear_cache()
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except gi.repository.GLib.Error:
                    continue
            return None
        return wait_until(find, f"process {pid} on the accessibility bus", timeout)


def stop_group(process):
    """Asks a process started in a session of its own to end; if it does not, ends its whole
    process group."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait(timeout=10)


def wait_until(condition, what, timeout=30, interval=0.1, seen=None):
    """Polls `condition` until it gives something true; returns that. When it times out, the
    message says what was waited for and, given a function `seen`, what was there instead."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            instead = f"; there was instead: {seen()}" if seen else ""
            raise AssertionError(f"timed out waiting for {what}{instead}")
        time.sleep(interval)


def shown_controls(app):
    """What a screen reader finds shown of the game now, one line each, for a report."""
    return "\n" + "\n".join(repr(n) for n in walk(app) if n.showing and n.role != "filler")


def role_name(accessible):
    """The role as "push button", "frame", "label". The name of a push button's role is
    "push button" up to libatspi 2.46 (Debian 12) and "button" from 2.56 (Debian 13): the role
    itself is the same, so it is named by the role, not by the library's word for it."""
    if accessible.get_role() == Atspi.Role.PUSH_BUTTON:
        return "push button"
    return accessible.get_role_name()


class Node:
    """What a screen reader gets from one accessible object."""

    def __init__(self, accessible, depth):
        self.accessible = accessible
        self.depth = depth
        self.role = role_name(accessible)
        self.name = accessible.get_name() or ""
        self.description = accessible.get_description() or ""
        states = accessible.get_state_set()
        self.showing = states.contains(Atspi.StateType.SHOWING)
        self.focused = states.contains(Atspi.StateType.FOCUSED)

    def __repr__(self):
        text = f"{'  ' * self.depth}{self.role} {self.name!r}"
        if self.description:
            text += f" ({self.description!r})"
        return text


def walk(accessible, depth=0):
    """Every object under `accessible`, read afresh (libatspi caches names otherwise)."""
    accessible.clear_cache()
    yield Node(accessible, depth)
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(app, role=None, name=None, showing=None):
    """The objects of `app` with that role, a name that matches (a string or a pattern) and
    that showing state."""
    found = []
    for node in walk(app):
        if role is not None and node.role != role:
            continue
        if name is not None:
            if isinstance(name, re.Pattern):
                if not name.fullmatch(node.name):
                    continue
            elif node.name != name:
                continue
        if showing is not None and node.showing != showing:
            continue
        found.append(node)
    return found


def pump_events():
    """Lets the events that have come in reach the watches below."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


class FocusWatch:
    """What a screen reader hears as the focus moves: every object that takes the focus, in
    turn, read as it takes it. A popup menu is no child of the application in the tree; a
    screen reader learns of its entries only this way."""

    def __init__(self):
        self.heard = []
        self._listener = Atspi.EventListener.new(self._focused)
        self._listener.register("object:state-changed:focused")

    def _focused(self, event):
        if not event.detail1:
            return
        try:
            self._read(event.source)
        except GLib.Error:
            pass  # the object has gone meanwhile (a closed dialog's field, say)

    def _read(self, source):
        keys = []
        if "Action" in source.get_interfaces():
            keys = [Atspi.Action.get_key_binding(source, i)
                    for i in range(Atspi.Action.get_n_actions(source))]
        states = source.get_state_set()
        self.heard.append({"role": role_name(source), "name": source.get_name() or "",
                           "key": next((k for k in keys if k), ""),
                           "checked": states.contains(Atspi.StateType.CHECKED),
                           "in": (source.get_parent().get_name() or "")
                           if source.get_parent() else ""})

    def pump(self):
        pump_events()

    def wait_for(self, count, what, role=None, timeout=30):
        """The first `count` objects (of that role) that have taken the focus since the last
        clear(), once they have."""
        def enough():
            self.pump()
            found = [h for h in self.heard if role is None or h["role"] == role]
            return found[:count] if len(found) >= count else None
        return wait_until(enough, what, timeout)

    def clear(self):
        self.pump()
        self.heard = []

    def close(self):
        self._listener.deregister("object:state-changed:focused")


class AnnouncementWatch:
    """What a program announces to a screen reader: from Qt 6.8 on, the messages of its
    announcement events, as they come; before it, the notification it shows."""

    def __init__(self):
        self.heard = []
        self._listener = Atspi.EventListener.new(self._announced)
        self._listener.register("object:announcement")

    def _announced(self, event):
        if isinstance(event.any_data, str):
            self.heard.append(event.any_data)

    def wait_for(self, app, pattern, what, timeout=60):
        """The messages announced so far by `app`, once one of them matches `pattern`."""
        def heard():
            pump_events()
            shown = [n.name for n in find(app, role="notification", showing=True)]
            messages = self.heard + shown
            return messages if any(pattern.fullmatch(m) for m in messages) else None
        return wait_until(heard, what, timeout)

    def close(self):
        self._listener.deregister("object:announcement")


class GameOnTheBus(unittest.TestCase):
    """A test case whose game runs on a display of its own with the accessibility bus, and a
    watch (`watch_type`) that listens for `event` from before the game links to the bus, and is
    listed by the registry by then: the game sends only the kinds of event it knows someone
    listens to, and learns of a listener that comes as it links only when another comes after
    it (once, under the sanitizers beside busy loops, no menu entry was heard)."""

    binary = os.environ.get("VORLEN_BINARY", "")
    shots = os.environ.get("VORLEN_SHOTS", "")
    watch_type = None
    event = None

    def setUp(self):
        self.desktop = Desktop()
        self.bus = self.watch = self.game = None
        # Nothing started here outlives a setUp that fails: tearDown would not run.
        try:
            self.bus = AccessibilityBus(self.desktop.env)
            self.watch = self.watch_type()
            self.bus.listened(self.event)
            self.game = Game(self.binary, self.shots, desktop=self.desktop, env=self.bus.env)
        except BaseException:
            self.tearDown()
            raise

    def tearDown(self):
        if self.watch:
            self.watch.close()
        if self.game:
            self.game.close(self)  # the desktop with it
        else:
            self.desktop.close()
        if self.bus:
            self.bus.close()
