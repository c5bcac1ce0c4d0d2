# SPDX-License-Identifier: GPL-3.0-or-later
"""A private Wayland desktop for driving the real game: GNOME's compositor, headless, with one
virtual monitor, on a private session bus that has the accessibility bus in it.

No X tool reaches a Wayland window, so the game is driven the way assistive tools drive it:
its buttons pressed and its name field filled in over the accessibility bus. Programs started
with `WaylandDesktop.env` use Qt's wayland platform and have no X display to fall back on.
"""

import os
import re
import shutil
import socket
import subprocess
import tempfile

from accessibility import AccessibilityBus, stop_group, wait_until
from desktop import private_session

# The compositor's socket lies in the desktop's own runtime folder: one name serves every run.
DISPLAY_NAME = "vorlen-wayland"

# A request the program sends the compositor, as WAYLAND_DEBUG=client writes it:
# "[123.456]  -> xdg_toplevel@22.set_title("vorlen")". Newer libwayland writes "#" for "@"
# and may name the event queue before the arrow.
REQUEST = re.compile(r'-> (\w+)[@#](\d+)\.(\w+)\((.*)\)\s*$')
NEW_TOPLEVEL = re.compile(r'new id xdg_toplevel[@#](\d+)')


class WaylandDesktop:
    def __init__(self, width=1024, height=768):
        self.folder = tempfile.mkdtemp(prefix="vorlen-wayland-")
        session = private_session(os.environ, None, self.folder)
        self.bus = AccessibilityBus(session)
        runtime = session["XDG_RUNTIME_DIR"]
        self.log = os.path.join(self.folder, "compositor.log")
        # The compositor's settings stay in memory and its files in this folder.
        compositor_env = dict(self.bus.env, GSETTINGS_BACKEND="memory",
                              XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                              XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                              XDG_DATA_HOME=os.path.join(self.folder, "data"))
        with open(self.log, "wb") as log:
            self.compositor = subprocess.Popen(
                ["mutter", "--wayland", "--headless", "--no-x11",
                 "--virtual-monitor", f"{width}x{height}", "--wayland-display", DISPLAY_NAME],
                env=compositor_env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True)
        path = os.path.join(runtime, DISPLAY_NAME)
        try:
            wait_until(lambda: self._accepts(path), "the compositor to start", timeout=60)
        except AssertionError:
            self.close()
            raise
        self.env = dict(self.bus.env, WAYLAND_DISPLAY=DISPLAY_NAME, QT_QPA_PLATFORM="wayland")

    def _accepts(self, path):
        if self.compositor.poll() is not None:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                raise AssertionError("the compositor ended at its start:\n" + log.read())
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(path)
            except OSError:
                return False
        return True

    def screenshot(self):
        """No picture of the screen is taken here."""
        return None

    def close(self):
        stop_group(self.compositor)
        self.bus.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def toplevel_requests(debug_log):
    """What the program told the compositor of each of its top-level windows, in the order it
    made them, from its WAYLAND_DEBUG=client log: a list of {"set_title": [...],
    "set_app_id": [...]}, each list the strings sent, in order."""
    toplevels = []
    current = {}  # object id -> the record of the toplevel that has it now
    for line in debug_log.splitlines():
        request = REQUEST.search(line)
        if not request:
            continue
        interface, number, name, arguments = request.groups()
        made = NEW_TOPLEVEL.search(arguments)
        if made:
            current[made.group(1)] = record = {"set_title": [], "set_app_id": []}
            toplevels.append(record)
        elif interface == "xdg_toplevel" and name in ("set_title", "set_app_id") and \
                number in current:
            current[number][name].append(arguments.strip('"'))
    return toplevels
