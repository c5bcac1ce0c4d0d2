# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X display (and, on request, a private sound server) for driving the real game.

Each test gets its own Xvfb, started with -displayfd so that parallel runs never collide, and
a session of its own around it: its own runtime folder, no session bus, and no sound server
but the private one that tests/support/with-pulse starts, whatever the environment names. The
game never reaches the desktop the tests were started from, nor plays a sound there.

The driver keeps one connection to the display: it finds windows by their properties, clicks
through the XTest extension and reads back only the pixels it looks at. Pictures of the screen
are written only when a test fails.
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image
from Xlib import X, XK, Xatom, error as xerror
from Xlib import display as xdisplay
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

GAME_CAPTION = "    SPEL MED TÄRNINGAR"

# Where things are, in the inner pixels of their window: points to click, boxes to look at.
TILL_SPEL = (352 + 56, 112 + 12)
BEGINNER = (216 + 92, 96 + 12)
BEGINNER_BOX = (216, 96, 216 + 185, 96 + 25)
# The player-count buttons "1" to "6", a row 24 px apart.
COUNTERS = [(16 + 24 * i + 8, 184 + 8) for i in range(6)]
PLAYER = (16 + 44, 120 + 12)
PLAYER_BOX = (16, 120, 16 + 89, 120 + 25)
EXITER = (216 + 20, 320 + 12)              # "Avluta programmet", left of its caption
HEADING = (216 + 170, 128 + 9)             # "Resultatlista", right of its text
HEADING_BOX = (216, 128, 216 + 92, 128 + 18)
STANDING_1 = (216 + 150, 152 + 9)          # the first standings line, right of its text
FINALE_BOX = (16, 224, 16 + 180, 224 + 29)  # "Tävlingen klar !"

# The module the program opens for its sound, which the build puts beside the program.
PLAYER_MODULE = "fluidsynth-player.so"

# The modifier keys by the names tests give them ("ctrl+q").
MODIFIER_KEYS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}

# tests/support/with-pulse names its server here; any other sound server is the desktop's.
PRIVATE_PULSE = "VORLEN_PRIVATE_PULSE_SERVER"

