# SPDX-License-Identifier: GPL-3.0-or-later
"""The installed game: exactly the files a package carries, and the game started from them by a
user who has never played it, which finds its tune in the data folder and writes nothing."""

import hashlib
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "program"))
from desktop import EXITER, GAME_CAPTION, TILL_SPEL, Desktop  # noqa: E402

BUILD = os.environ.get("VORLEN_BUILD", "")
VERSION = os.environ.get("VORLEN_VERSION", "")
# The player module's folder below the prefix: lib/vorlen, or lib/<multiarch>/vorlen.
MODULE_DIR = os.environ.get("VORLEN_PLAYER_MODULE_DIR", "")
APP_ID = "se.vorlen.Vorlen"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PLAYER_MODULE = f"usr/{MODULE_DIR}/fluidsynth-player.so"

INSTALLED = sorted(
    ["usr/bin/vorlen",
     PLAYER_MODULE,
     f"usr/share/applications/{APP_ID}.desktop",
     f"usr/share/metainfo/{APP_ID}.metainfo.xml",
     "usr/share/man/man6/vorlen.6",
     "usr/share/vorlen/Congratulation.mid",
     f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"]
    + [f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES])


def snapshot(root):
    """Every entry under root with its kind, mode, modification time and content: a file
    rewritten with the same bytes, or a file made and removed again, still shows."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            content = None
            if stat.S_ISREG(info.st_mode):
                with open(path, "rb") as f:
                    content = hashlib.sha256(f.read()).hexdigest()
            elif stat.S_ISLNK(info.st_mode):
                content = os.readlink(path)
            seen[os.path.relpath(path, root)] = (info.st_mode, info.st_mtime_ns, content)
    return seen


def mapped_files(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        return {parts[5].strip() for parts in (line.split(None, 5) for line in maps)
                if len(parts) == 6}


def files_under(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, files in os.walk(root) for name in files)


class InstallTreeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vorlen-install-")
        cls.root = os.path.join(cls.work, "root")
        # Installing lists what it wrote in the build folder; the list of the user's own
        # install (which removes it again) is put back.
        manifest = os.path.join(BUILD, "install_manifest.txt")
        own_list = None
        if os.path.isfile(manifest):
            with open(manifest, "rb") as f:
                own_list = f.read()
        try:
            subprocess.run(["cmake", "--install", BUILD, "--prefix", "/usr"],
                           env=dict(os.environ, DESTDIR=cls.root), check=True,
                           stdout=subprocess.DEVNULL, timeout=120)
        finally:
            if own_list is None:
                if os.path.exists(manifest):
                    os.remove(manifest)
            else:
                with open(manifest, "wb") as f:
                    f.write(own_list)
        cls.program = os.path.join(cls.root, "usr/bin/vorlen")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def test_exactly_the_packaged_files(self):
        self.assertEqual(files_under(self.root), INSTALLED)
        self.assertTrue(os.access(self.program, os.X_OK))
        tune = os.path.join(self.root, "usr/share/vorlen/Congratulation.mid")
        self.assertEqual(os.path.getsize(tune), 7610)
        self.assertEqual(self.desktop_entry()["Exec"], "vorlen")
        self.assertEqual(self.desktop_entry()["Icon"], APP_ID)

    def test_metainfo_agrees_with_the_installed_tree(self):
        # The metainfo's launchable must name the installed desktop entry, and so on.
        done = subprocess.run(["appstreamcli", "validate-tree", "--no-net", self.root],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout)
        faults = [line for line in done.stdout.splitlines() if line.lstrip()[:2] in ("E:", "W:")]
        self.assertEqual(faults, [])

    def test_installed_version(self):
        done = subprocess.run([self.program, "--version"], capture_output=True, text=True,
                              timeout=30)
        self.assertEqual((done.returncode, done.stdout), (0, f"vorlen {VERSION}\n"))

    def test_a_new_user_plays_without_writing(self):
        before = snapshot(self.root)
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        desktop = Desktop()
        self.addCleanup(desktop.close)
        env = dict(desktop.env, HOME=home, XDG_RUNTIME_DIR=runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_DATA_HOME=os.path.join(home, ".local/share"),
                   XDG_STATE_HOME=os.path.join(home, ".local/state"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   # No session bus: finding none, the bus library would start one and note
                   # it in HOME.
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(runtime, "no-bus"))
        game = subprocess.Popen([self.program], env=env, cwd=home,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(game.wait, timeout=10)
        self.addCleanup(lambda: game.poll() is None and game.kill())

        title = desktop.wait_for_window(game.pid, "")
        self.assertEqual(desktop.geometry(title)[2:], (480, 433))
        # X11 desktops match a window to its menu entry by the window's class.
        window_class = self.desktop_entry()["StartupWMClass"]
        self.assertEqual(desktop.run("xprop", "-id", str(title), "WM_CLASS").stdout,
                         f'WM_CLASS(STRING) = "vorlen", "{window_class}"\n')
        desktop.click(title, *TILL_SPEL)
        arena = desktop.wait_for_window(game.pid, GAME_CAPTION)
        # The game window has the installed player module opened, found relative to the
        # program.
        module = os.path.join(self.root, PLAYER_MODULE)
        deadline = time.monotonic() + 30
        while module not in mapped_files(game.pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertIn(module, mapped_files(game.pid))
        desktop.click(arena, *EXITER)
        self.assertEqual(game.wait(timeout=10), 0)

        self.assertEqual(snapshot(self.root), before, "the installed files are untouched")
        # The tune came from the data folder, the sound setting was never changed, and so
        # nothing of the game's own is in HOME; other libraries may only keep caches there.
        in_home = files_under(home)
        self.assertNotIn("Congratulation.mid", [os.path.basename(path) for path in in_home])
        self.assertEqual([path for path in in_home if not path.startswith(".cache/")], [])

    def desktop_entry(self):
        path = os.path.join(self.root, f"usr/share/applications/{APP_ID}.desktop")
        with open(path, encoding="utf-8") as entry:
            return dict(line.rstrip("\n").split("=", 1) for line in entry if "=" in line)


if __name__ == "__main__":
    unittest.main(verbosity=2)
