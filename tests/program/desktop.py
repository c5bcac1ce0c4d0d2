# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X display (and, on request, a private sound server) for driving the real game.

Each test gets its own Xvfb, started with -displayfd so that parallel runs never collide, and
reads what a player would see through xdotool, xprop and screenshots.
"""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

GAME_CAPTION = "    SPEL MED TÄRNINGAR"

# Where things are, in the inner pixels of their window: points to click, boxes to look at.
TILL_SPEL = (352 + 56, 112 + 12)
BEGINNER = (216 + 92, 96 + 12)
BEGINNER_BOX = (216, 96, 216 + 185, 96 + 25)
COUNTER_1 = (16 + 8, 184 + 8)
PLAYER = (16 + 44, 120 + 12)
PLAYER_BOX = (16, 120, 16 + 89, 120 + 25)
EXITER = (216 + 20, 320 + 12)              # "Avluta programmet", left of its caption
HEADING = (216 + 170, 128 + 9)             # "Resultatlista", right of its text
HEADING_BOX = (216, 128, 216 + 92, 128 + 18)
STANDING_1 = (216 + 150, 152 + 9)          # the first standings line, right of its text
FINALE_BOX = (16, 224, 16 + 180, 224 + 29)  # "Tävlingen klar !"


class Desktop:
    def __init__(self, width=1024, height=768):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        subprocess.run(["setxkbmap", "se"], env=self.env, check=False)

    def close(self):
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, capture_output=True,
                              text=True, timeout=30)

    def windows(self, pid):
        out = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
        return [int(w) for w in out.stdout.split()]

    def name_of(self, window):
        return self.run("xdotool", "getwindowname", str(window)).stdout.rstrip("\n")

    def wait_for_window(self, pid, caption, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for window in self.windows(pid):
                if self.name_of(window) == caption:
                    return window
            time.sleep(0.1)
        raise AssertionError(f"no window captioned {caption!r}")

    def geometry(self, window):
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(window)).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, window, x, y):
        """Clicks at a point of the window's inner area."""
        left, top, _, _ = self.geometry(window)
        self.run("xdotool", "mousemove", str(left + x), str(top + y), "click", "1")

    def type_text(self, text):
        self.run("xdotool", "type", "--delay", "20", text)

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def close_window(self, window):
        """Asks a window to close, as a window manager's close box does (WM_DELETE_WINDOW)."""
        send_delete_window(self.display, window)

    def screenshot(self, path):
        self.run("import", "-window", "root", path)
        return Image.open(path).convert("RGB")


class Game:
    """One run of the real program on its own display, from a folder of its own (the game
    writes its tune beside itself)."""

    def __init__(self, binary, shots="", desktop=None, env=None, prefix=None):
        """desktop: a display the test has already set up (an accessibility bus on it, say);
        env: variables to set for the game; prefix: a function of the game's folder giving a
        command to run the game under (it must exec the game, keeping the process id)."""
        self.desktop = desktop or Desktop()
        self.folder = tempfile.mkdtemp(prefix="vorlen-")
        self.shots = shots or self.folder
        self.binary = os.path.join(self.folder, "vorlen")
        shutil.copy2(binary, self.binary)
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

    def console_output(self):
        with open(self.errors, encoding="utf-8", errors="replace") as errors:
            return errors.read()

    def tune_file(self):
        return os.path.join(self.folder, "Congratulation.mid")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        self.desktop.close()
        with open(self.errors, encoding="utf-8", errors="replace") as errors:
            said = errors.read()
        if "Sanitizer" in said or "runtime error" in said:
            sys.stderr.write(said)
        shutil.rmtree(self.folder, ignore_errors=True)

    def wait_for_window(self, caption):
        return self.desktop.wait_for_window(self.process.pid, caption)

    def open_game_window(self):
        title = self.wait_for_window("")
        assert self.desktop.geometry(title)[2:] == (480, 433)
        self.desktop.click(title, *TILL_SPEL)
        self.arena = self.wait_for_window(GAME_CAPTION)
        return self.arena

    def click(self, point):
        self.desktop.click(self.arena, *point)

    def shot(self, name="screen.png"):
        return self.desktop.screenshot(os.path.join(self.shots, name))

    def region(self, box, name="screen.png"):
        left, top, _, _ = self.desktop.geometry(self.arena)
        x0, y0, x1, y1 = box
        return self.shot(name).crop((left + x0, top + y0, left + x1, top + y1))

    def pixel(self, point, name="screen.png"):
        left, top, _, _ = self.desktop.geometry(self.arena)
        return self.shot(name).getpixel((left + point[0], top + point[1]))

    def start_contest(self, name):
        """"Starta ny tävling", one player, and the name typed into the dialog."""
        self.click(BEGINNER)
        self.click(COUNTER_1)
        dialog = self.wait_for_window("Vorlen")
        self.desktop.run("xdotool", "windowfocus", "--sync", str(dialog), check=False)
        self.desktop.type_text(name)
        self.desktop.key("Return")
        deadline = time.monotonic() + 10
        while dialog in self.desktop.windows(self.process.pid):
            if time.monotonic() > deadline:
                raise AssertionError("the name dialog stays open")
            time.sleep(0.05)

    def play_until_the_end(self, max_throws=600):
        """Throws until the throw button goes: the contest has ended. Returns the throws made."""
        empty = self.empty_player
        for throw in range(1, max_throws + 1):
            if self.process.poll() is not None:
                raise AssertionError("the game ended by itself")
            self.click(PLAYER)
            if throw == 3:
                self.shot("running-contest.png")
            if self.region(PLAYER_BOX).tobytes() == empty:
                return throw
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
            time.sleep(0.25)
        return time.monotonic() - started

    def finale_shown(self):
        return any(sum(p) < 150 for p in self.region(FINALE_BOX).getdata())


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("message", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(display_name, window):
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_Event)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open " + display_name)
    event = _Event()
    event.message.type = 33  # ClientMessage
    event.message.window = window
    event.message.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.message.format = 32
    event.message.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(display)
    xlib.XCloseDisplay(display)