# What ties a program to the session the tests were started from: another display server,
# the session's sound servers, its buses, its session manager and its desktop's own theme.
SESSION_VARIABLES = ("WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "PIPEWIRE_REMOTE",
                     "PIPEWIRE_RUNTIME_DIR", "AT_SPI_BUS_ADDRESS", "SESSION_MANAGER",
                     "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                     "XDG_SESSION_TYPE", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                     "ALSA_CARD", "AUDIODEV")


def private_session(environ, display, folder):
    """The environment of a program on `display` that reaches nothing outside `folder`, the
    display and, when there is one, the private sound server. With no display (None), the
    program reaches no X display at all."""
    env = {name: value for name, value in environ.items()
           if name not in SESSION_VARIABLES
           and not (name.startswith("PULSE_") and PRIVATE_PULSE not in environ)}
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    # An ALSA configuration that names no device: the sound card of the machine stays silent.
    no_devices = os.path.join(folder, "asound.conf")
    with open(no_devices, "w", encoding="ascii") as conf:
        conf.write("# no sound devices\n")
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    env.update(XDG_RUNTIME_DIR=runtime, ALSA_CONFIG_PATH=no_devices,
               # Nothing listens there: no bus is found, and none is started either.
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(runtime, "no-bus"))
    env["PULSE_SERVER"] = environ.get(PRIVATE_PULSE) or \
        "unix:" + os.path.join(runtime, "pulse", "native")
    return env


def start_xvfb(width=1024, height=768, extra=()):
    """A private Xvfb on a free display, which it picks itself: (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
         *extra, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
    return xvfb, ":" + number.decode().strip()


def process_state(pid):
    """The state of a process as the system sees it, and what it waits in, for a report."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as status:
            state = next((line.strip() for line in status if line.startswith("State:")), "")
        with open(f"/proc/{pid}/wchan", encoding="ascii", errors="replace") as wchan:
            return f"{state}, waiting in {wchan.read() or '-'}"
    except OSError as error:
        return str(error)


def test_failed(case):
    """Whether the unittest case, in its tearDown, has failed so far."""
    result = getattr(getattr(case, "_outcome", None), "result", None)
    if result is None:
        return True
    return any(test is case for test, _ in result.errors + result.failures)


def start_window_manager(desktop, env, folder):
    """GNOME's window manager on the desktop's display, as players have one: it decides the
    active window, and so where keys go, and closes the active window on Alt+F4. Where mutter
    still manages an X display it is mutter; from GNOME 49 on mutter is a Wayland compositor
    alone, and GNOME's X11 window manager, metacity, takes its place. Returns (name, process,
    log) once it manages the display; it runs in a session of its own, its output in `log`."""
    if "--x11" in subprocess.run(["mutter", "--help"], capture_output=True, text=True,
                                 env=env).stdout:
        name, command = "mutter", ["mutter", "--x11", "--replace", "--sm-disable"]
    else:
        name, command = "metacity", ["metacity", "--replace"]
    log = os.path.join(folder, name + ".log")
    with open(log, "wb") as output:
        process = subprocess.Popen(command, env=env, cwd=folder, stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=output, start_new_session=True)
    atom = desktop.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
    deadline = time.monotonic() + 60
    while True:
        if process.poll() is not None:
            with open(log, encoding="utf-8", errors="replace") as said:
                raise AssertionError(f"{name} ended with status {process.returncode}:\n" +
                                     said.read()[-3000:])
        found = desktop.root.get_full_property(atom, 0)
        if found is not None and len(found.value) > 0:
            return name, process, log
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {name} to manage the display")
        time.sleep(0.1)


def stop_helper(process, grace=10, killed_grace=60):
    """Ends a program a test started to serve it (a display, a sound recorder): asks it to
    end, and makes it end if it still lingers after `grace` seconds. How such a program ends is
    nothing a test checks; beside busy loops on both cores, a display and a recorder were each
    seen still there 10 s after they were asked.

    A killed program writes nothing more, so what is left in its pipes is not read, and the wait
    is for its end, not for its pipes. Its end can still take a while: three recorders killed in
    one minute were each not seen gone 10 s later, in a minute when every row then running took
    20 to 30 s longer than it does otherwise."""
    process.terminate()
    try:
        process.communicate(timeout=grace)
        return
    except subprocess.TimeoutExpired:
        pass
    process.kill()
    for pipe in (process.stdin, process.stdout, process.stderr):
        if pipe:
            pipe.close()
    try:
        process.wait(timeout=killed_grace)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"{process.args[0]} (pid {process.pid}) still there {killed_grace} s "
                             f"after it was killed: {process_state(process.pid)}") from None


