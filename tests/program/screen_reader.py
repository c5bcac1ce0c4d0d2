# SPDX-License-Identifier: GPL-3.0-or-later
"""The desktop's screen reader, Orca, on a test's private display: what it says is read from its
own debug log (the lines "SPEECH OUTPUT: '...'").

A screen reader needs what a player's desktop has: the accessibility bus, a window manager to
tell it the active window (GNOME's, on X11), and speech-dispatcher with a sound server to speak
through (the private one of tests/support/with-pulse). Each runs with the test's own runtime
folder, home and settings, so that no setting of the user's matters and nothing of theirs is
touched.

Orca starts only once per user: it refuses to start beside another Orca of the same user. A test
waits until no other test's Orca runs (told by the folder it keeps its settings in, which is a
test's own), and takes a lock for as long as its own runs, so that two runs of the suite take
turns, also where one runs in a Debian of its own on the same machine (make test-debian13),
whose processes it sees. Any other Orca may be the user's own: the test is then skipped.
"""

import fcntl
import os
import pty
import re
import signal
import subprocess
import tempfile
import threading
import tty

from accessibility import stop_group, wait_until
from desktop import process_state, start_window_manager

LOCK = os.path.join(tempfile.gettempdir(), f"vorlen-screen-reader-{os.getuid()}.lock")

# An utterance in Orca's debug log: "12:00:00.000000 - SPEECH OUTPUT: 'Åsa kastar push button.'"
# followed by the voice it was said in, as "{'established': False, ...}" or "voice=system" by
# the version. Text over several lines goes on in indented lines.
SAID = re.compile(r"SPEECH OUTPUT: '(.*?)'\s*(?:\{.*\}|[^'{}]*)$", re.DOTALL)


# What Orca's log tells of its work: the events it takes up, where it puts the focus, and what it
# says; the rest is detail.
WORK = re.compile(r" - (EVENT MANAGER: (Dequeued|Queueing)|ORCA: Setting locusOfFocus|"
                  r"SPEECH OUTPUT)")

# What the accessibility library tells Orca of a program that has not answered it in time.
HUNG = "The process appears to be hung"

# Orca's log as it asks the accessibility bus for a kind of event.
LISTENER = re.compile(r"registering listener for: (\S+)")
# What a screen reader listens to, at the least, for what these tests play.
LISTENED = ("object:state-changed:focused", "object:state-changed:showing",
            "object:property-change:accessible-description", "window:activate")


class OrcaIsRunning(Exception):
    """Another Orca of this user runs, outside any test: it may be the user's own."""


# The start of the folders tests keep a screen reader's files in.
FOLDER_PREFIX = "vorlen-orca-"


def running_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True, check=False).stdout.split()
    return [int(pid) for pid in found]


def started_by_a_test(pid):
    """Whether Orca process pid runs in a test's folder, as tests start it. Its command line
    may not tell: Orca renames itself, which may rewrite it."""
    try:
        return FOLDER_PREFIX in os.readlink(f"/proc/{pid}/cwd")
    except OSError:  # gone meanwhile
        return True


