#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up: the real game against a minimal Qt Widgets program, side by side in one run.

    startup_bench.py GAME MINIMAL

Both programs are started in turn on one private Xvfb (a black screen, no window manager), in
the same private session the program tests give the game, alternately (the first of each pair
changes from pair to pair), after one unmeasured start of each. For every start the bench waits
for the program's first window to be mapped (MapNotify, seen through the root window), then
looks at its middle row until the program's first picture is in it: that moment is the time to
the first window. The window is created without a background, so until the program has drawn
into it the row is the screen's black. Then it reads the program's memory (VmRSS, and Pss from
/proc/PID/smaps_rollup; Pss shares the libraries out among whatever else runs them, so it moves
with the machine's other programs), again one second later, and the shared libraries it has
mapped (/proc/PID/maps); and, once the program is ended, all the processor time it used, every
thread's. Neither program is changed for the bench, nor told that it is measured.

Printed: each pair's time to the first picture as soon as it is measured; then the medians of
each figure, the ratios game/minimal, and the shared libraries the game maps at its title window
beyond the minimal program's. Figures only: nothing is asserted.
VORLEN_BENCH_PAIRS (9) sets how many pairs are started.
"""

import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, Xatom
from Xlib import display as xdisplay
from Xlib import error as xerror

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "program"))
from desktop import private_session, start_xvfb  # noqa: E402

TIMEOUT = 30.0


def memory_of(pid):
    """Resident and proportional memory in KiB."""
    figures = {}
    with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
        for line in rollup:
            name, _, rest = line.partition(":")
            if name in ("Rss", "Pss"):
                figures[name] = int(rest.split()[0])
    return figures["Rss"], figures["Pss"]


def libraries_of(pid):
    found = set()
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        for line in maps:
            parts = line.split(None, 5)
            if len(parts) == 6 and ".so" in os.path.basename(parts[5]):
                found.add(os.path.basename(parts[5].strip()))
    return found


class Bench:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vorlen-startup-")
        self.xvfb, self.display = start_xvfb(extra=("-br",))
        self.env = private_session(os.environ, self.display, self.folder)
        self.env.update(QT_QPA_PLATFORM="xcb",
                        XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                        XDG_DATA_HOME=os.path.join(self.folder, "data"))
        self.x = xdisplay.Display(self.display)
        self.root = self.x.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.pid_atom = self.x.intern_atom("_NET_WM_PID")
        self.x.sync()

    def close(self):
        self.x.close()
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)
        shutil.rmtree(self.folder, ignore_errors=True)

    def owner(self, window):
        try:
            prop = window.get_full_property(self.pid_atom, Xatom.CARDINAL)
        except xerror.XError:
            return None
        return prop.value[0] if prop and len(prop.value) else None

    def wait_for_map(self, process, started):
        while True:
            while self.x.pending_events():
                event = self.x.next_event()
                if event.type == X.MapNotify and not event.override and \
                        self.owner(event.window) == process.pid:
                    return time.monotonic(), event.window
            if time.monotonic() - started > TIMEOUT or process.poll() is not None:
                raise RuntimeError("the program showed no window")
            select.select([self.x.fileno()], [], [], 0.5)

    def wait_for_picture(self, process, window, started):
        size = window.get_geometry()
        row = size.height // 2
        while True:
            try:
                image = window.get_image(0, row, size.width, 1, X.ZPixmap, 0xffffffff)
                if image.data.strip(b"\0"):
                    return time.monotonic()
            except xerror.XError:
                pass
            if time.monotonic() - started > TIMEOUT or process.poll() is not None:
                raise RuntimeError("the program drew nothing into its window")
            time.sleep(0.0005)

    def run(self, binary):
        # Events of an earlier run are dropped.
        self.x.sync()
        while self.x.pending_events():
            self.x.next_event()
        started = time.monotonic()
        process = subprocess.Popen([binary], env=self.env, cwd=self.folder,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            mapped, window = self.wait_for_map(process, started)
            drawn = self.wait_for_picture(process, window, started)
            rss, pss = memory_of(process.pid)
            libraries = libraries_of(process.pid)
            time.sleep(1.0)
            rss_later, pss_later = memory_of(process.pid)
        finally:
            process.terminate()
            # All the processor time of the run, every thread's, to the microsecond: the start
            # and the idle second after it (a terminated program does nothing more).
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
        return {"mapped": (mapped - started) * 1000, "drawn": (drawn - started) * 1000,
                "cpu": (usage.ru_utime + usage.ru_stime) * 1000, "rss": rss / 1024,
                "pss": pss / 1024, "rss_later": rss_later / 1024, "pss_later": pss_later / 1024,
                "libraries": libraries}


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: startup_bench.py GAME MINIMAL")
    game, minimal = (os.path.abspath(p) for p in sys.argv[1:])
    pairs = max(1, int(os.environ.get("VORLEN_BENCH_PAIRS", "9")))
    # Each line reaches a file or a pipe as soon as it is printed, as it does a terminal.
    sys.stdout.reconfigure(line_buffering=True)
    print(f"\nStart-up to the first window: starting the game and a minimal Qt window"
          f" alternately, {pairs} pairs after one unmeasured start of each"
          f" (about {max(5, 5 * round((pairs + 1) * 2.2 / 5))} s)...")
    bench = Bench()
    try:
        bench.run(game)
        bench.run(minimal)
        runs = {game: [], minimal: []}
        for pair in range(pairs):
            order = (game, minimal) if pair % 2 == 0 else (minimal, game)
            for binary in order:
                runs[binary].append(bench.run(binary))
            print(f"  pair {pair + 1}: first picture in the window,"
                  f" game {runs[game][-1]['drawn']:.1f} ms,"
                  f" minimal {runs[minimal][-1]['drawn']:.1f} ms")
    finally:
        bench.close()

    def median(binary, key):
        return statistics.median(run[key] for run in runs[binary])

    print(f"medians of the {pairs} pairs, started alternately on one Xvfb")
    print(f"{'':44} {'game':>10} {'minimal':>10} {'ratio':>7}")
    rows = (("window mapped", "mapped", "ms"),
            ("first picture in the window", "drawn", "ms"),
            ("resident memory (VmRSS) then", "rss", "MiB"),
            ("proportional memory (Pss) then", "pss", "MiB"),
            ("resident memory (VmRSS) 1 s later", "rss_later", "MiB"),
            ("proportional memory (Pss) 1 s later", "pss_later", "MiB"),
            ("processor time, all threads, to 1 s later", "cpu", "ms"))
    for label, key, unit in rows:
        g, m = median(game, key), median(minimal, key)
        print(f"{label:44} {g:7.1f}{unit:>3} {m:7.1f}{unit:>3} {g / m:7.2f}")
    game_libraries = runs[game][-1]["libraries"]
    minimal_libraries = runs[minimal][-1]["libraries"]
    print(f"shared libraries mapped at the first window: game {len(game_libraries)},"
          f" minimal {len(minimal_libraries)}")
    beyond = sorted(game_libraries - minimal_libraries)
    print(f"  the game's beyond the minimal's ({len(beyond)}): {' '.join(beyond) or '-'}")
    fewer = sorted(minimal_libraries - game_libraries)
    if fewer:
        print(f"  the minimal's the game does not map ({len(fewer)}): {' '.join(fewer)}")


if __name__ == "__main__":
    main()