class Desktop:
    def __init__(self, width=1024, height=768):
        self.folder = tempfile.mkdtemp(prefix="vorlen-desktop-")
        self.xvfb, self.display = start_xvfb(width, height)
        self.env = private_session(os.environ, self.display, self.folder)
        subprocess.run(["setxkbmap", "se"], env=self.env, check=False)
        self.x = xdisplay.Display(self.display)
        self.root = self.x.screen().root
        # Answers to pings come back to the root window.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self.atoms = {name: self.x.intern_atom(name) for name in (
            "_NET_WM_PID", "_NET_WM_NAME", "UTF8_STRING", "WM_PROTOCOLS", "WM_DELETE_WINDOW",
            "_NET_WM_PING")}
        self.pings = 0

    def close(self):
        self.x.close()
        stop_helper(self.xvfb)
        shutil.rmtree(self.folder, ignore_errors=True)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True,
                              text=True, timeout=30)

    def _property(self, window, name, kind):
        try:
            found = window.get_full_property(self.atoms.get(name) or name, kind)
        except xerror.XError:
            return None  # the window has gone meanwhile
        return found.value if found else None

    def windows(self, pid):
        """The windows of process `pid` that are on the screen, oldest first. Under a window
        manager a program's window lies in the manager's frame, one or two levels down; the
        frame may be another program's window (GNOME's window manager draws its frames in a
        process of their own from version 44 on), so the frame is looked into whoever owns
        it."""
        found = []
        for window in self.root.query_tree().children:
            try:
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                inner = [window]
                for child in window.query_tree().children:
                    # A frame drawn by a toolkit may hold the program's window a level deeper.
                    inner += [child] + list(child.query_tree().children)
            except xerror.XError:
                continue  # the window has gone meanwhile
            for candidate in inner:
                try:
                    if candidate.get_attributes().map_state != X.IsViewable:
                        continue
                except xerror.XError:
                    continue
                owner = self._property(candidate, "_NET_WM_PID", Xatom.CARDINAL)
                if owner is not None and len(owner) and owner[0] == pid:
                    found.append(candidate.id)
        return found

    def windows_in_any_state(self, pid):
        """Every window of process `pid` below the root, framed or not, with its map state
        (viewable, unviewable: mapped in a frame not on the screen, or unmapped): for a
        failure's message."""
        states = {X.IsViewable: "viewable", X.IsUnviewable: "unviewable",
                  X.IsUnmapped: "unmapped"}
        found = []
        pending = [(self.root, 0)]
        while pending:
            window, depth = pending.pop()
            try:
                children = window.query_tree().children
            except xerror.XError:
                continue
            for child in children:
                try:
                    owner = self._property(child, "_NET_WM_PID", Xatom.CARDINAL)
                    if owner is not None and len(owner) and owner[0] == pid:
                        found.append(f"{child.id:#x} {self.name_of(child.id)!r} "
                                     f"{states.get(child.get_attributes().map_state, '?')}")
                except xerror.XError:
                    continue
                if depth < 2:
                    pending.append((child, depth + 1))
        return ", ".join(found) or "none"

    def name_of(self, window):
        window = self.x.create_resource_object("window", window)
        name = self._property(window, "_NET_WM_NAME", self.atoms["UTF8_STRING"])
        if name is None:
            name = self._property(window, Xatom.WM_NAME, X.AnyPropertyType)
        if isinstance(name, bytes):
            name = name.decode("utf-8", errors="replace")
        return name or ""

    def wait_for_window(self, pid, caption, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.windows(pid):
                if self.name_of(window) == caption:
                    return window
            time.sleep(0.05)
        raise AssertionError(f"no window captioned {caption!r}")

    def geometry(self, window):
        window = self.x.create_resource_object("window", window)
        size = window.get_geometry()
        at = self.root.translate_coords(window, 0, 0)
        return at.x, at.y, size.width, size.height

    def click(self, window, x, y):
        """Clicks at a point of the window's inner area, and waits until the window's program
        has taken the click from the display."""
        left, top, _, _ = self.geometry(window)
        xtest.fake_input(self.x, X.MotionNotify, x=left + x, y=top + y)
        xtest.fake_input(self.x, X.ButtonPress, 1)
        xtest.fake_input(self.x, X.ButtonRelease, 1)
        self.x.sync()
        self.ping(window)

    def ping(self, window, timeout=30):
        """Asks the window's program to answer (_NET_WM_PING); it answers from its event loop,
        in turn with the events the display sent it before."""
        self.pings += 1
        token = self.pings
        target = self.send_protocol(window, "_NET_WM_PING", window, token)
        deadline = time.monotonic() + timeout
        while True:
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.ClientMessage and \
                        event.data[1][0] == self.atoms["_NET_WM_PING"] and \
                        event.data[1][3] == token:
                    return
            if not select.select([self.x.fileno()], [], [], 0.1)[0]:
                # A click that ends the program is never answered: its windows go.
                try:
                    target.get_attributes()
                except xerror.BadWindow:
                    return
                if time.monotonic() > deadline:
                    raise AssertionError(f"the window {window:#x} does not answer")

    def focus_report(self):
        """Which window has the keyboard focus and which the window manager calls active, by
        name and program, for a report."""
        def told(window):
            if window in (None, X.NONE):
                return "none"
            if window == X.PointerRoot:
                return "the window under the pointer"
            wid = window.id
            while window and window.id != self.root.id:
                pid = self._property(window, "_NET_WM_PID", Xatom.CARDINAL)
                name = self.name_of(window.id)
                if name or pid:
                    return f"{wid:#x} {name!r} of process {pid[0] if pid else '?'}"
                try:
                    window = window.query_tree().parent
                except xerror.XError:
                    break
            return f"{wid:#x}"
        active = self.active_window()
        active = self.x.create_resource_object("window", active) if active else None
        return (f"the keyboard focus: {told(self.x.get_input_focus().focus)}; active: "
                f"{told(active)}")

    def active_window(self):
        """The window the window manager calls active (its frame's client), or None."""
        active = self._property(self.root, self.x.intern_atom("_NET_ACTIVE_WINDOW"),
                                Xatom.WINDOW)
        return active[0] if active and active[0] else None

    def focus(self, window):
        """Gives the window the keyboard focus and waits until its program has taken it: a key
        that comes before reaches a window the program does not count as active yet, where its
        shortcuts (Shift+F10, Ctrl+Q) do nothing."""
        self.run("xdotool", "windowfocus", "--sync", str(window), check=False)
        self.ping(window)

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    def key(self, *keys):
        """Presses and lets go each key in turn, as a player does: "Return", "Down", "ctrl+q",
        "shift+F10". The key is the one that carries the name unshifted in the display's
        keymap, held down with the modifier keys named before it. (xdotool picks a key and the
        modifiers for a name among all the keymap's levels: under some keymaps it sends F10
        with Alt held, and the game sees Alt+Shift+F10.)"""
        for combination in keys:
            names = combination.split("+")
            codes = [self.keycode(MODIFIER_KEYS.get(name.lower(), name)) for name in names]
            for code in codes:
                xtest.fake_input(self.x, X.KeyPress, code)
            for code in reversed(codes):
                xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()

    def keycode(self, name):
        """The key that gives the keysym `name` with no modifier held."""
        keysym = XK.string_to_keysym(name)
        for code, index in self.x.keysym_to_keycodes(keysym):
            if index == 0:
                return code
        raise AssertionError(f"no key of the keymap gives {name!r} by itself")

    def close_window(self, window):
        """Asks a window to close, as a window manager's close box does (WM_DELETE_WINDOW)."""
        self.send_protocol(window, "WM_DELETE_WINDOW")

    def send_protocol(self, window, protocol, *data):
        """Sends the window a WM_PROTOCOLS message, as a window manager does; returns the
        window."""
        target = self.x.create_resource_object("window", window)
        words = [self.atoms[protocol], X.CurrentTime, *data]
        target.send_event(xevent.ClientMessage(
            window=target, client_type=self.atoms["WM_PROTOCOLS"],
            data=(32, words + [0] * (5 - len(words)))))
        self.x.flush()
        return target

    def grab(self, x0, y0, x1, y1):
        """The pixels of a box of the screen, as shown."""
        image = self.root.get_image(x0, y0, x1 - x0, y1 - y0, X.ZPixmap, 0xffffffff)
        return Image.frombytes("RGB", (x1 - x0, y1 - y0), image.data, "raw", "BGRX")

    def screenshot(self):
        size = self.root.get_geometry()
        return self.grab(0, 0, size.width, size.height)


class Game:
    """One run of the real program on its own display, from a folder of its own (the game
    writes its tune beside itself)."""

    def __init__(self, binary, shots="", desktop=None, env=None, prefix=None,
                 player_module=True, installed=False):
        """shots: a folder for pictures of the screen, written when the test fails (the game's
        folder, kept, by default); desktop: a display the test has already set up (an
        accessibility bus on it, say); env: variables to set for the game; prefix: a function
        of the game's folder giving a command to run the game under (it must exec the game,
        keeping the process id); player_module: True to put the player module beside the
        game as the build does, None to leave it out, or bytes to put in its place;
        installed: run the program where it is, as installed (it finds its tune and its
        player module there), instead of a copy in the game's folder."""
        self.desktop = desktop or Desktop()
        self.folder = tempfile.mkdtemp(prefix="vorlen-")
        self.shots = shots
        self.moments = {}
        self.player_module = os.path.join(self.folder, PLAYER_MODULE)
        if installed:
            self.binary = binary
        else:
            self.binary = os.path.join(self.folder, "vorlen")
            shutil.copy2(binary, self.binary)
            if player_module is True:
                shutil.copy2(os.path.join(os.path.dirname(binary), PLAYER_MODULE),
                             self.player_module)
            elif player_module is not None:
                with open(self.player_module, "wb") as module:
                    module.write(player_module)
        # The game's settings and data stay in the test's folder, never the user's own.
        self.config_home = os.path.join(self.folder, "config")
        self.data_home = os.path.join(self.folder, "data")
        os.mkdir(self.config_home)
        os.mkdir(self.data_home)
        game_env = dict(self.desktop.env, XDG_CONFIG_HOME=self.config_home,
                        XDG_DATA_HOME=self.data_home)
        game_env.update(env or {})
        command = (prefix(self) if prefix else []) + [self.binary]
        self.errors = os.path.join(self.folder, "stderr.txt")
        with open(self.errors, "wb") as errors:
            self.process = subprocess.Popen(command, env=game_env,
                                            stdout=subprocess.DEVNULL, stderr=errors)
        self.arena = None

    def mapped_files(self):
        """The files the game's process has mapped: the program, its libraries and modules."""
        with open(f"/proc/{self.process.pid}/maps", encoding="utf-8", errors="replace") as maps:
            fields = [line.split(None, 5) for line in maps]
        return {f[5].strip() for f in fields if len(f) == 6 and f[5].startswith("/")}

    def console_output(self):
        with open(self.errors, encoding="utf-8", errors="replace") as errors:
            return errors.read()

    def tune_file(self):
        return os.path.join(self.folder, "Congratulation.mid")

    def close(self, case=None, keep_desktop=False):
        """Ends the game and its display (with keep_desktop, the display stays, for another
        run of the game). With the test case that ran it: when the case has failed, the
        pictures taken on the way and the last screen are written for a look. A sanitizer's
        report on the console fails the test."""
        keep = case is not None and test_failed(case)
        last_screen = self.desktop.screenshot() if keep else None
        if last_screen is not None:
            self.moments["last-screen.png"] = last_screen
        if self.process.poll() is None:
            self.process.kill()
        try:
            # A killed process is gone once the system has taken back its memory, which for a
            # sanitizer build on a loaded machine has taken over ten seconds.
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            raise AssertionError("the killed game is still there: " +
                                 process_state(self.process.pid))
        if not keep_desktop:
            self.desktop.close()
        said = self.console_output()
        if keep:
            folder = self.shots or tempfile.mkdtemp(prefix="vorlen-failed-")
            os.makedirs(folder, exist_ok=True)
            for name, picture in self.moments.items():
                picture.save(os.path.join(folder, name))
            sys.stderr.write(f"pictures of the screen in {folder}\n")
        shutil.rmtree(self.folder, ignore_errors=True)
        if "Sanitizer" in said or "runtime error" in said:
            sys.stderr.write(said)
            raise AssertionError("the sanitizers reported on the game")

    def wait_for_window(self, caption):
        return self.desktop.wait_for_window(self.process.pid, caption)

    def wait_for_end(self, timeout=60):
        """The game's exit status once it has ended, as asked (a quit). Before it ends, a
        sanitizer build looks for leaks, which on a loaded machine has taken over ten seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the game has not ended {timeout} s later: " +
                                 process_state(self.process.pid)) from None

    def open_game_window(self):
        title = self.wait_for_window("")
        assert self.desktop.geometry(title)[2:] == (480, 433)
        self.desktop.click(title, *TILL_SPEL)
        self.arena = self.wait_for_window(GAME_CAPTION)
        # Shown is not yet drawn: the red of "Avluta programmet" says the window is.
        self.wait_until(lambda: self.pixel(EXITER) == (255, 0, 0), "the game window is drawn")
        return self.arena

    def settle(self):
        """Once the game answers, all it drew before is on the screen: it draws a picture in
        one go, and answers only between pictures."""
        self.desktop.ping(self.arena)

    def wait_until(self, condition, what, timeout=20):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting until {what}")
            if self.process.poll() is not None:
                raise AssertionError("the game ended by itself")
            time.sleep(0.02)
        self.settle()

    def click(self, point):
        self.desktop.click(self.arena, *point)

    def shot(self, name="screen.png"):
        """The whole screen now, kept as `name` for the pictures of a failed test."""
        self.moments[name] = picture = self.desktop.screenshot()
        return picture

    def region(self, box):
        left, top, _, _ = self.desktop.geometry(self.arena)
        x0, y0, x1, y1 = box
        return self.desktop.grab(left + x0, top + y0, left + x1, top + y1)

    def pixel(self, point, name=None):
        """One pixel of the game window; with a name, the screen is kept as that picture."""
        if name:
            self.shot(name)
        return self.region((point[0], point[1], point[0] + 1, point[1] + 1)).getpixel((0, 0))

    def start_contest(self, *names):
        """"Starta ny tävling", as many players as names, and each name typed into its dialog;
        returns once the first player's throw button is on the screen, ready for a click.

        The game asks the names in dialogs of its own, and sets out the first round only once
        the last one has gone: a click that comes as the dialog goes may reach the window before
        the throw button is there, and the window drops it."""
        if not hasattr(self, "empty_player"):
            # No contest runs while "Starta ny tävling" shows: no throw button either.
            self.remember_empty_places()
        self.click(BEGINNER)
        self.click(COUNTERS[len(names) - 1])
        for name in names:
            dialog = self.wait_for_window("Vorlen")
            self.desktop.focus(dialog)
            self.desktop.type_text(name)
            self.desktop.key("Return")
            deadline = time.monotonic() + 10
            while dialog in self.desktop.windows(self.process.pid):
                if time.monotonic() > deadline:
                    raise AssertionError("the name dialog stays open")
                time.sleep(0.05)
        self.wait_until(lambda: self.region(PLAYER_BOX).tobytes() != self.empty_player,
                        "the throw button is drawn")

    def play_until_the_end(self, max_clicks=2000):
        """Clicks the throw button until it goes: the contest has ended. Returns the clicks
        made (a click that comes while the dice still roll is dropped by the game).

        `finale_not_before` is then the moment of the last look that still found the throw
        button. The finale's wait began after it, give or take the drawing of one picture: a
        finale's length measured from it is never too short, however late this process got to
        see the finale on a busy machine."""
        empty = self.empty_player
        self.finale_not_before = time.monotonic()
        for clicks in range(1, max_clicks + 1):
            if self.process.poll() is not None:
                raise AssertionError("the game ended by itself")
            self.click(PLAYER)
            if clicks == 3:
                self.shot("running-contest.png")
            looked = time.monotonic()
            if self.region(PLAYER_BOX).tobytes() == empty:
                self.settle()
                return clicks
            self.finale_not_before = looked
        raise AssertionError("a one-player contest ends long before this")

    def remember_empty_places(self):
        """What the throw button's place looks like without it, and "Starta ny tävling"."""
        self.empty_player = self.region(PLAYER_BOX).tobytes()
        self.beginner = self.region(BEGINNER_BOX).tobytes()

    def beginner_shown(self):
        return self.region(BEGINNER_BOX).tobytes() == self.beginner

    def wait_for_beginner(self, timeout=120):
        """Waits until "Starta ny tävling" is back; returns the seconds it took."""
        started = time.monotonic()
        while not self.beginner_shown():
            if time.monotonic() - started > timeout:
                raise AssertionError("\"Starta ny tävling\" never came back")
            if self.process.poll() is not None:
                raise AssertionError("the game ended by itself")
            time.sleep(0.1)
        self.settle()
        return time.monotonic() - started

    def finale_shown(self):
        return any(sum(p) < 150 for p in self.region(FINALE_BOX).getdata())