class ScreenReader:
    """Orca with a window manager and speech-dispatcher, on `desktop`'s display and a private
    session bus with the accessibility bus in it (`bus`, an AccessibilityBus)."""

    def __init__(self, desktop, bus):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix=FOLDER_PREFIX, dir=desktop.folder)
        self.log = os.path.join(self.folder, "orca-debug.out")
        self.processes = []
        self._read = 0
        self._said = []
        self._entry = None
        self.listened = set()  # the kinds of event Orca has asked for
        self._master = self._terminal = None
        self._copier = None
        self.lock = open(LOCK, "w", encoding="ascii")  # pylint: disable=consider-using-with
        # Another run's screen reader is waited for; one started outside the tests is not.
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        wait_until(lambda: not any(started_by_a_test(p) for p in running_orcas()),
                   "another test's screen reader to end", timeout=500, interval=0.5)
        others = running_orcas()
        if others:
            self.close()
            raise OrcaIsRunning(f"Orca runs already as this user (process {others[0]})")
        home = os.path.join(self.folder, "home")
        os.mkdir(home)
        runtime = desktop.env["XDG_RUNTIME_DIR"]
        self.env = dict(bus.env, HOME=home, GSETTINGS_BACKEND="memory",
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        try:
            self._start_window_manager()
            # Where speech-dispatcher's clients look for it first; started here, never spawned
            # by Orca, so that it ends with the test.
            socket = os.path.join(runtime, "speech-dispatcher", "speechd.sock")
            os.makedirs(os.path.dirname(socket), mode=0o700, exist_ok=True)
            self._start("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0",
                                              "--communication-method", "unix_socket",
                                              "--socket-path", socket])
            wait_until(lambda: self._alive() and os.path.exists(socket),
                       "speech-dispatcher to listen", timeout=60)
            self._start("orca", ["orca", "--disable", "braille",
                                 "--user-prefs", os.path.join(self.folder, "orca"),
                                 "--debug-file", self._debug_terminal()])
            # Orca has greeted and listens to what these tests play (it may greet before it
            # listens): a program started earlier would have told nobody where its focus went.
            wait_until(lambda: self._alive() and self.utterances() and
                       self.listened.issuperset(LISTENED), "Orca to listen", timeout=120)
        except BaseException:
            self.close()
            raise

    def _debug_terminal(self):
        """A terminal for Orca's debug output, copied into self.log as it comes. Orca writes a
        debug file through a buffer that it never empties before it is full, so that what it
        last said could stay unwritten for as long as it says nothing more; what it writes to a
        terminal goes out line by line."""
        self._master, self._terminal = pty.openpty()
        tty.setraw(self._terminal)  # every byte as written, line ends too

        def copy(master, log):
            with open(log, "wb") as out:
                while True:
                    try:
                        more = os.read(master, 65536)
                    except OSError:  # closed
                        return
                    if not more:
                        return
                    out.write(more)
                    out.flush()
        open(self.log, "wb").close()
        self._copier = threading.Thread(target=copy, args=(self._master, self.log), daemon=True)
        self._copier.start()
        return os.ttyname(self._terminal)

    def _start(self, name, command):
        with open(os.path.join(self.folder, name + ".log"), "wb") as log:
            self.processes.append((name, subprocess.Popen(
                command, env=self.env, cwd=self.folder, stdin=subprocess.DEVNULL, stdout=log,
                stderr=log, start_new_session=True)))

    def _alive(self):
        for name, process in self.processes:
            if process.poll() is not None:
                with open(os.path.join(self.folder, name + ".log"), encoding="utf-8",
                          errors="replace") as log:
                    raise AssertionError(f"{name} ended with status {process.returncode}:\n" +
                                         log.read()[-3000:])
        return True

    def _start_window_manager(self):
        name, process, _ = start_window_manager(self.desktop, self.env, self.folder)
        self.processes.append((name, process))

    def utterances(self):
        """Everything Orca has said so far, one utterance a string, in order. The log is read
        on from where the last look stopped: with every event in it, it grows by megabytes."""
        try:
            with open(self.log, "rb") as log:
                log.seek(self._read)
                more = log.read()
        except FileNotFoundError:  # not yet made
            return []
        # Only whole lines are taken; the rest waits for the next look.
        whole = more.rfind(b"\n") + 1
        self._read += whole
        for line in more[:whole].decode("utf-8", errors="replace").splitlines():
            listener = LISTENER.search(line)
            if listener:
                self.listened.add(listener.group(1))
            if "SPEECH OUTPUT: '" in line:
                self._close_entry()
                self._entry = line
            elif self._entry is not None and line.startswith(" ") and line.strip():
                self._entry += "\n" + line.strip()
            else:
                self._close_entry()
        # The last utterance may go on in lines not yet written.
        return self._said + ([self._text(self._entry)] if self._entry is not None else [])

    @staticmethod
    def _text(entry):
        found = SAID.search(entry)
        return found.group(1).strip() if found else entry

    def _close_entry(self):
        if self._entry is not None:
            self._said.append(self._text(self._entry))
            self._entry = None

    def log_size(self):
        """Where Orca's log ends now, for report_from."""
        try:
            return os.path.getsize(self.log)
        except FileNotFoundError:
            return 0

    def report_from(self, start, lines=60):
        """What Orca did from `start` in its log on (a log_size), for a failed wait: whether it
        still runs, the last events it queued and took up and what it said, and where the whole
        of that part of its log is kept."""
        with open(self.log, "rb") as log:
            log.seek(start)
            part = log.read()
        kept = tempfile.mkdtemp(prefix="vorlen-failed-orca-")
        with open(os.path.join(kept, "orca-debug.out"), "wb") as out:
            out.write(part)
        text = part.decode("utf-8", errors="replace").splitlines()
        work = [line for line in text if WORK.search(line)]
        states = ", ".join(f"{name} {process_state(process.pid)}" for name, process in
                           self.processes if process.poll() is None)
        # Where a question of Orca's to the game finds no answer in time, the accessibility
        # library holds the game as hung for a while, and Orca cannot tell what it meets.
        hung = [line for line in text if HUNG in line]
        unanswered = (f"; {len(hung)} of its questions to a program found it hung, the first "
                      f"at {hung[0].split(' - ')[0]}" if hung else "")
        return (f"Orca's log from then on in {kept}; running: {states}{unanswered}; its last "
                f"{min(lines, len(work))} of {len(work)} steps:\n" +
                "\n".join(line[:200] for line in work[-lines:]))

    def wait_to_hear(self, pattern, after, what, timeout=60):
        """The utterances from index `after` on, once one of them matches `pattern` (a compiled
        regular expression, searched)."""
        def heard():
            self._alive()
            said = self.utterances()[after:]
            return said if any(pattern.search(s) for s in said) else None
        return wait_until(heard, what, timeout)

    def close(self):
        for name, process in reversed(self.processes):
            if name == "orca" and process.poll() is None:
                # Asked to end, it takes ten seconds to, and has nothing left to write.
                os.killpg(process.pid, signal.SIGKILL)
                process.wait(timeout=60)
            stop_group(process)
        self.processes = []
        for fd in (self._terminal, self._master):
            if fd is not None:
                os.close(fd)
        self._terminal = self._master = None
        if self._copier:
            self._copier.join(timeout=10)
            self._copier = None
        if self.lock:
            self.lock.close()
            self.lock = None
