# SPDX-License-Identifier: GPL-3.0-or-later
"""The finale with each General MIDI SoundFont Debian's packages install, one at a time and all
together: the tune's first note comes promptly once "Tävlingen klar !" is on the screen, and it
is heard whole, with no gap where FluidSynth's own render of the same file with the same
SoundFont has sound.

Each row runs the real program in a mount namespace of its own that shows it the SoundFont
files of that row only, laid out as the packages lay them (the chosen default a link to the
font). The null sink of a private sound server (tests/support/with-pulse) is recorded from the
start of the contest, each block dated as it arrives; the first note is then dated by the
recording, and the moment the finale was drawn by the last look at the screen that did not
find it yet. The contest waits until the game has made its sound ready, as players setting up a
contest give it the time to. The bound on the first note is generous, for a loaded machine:
`make bench` gives the figure.
"""

import array
import os
import subprocess
import tempfile
import threading
import time
import unittest
import wave

import test_fault_matrix as faults
from desktop import FINALE_BOX, PLAYER, Game
from test_finale_sound import wait_for_the_sound

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")
RATE = 44100
SF2 = "/usr/share/sounds/sf2/"
SF3 = "/usr/share/sounds/sf3/"
# A sample this far from zero is sound, in the recording and in FluidSynth's render alike.
SOUND = 200
# The longest the first note may come after the finale is drawn, beyond the tune's own rest.
# Generous: on an idle machine it is a few hundredths of a second.
FIRST_NOTE_LIMIT = 1.0
# A stretch of digital silence in the recording where the render has sound is a gap; one that
# lasts longer than this is a dropout.
WINDOW = RATE // 100
RENDER_LOUD = 0.01
RECORDING_SILENT = 0.0005
LONGEST_GAP = 0.05


def only_fonts(files, links):
    """A prefix that shows the game only the given SoundFont files (paths as Debian's packages
    install them) and links (path: target) under /usr/share/sounds."""
    def script(game):
        keep = os.path.join(game.folder, "sounds")
        lines = [f'mkdir -p "{keep}"', f'mount --bind /usr/share/sounds "{keep}"',
                 "mount -t tmpfs -o size=64k none /usr/share/sounds",
                 f"mkdir -p {SF2} {SF3}"]
        for path in files:
            lines += [f'touch "{path}"',
                      f'mount --bind "{keep}/{os.path.relpath(path, "/usr/share/sounds")}" '
                      f'"{path}"']
        for path, target in links.items():
            lines.append(f'ln -s "{target}" "{path}"')
        return "\n".join(lines)
    return faults.in_own_mounts(script)


def rms(samples):
    return (sum(x * x for x in samples) / max(1, len(samples))) ** 0.5 / 32768


def first_sound(samples, channels=2):
    """The frame of the first sample that is sound; None when there is none."""
    for i, x in enumerate(samples):
        if abs(x) > SOUND:
            return i // channels
    return None


def windows(samples, start_frame):
    """The RMS of each 10 ms window of stereo samples from start_frame on."""
    levels = []
    for at in range(2 * start_frame, len(samples) - 2 * WINDOW + 1, 2 * WINDOW):
        levels.append(rms(samples[at:at + 2 * WINDOW]))
    return levels


