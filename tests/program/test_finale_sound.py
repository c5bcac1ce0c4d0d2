# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program's finale, heard: played to the end on a private sound server whose null
sink is recorded, with the program's processor use measured while the tune plays, and the
game's stream as the desktop's volume mixer lists it.

Run under tests/support/with-pulse, which provides the server and the sink "nul": PulseAudio,
or PipeWire with its PulseAudio server.
"""

import json
import array
import io
import math
import os
import re
import select
import subprocess
import time
import unittest

import mido

from desktop import EXITER, PLAYER_BOX, STANDING_1, Game, stop_helper

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")
HERE = os.path.dirname(os.path.abspath(__file__))
CHUNKS = os.path.join(HERE, "..", "..", "tune", "tune_chunks.cpp")
# RMS levels of the recordings: the tune is heard above the first, silence is below the second.
HEARD = 0.005
SILENT = 0.001
SECOND = 44100 * 4  # bytes of sound in a second: 16-bit stereo at 44.1 kHz
# What a volume mixer shows of the game's stream: its title, its subtitle, its icon, and the
# role by which the server's policies treat it.
STREAM = {"application.name": "Vorlen", "media.name": "Vorlen",
          "application.icon_name": "se.vorlen.Vorlen", "media.role": "game"}


def rms_of(raw_path):
    out = subprocess.run(["sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2",
                          raw_path, "-n", "stat"], capture_output=True, text=True, check=True)
    return float(re.search(r"RMS\s+amplitude:\s+([0-9.]+)", out.stderr).group(1))


def carried_tune():
    """The tune file the program carries, decoded from its chunk table."""
    with open(CHUNKS, encoding="ascii") as table:
        return bytes.fromhex("".join(re.findall(r'"([0-9A-F]{20})"', table.read())))


TUNE = carried_tune()
# It sounds throughout, from its first note to its end.
TUNE_SECONDS = mido.MidiFile(file=io.BytesIO(TUNE)).length


def levels_of(raw_path):
    """The RMS of each whole second of a recording."""
    levels = []
    with open(raw_path, "rb") as raw:
        while len(block := raw.read(SECOND)) == SECOND:
            samples = array.array("h", block)
            levels.append(math.sqrt(sum(x * x for x in samples) / len(samples)) / 32768)
    return levels


def mixer_streams(pid):
    """The properties of each stream that process pid plays, as the sound server lists them to
    a volume mixer."""
    listed = subprocess.run(["pactl", "--format=json", "list", "sink-inputs"],
                            capture_output=True, text=True, check=True, timeout=30).stdout
    return [stream["properties"] for stream in json.loads(listed)
            if stream["properties"].get("application.process.id") == str(pid)]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def sound_made_ready(pid):
    """Whether the game's sound thread has made the sound ready: it is there, asleep, and has
    used no processor time between two looks."""
    def looks():
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)
                if fields[0].endswith("(vorlen-sound"):
                    rest = fields[1].split()
                    return rest[0], int(rest[11]) + int(rest[12])
            except OSError:
                continue
        return None
    first = looks()
    time.sleep(0.3)
    second = looks()
    return first is not None and first == second and first[0] == "S"


def wait_for_the_sound(game):
    """Waits until `game` has made its sound ready, as players setting up a contest give it the
    time to. The game makes it ready at a low priority, and when a contest ends before that,
    loads the SoundFont for the finale itself: beside busy loops, under the sanitizers, a quick
    contest's finale was once not heard in the ten seconds a row listens."""
    game.wait_until(lambda: sound_made_ready(game.process.pid), "the sound is made ready",
                    timeout=180)


class Listening:
    """What a test case hears from the private sound server's sink, for the game it runs
    (self.game)."""

    def wait_for_the_sound(self):
        wait_for_the_sound(self.game)

    def record(self, seconds, name):
        """The RMS of the next `seconds` of what the sink plays. The null sink runs behind the
        clock, and further behind on a loaded machine: so this counts the sound it receives,
        not the time it waits."""
        wanted = int(seconds * 44100) * 4
        path, got = self._record(name, lambda got: wanted, 4 * seconds + 10)
        self.assertEqual(got, wanted, f"the sound server gave {got / SECOND:.2f} s of sound "
                                      f"for a {seconds} s recording")
        return rms_of(path)

    def record_through(self, ended, name, after=1, timeout=120):
        """The RMS of each second of what the sink plays from now until ended() is true, and
        `after` seconds of its sound beyond that: one recording, without a gap. Returns those
        levels and the moment ended() was true."""
        end = []

        def wanted(got):
            if not end and ended():
                end.append((got + after * SECOND, time.monotonic()))
            return end[0][0] if end else None
        path, got = self._record(name, wanted, timeout)
        self.assertTrue(end, f"not over after {timeout} s")
        self.assertEqual(got, end[0][0], "the sound server gave less sound than asked for")
        return levels_of(path), end[0][1]

    def _record(self, name, wanted, timeout):
        """Writes what the sink plays to a file of the game's folder until it has wanted(bytes
        so far) bytes (None: not known yet), or timeout seconds have passed. Returns the file's
        path and the bytes written."""
        path = os.path.join(self.game.folder, name)
        got = 0
        recorder = subprocess.Popen(["parec", "-d", "nul.monitor", "--raw", "--format=s16le",
                                     "--rate=44100", "--channels=2"], stdout=subprocess.PIPE)
        deadline = time.monotonic() + timeout
        try:
            with open(path, "wb") as raw:
                while time.monotonic() < deadline:
                    goal = wanted(got)
                    if goal is not None and got >= goal:
                        break
                    ready, _, _ = select.select([recorder.stdout], [], [], 0.2)
                    if not ready:
                        continue
                    size = 65536 if goal is None else min(65536, goal - got)
                    chunk = os.read(recorder.stdout.fileno(), size)
                    if not chunk:
                        break
                    raw.write(chunk)
                    got += len(chunk)
        finally:
            # The recording is made: what the recorder has written since is read and dropped
            # until it has gone, so that a full pipe cannot hold it.
            stop_helper(recorder)
        return path, got

    def start_recording(self, name):
        """Starts recording what the sink plays, to a file of the game's folder, and goes on.
        Returns a function that ends the recording once the sink has played a second more, and
        gives the RMS of each whole second recorded. For a tune shorter than the time a loaded
        machine may take to see that the finale has begun: it is recorded from before."""
        path = os.path.join(self.game.folder, name)
        with open(path, "wb") as raw:
            # A short latency: the sound comes in as it is played, not in blocks of seconds.
            recorder = subprocess.Popen(["parec", "-d", "nul.monitor", "--raw", "--format=s16le",
                                         "--rate=44100", "--channels=2", "--latency-msec=100"],
                                        stdout=raw)
        self.addCleanup(stop_helper, recorder)

        def stop(timeout=30):
            goal = os.path.getsize(path) + SECOND
            deadline = time.monotonic() + timeout
            while os.path.getsize(path) < goal:
                self.assertIsNone(recorder.poll(), "the recorder ended by itself")
                self.assertLess(time.monotonic(), deadline,
                                f"the sound server gave less than a second of sound in {timeout} s")
                time.sleep(0.1)
            stop_helper(recorder)
            return levels_of(path)
        return stop

    def hear_the_tune(self, name, seconds=10):
        """The level of the first second of the sink's sound in which the tune is heard, within
        `seconds` of it: on a loaded machine the synthesizer takes a moment to start sounding
        after the finale is shown."""
        levels = []
        while len(levels) < seconds:
            levels.append(self.record(1, f"{name}-{len(levels)}.raw"))
            if levels[-1] > HEARD:
                return levels[-1]
        self.fail("the tune is not heard: RMS " + ", ".join(f"{a:.4f}" for a in levels))