class Recording:
    """The null sink recorded from now on, each block of sound dated by the clock as it
    arrives. The blocks stay in memory: a reader that wrote each one to a file would wait on
    the disk whenever the machine writes much (a build beside it), and would date every block
    that came meanwhile when the disk let it go."""

    def __init__(self):
        self.chunks = []
        self.blocks = []  # (bytes so far, moment that many had arrived)
        self.recorder = subprocess.Popen(
            ["parec", "-d", "nul.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=2", "--latency-msec=10"], stdout=subprocess.PIPE)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        got = 0
        while chunk := os.read(self.recorder.stdout.fileno(), 8192):
            now = time.monotonic()
            self.chunks.append(chunk)
            got += len(chunk)
            self.blocks.append((got, now))

    def stop(self):
        self.recorder.terminate()
        self.recorder.wait(timeout=10)
        self.thread.join(timeout=10)
        self.recorder.stdout.close()
        data = b"".join(self.chunks)
        return array.array("h", data[:len(data) // 4 * 4])

    def longest_wait(self, since):
        """The longest time from `since` on that no sound came to the recorder, and when it
        began, in seconds from `since`: a sound server or a recorder held up shows here."""
        moments = [since] + [moment for _, moment in self.blocks if moment > since]
        waits = [(b - a, a - since) for a, b in zip(moments, moments[1:])]
        return max(waits, default=(0.0, 0.0))

    def moment_of(self, frame):
        """When the frame reached the recorder: the moment its block arrived, less the frames
        that came after it in that block."""
        at = 4 * (frame + 1)
        for got, moment in self.blocks:
            if got >= at:
                return moment - (got - at) / 4 / RATE
        return None


def machine_held_up():
    """What held the whole machine up so far, in seconds: the processor time the host took
    from this machine, and the time every task that could run waited on the disk, or on
    memory (the kernel's pressure figures, where it keeps them). A failure then tells a
    machine that stood still from a game that fell behind."""
    with open("/proc/stat") as stat:
        held = {"taken by the host": int(stat.readline().split()[8]) / os.sysconf("SC_CLK_TCK")}
    for kind, what in (("io", "waiting on the disk"), ("memory", "waiting on memory")):
        try:
            with open(f"/proc/pressure/{kind}") as pressure:
                full = next(line for line in pressure if line.startswith("full"))
        except (OSError, StopIteration):
            continue
        held[what] = int(full.rsplit("total=", 1)[1]) / 1e6
    return held


def render(font, tune, folder):
    """FluidSynth's own program renders the tune with the font: the samples, stereo."""
    wav = os.path.join(folder, "render.wav")
    subprocess.run(["fluidsynth", "-ni", "-q", "-o", "synth.dynamic-sample-loading=1",
                    "-r", str(RATE), "-F", wav, font, tune],
                   check=True, capture_output=True, timeout=300)
    with wave.open(wav, "rb") as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2
        return array.array("h", w.readframes(w.getnframes()))


def silences(levels, quiet):
    """The runs of windows below `quiet`, as (start, length) in seconds."""
    runs = []
    start = None
    for i, level in enumerate(levels + [1.0]):
        if level < quiet and start is None:
            start = i
        elif level >= quiet and start is not None:
            runs.append((start / 100, (i - start) / 100))
            start = None
    return runs


def gaps(recorded, rendered):
    """The silences of the recording, from its first note to the end of the tune, that
    FluidSynth's render of the same file has no silence of the same length for, near the same
    moment of the tune (half a second either side: a stream that ran late once stays late), as
    (start, length) in seconds from the first note."""
    heard = windows(recorded, first_sound(recorded))
    wanted = windows(rendered, first_sound(rendered))
    last = max(i for i, level in enumerate(wanted) if level > RENDER_LOUD)
    rests = silences(wanted, RENDER_LOUD)
    found = []
    for start, length in silences(heard[:last + 1], RECORDING_SILENT):
        if not any(abs(rest - start) <= 0.5 and rest_length >= length - 0.02
                   for rest, rest_length in rests):
            found.append((start, length))
    return found


def memory_mib(pid, key):
    """A memory figure of the process (VmRSS, VmHWM), in MiB."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def open_soundfonts(pid):
    """The SoundFont files the process holds open (by their real paths)."""
    found = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.endswith((".sf2", ".sf3")):
            found.add(target)
    return found


class SoundFontRow(unittest.TestCase):
    """One desktop's SoundFonts: the files the packages install, the links they make, and the
    font the game is to play."""

    files = ()
    links = {}
    plays = None

    def setUp(self):
        self.assertIn("PULSE_SERVER", os.environ, "run under tests/support/with-pulse")
        for path in self.files + (self.plays,):
            if not os.path.isfile(path):
                self.skipTest(f"{path} is not installed")
        if self.files and not faults.mount_namespace_works():
            self.skipTest("no mount namespace here to choose the SoundFonts in")
        prefix = only_fonts(self.files, self.links) if self.files else None
        self.game = Game(BINARY, SHOTS, prefix=prefix)
        self.work = tempfile.mkdtemp(prefix="vorlen-soundfonts-")

    def tearDown(self):
        self.game.close(self)
        subprocess.run(["rm", "-rf", self.work], check=False)

    def test_the_first_note_comes_at_once_and_the_tune_is_heard_whole(self):
        game = self.game
        game.open_game_window()
        shown = memory_mib(game.process.pid, "VmRSS")
        # The players set up a contest while the game makes its sound ready; here the contest
        # waits for it, so that a loaded machine cannot end it first.
        wait_for_the_sound(game)
        game.remember_empty_places()
        game.start_contest("Vinnare")
        machine_before = machine_held_up()
        recording = Recording()
        # Throws until the finale is seen, looking at the screen after each: the finale was
        # drawn after the start of the last look that did not find it.
        not_yet = time.monotonic()
        for _ in range(2000):
            self.assertIsNone(game.process.poll(), "the game ended by itself")
            game.click(PLAYER)
            looked = time.monotonic()
            if any(sum(p) < 150 for p in game.region(FINALE_BOX).getdata()):
                break
            not_yet = looked
        else:
            self.fail("a one-player contest ends long before this")
        held = open_soundfonts(game.process.pid)
        game.wait_for_beginner()
        time.sleep(1)
        recorded = recording.stop()
        stood = {what: seconds - machine_before[what]
                 for what, seconds in machine_held_up().items()}
        print(f"\nthe game's memory: {shown:.0f} MiB with the window shown, "
              f"{memory_mib(game.process.pid, 'VmHWM'):.0f} MiB at the peak, "
              f"{memory_mib(game.process.pid, 'VmRSS'):.0f} MiB after the finale", flush=True)

        # FluidSynth keeps an sf3 file open while it plays, an sf2 file only while it reads it.
        self.assertLessEqual(held, {self.plays}, "no other SoundFont is held while it plays")
        rendered = render(self.plays, game.tune_file(), self.work)
        rest = first_sound(rendered) / RATE
        note = first_sound(recorded)
        self.assertIsNotNone(note, "the tune is heard")
        late = recording.moment_of(note) - not_yet - rest
        found = gaps(recorded, rendered)
        waited, at = recording.longest_wait(not_yet)
        print(f"{os.path.basename(self.plays)}: the first note {1000 * late:.0f} ms after the "
              f"finale was drawn at the latest, beyond the tune's rest of {rest:.2f} s; "
              f"gaps where FluidSynth's render has sound: {found or 'none'}; the recorder's "
              f"longest wait for sound: {1000 * waited:.0f} ms, {at:.1f} s after the finale; "
              "the machine meanwhile: "
              + ", ".join(f"{seconds:.2f} s {what}" for what, seconds in stood.items()),
              flush=True)
        self.assertLess(late, FIRST_NOTE_LIMIT)
        self.assertEqual([g for g in found if g[1] > LONGEST_GAP], [], "heard whole")


class AllInstalled(SoundFontRow):
    """The desktop as it is here: the sf2 and sf3 fonts of every package; the chosen sf2 default
    comes first."""

    plays = SF2 + "FluidR3_GM.sf2"

    def setUp(self):
        for path in (SF3 + "MuseScore_General_Full.sf3", SF2 + "TimGM6mb.sf2"):
            if not os.path.isfile(path):
                self.skipTest(f"{path} is not installed")
        super().setUp()


class MuseScoreAlone(SoundFontRow):
    files = (SF3 + "MuseScore_General_Full.sf3",)
    links = {SF3 + "MuseScore_General.sf3": SF3 + "MuseScore_General_Full.sf3",
             SF3 + "default-GM.sf3": SF3 + "MuseScore_General_Full.sf3"}
    plays = SF3 + "MuseScore_General_Full.sf3"


class FluidR3Alone(SoundFontRow):
    files = (SF2 + "FluidR3_GM.sf2",)
    links = {SF2 + "default-GM.sf2": SF2 + "FluidR3_GM.sf2",
             SF3 + "default-GM.sf3": SF2 + "FluidR3_GM.sf2"}
    plays = SF2 + "FluidR3_GM.sf2"


class TimGM6mbAlone(SoundFontRow):
    files = (SF2 + "TimGM6mb.sf2",)
    links = {SF2 + "default-GM.sf2": SF2 + "TimGM6mb.sf2",
             SF3 + "default-GM.sf3": SF2 + "TimGM6mb.sf2"}
    plays = SF2 + "TimGM6mb.sf2"


del SoundFontRow  # a base, not a row

if __name__ == "__main__":
    unittest.main(verbosity=2)