class FinaleSoundTest(Listening, unittest.TestCase):
    def setUp(self):
        self.assertIn("PULSE_SERVER", os.environ, "run under tests/support/with-pulse")
        self.game = Game(BINARY, SHOTS)
        self.game.open_game_window()
        self.wait_for_the_sound()
        self.game.remember_empty_places()
        self.game.start_contest("Vinnare")

    def tearDown(self):
        self.game.close(self)

    def test_the_tune_plays_to_its_end_and_the_game_goes_on(self):
        self.game.play_until_the_end()
        started = time.monotonic()
        pid = self.game.process.pid
        cpu_before = cpu_seconds(pid)

        self.assertTrue(self.game.finale_shown(), "\"Tävlingen klar !\" is shown")
        self.assertEqual(self.game.pixel(STANDING_1, "finale.png"), (255, 255, 0),
                         "the final standings are shown")
        self.assertFalse(self.game.beginner_shown())

        # The tune's stream, as the desktop's volume mixer lists it.
        deadline = time.monotonic() + 20
        while not (streams := mixer_streams(pid)):
            self.assertLess(time.monotonic(), deadline, "the game's stream is listed")
            time.sleep(0.1)
        self.assertEqual(len(streams), 1)
        self.assertEqual({key: streams[0].get(key) for key in STREAM}, STREAM)

        levels, ended = self.record_through(self.game.beginner_shown, "finale.raw")
        elapsed = ended - started
        cpu = cpu_seconds(pid) - cpu_before
        self.game.settle()
        heard = [second for second, level in enumerate(levels) if level > HEARD]
        print("\nthe finale, second by second: RMS " + ", ".join(f"{a:.3f}" for a in levels),
              flush=True)
        print(f"finale lasted {elapsed:.1f} s (tune {TUNE_SECONDS:.1f} s); the game used "
              f"{cpu:.2f} s of processor time ({100 * cpu / elapsed:.1f}% of one core)",
              flush=True)
        self.assertTrue(heard, "the finale is heard")
        self.assertEqual(heard, list(range(heard[0], heard[-1] + 1)),
                         "the tune sounds without a break")
        # The recording starts once the stream is listed, a moment into the tune.
        self.assertGreater(len(heard), TUNE_SECONDS - 4, "the tune is heard to its end")
        lasted = ended - self.game.finale_not_before
        self.assertGreater(lasted, TUNE_SECONDS - 1.5, "the standings stayed while it played")
        self.assertFalse(self.game.finale_shown())
        self.assertEqual(self.game.region(PLAYER_BOX).tobytes(), self.game.empty_player)

        # The game has stopped its tune; what the server still holds of it may take a moment
        # to drain on a loaded machine (the null sink runs behind the clock), but a note left
        # sounding would go on.
        after = [self.record(1, "after-0.raw")]
        while after[-1] >= SILENT and len(after) < 6:
            after.append(self.record(1, f"after-{len(after)}.raw"))
        print("after the finale: RMS " + ", ".join(f"{a:.4f}" for a in after), flush=True)
        self.assertLess(after[-1], SILENT, "silence once the tune has ended")

        self.game.click(EXITER)
        self.assertEqual(self.game.wait_for_end(), 0)

    def test_quitting_during_the_tune_ends_at_once(self):
        self.game.play_until_the_end()
        time.sleep(3)
        self.assertTrue(self.game.finale_shown())
        asked = time.monotonic()
        self.game.click(EXITER)
        self.assertEqual(self.game.wait_for_end(), 0)
        print(f"\nended {time.monotonic() - asked:.2f} s after the click", flush=True)
        self.assertLess(self.record(2, "quit.raw"), SILENT, "the sound stops with the program")


if __name__ == "__main__":
    unittest.main(verbosity=2)
