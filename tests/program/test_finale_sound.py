# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program's finale, heard: played to the end on a private sound server whose null
sink is recorded, with the program's processor use measured while the tune plays.

Run under tests/support/with-pulse, which provides the server and the sink "nul".
"""

import os
import re
import select
import subprocess
import time
import unittest

from desktop import EXITER, PLAYER_BOX, STANDING_1, Game

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")
# RMS levels of the recordings: the tune is heard above the first, silence is below the second.
HEARD = 0.005
SILENT = 0.001


def rms_of(raw_path):
    out = subprocess.run(["sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "2",
                          raw_path, "-n", "stat"], capture_output=True, text=True, check=True)
    return float(re.search(r"RMS\s+amplitude:\s+([0-9.]+)", out.stderr).group(1))


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Listening:
    """What a test case hears from the private sound server's sink, for the game it runs
    (self.game)."""

    def record(self, seconds, name):
        """The RMS of the next `seconds` of what the sink plays. The null sink runs behind the
        clock, and further behind on a loaded machine: so this counts the sound it receives,
        not the time it waits."""
        path = os.path.join(self.game.folder, name)
        wanted = int(seconds * 44100) * 4
        got = 0
        recorder = subprocess.Popen(["parec", "-d", "nul.monitor", "--raw", "--format=s16le",
                                     "--rate=44100", "--channels=2"], stdout=subprocess.PIPE)
        deadline = time.monotonic() + 4 * seconds + 10
        try:
            with open(path, "wb") as raw:
                while got < wanted and time.monotonic() < deadline:
                    ready, _, _ = select.select([recorder.stdout], [], [], 1)
                    if not ready:
                        continue
                    chunk = os.read(recorder.stdout.fileno(), min(65536, wanted - got))
                    if not chunk:
                        break
                    raw.write(chunk)
                    got += len(chunk)
        finally:
            recorder.terminate()
            recorder.wait(timeout=10)
            recorder.stdout.close()
        self.assertEqual(got, wanted, f"the sound server gave {got / 176400:.2f} s of sound "
                                      f"for a {seconds} s recording")
        return rms_of(path)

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
        self.game.remember_empty_places()
        self.game.start_contest("Vinnare")

    def tearDown(self):
        self.game.close(self)

    def test_the_tune_plays_to_its_end_and_the_game_goes_on(self):
        self.game.play_until_the_end()
        started = time.monotonic()
        cpu_before = cpu_seconds(self.game.process.pid)

        self.assertTrue(self.game.finale_shown(), "\"Tävlingen klar !\" is shown")
        self.assertEqual(self.game.pixel(STANDING_1, "finale.png"), (255, 255, 0),
                         "the final standings are shown")
        self.assertFalse(self.game.beginner_shown())

        level = self.record(8, "finale.raw")
        print(f"\nfinale level: RMS {level:.4f} over 8 s", flush=True)
        self.assertGreater(level, HEARD, "the finale is heard")

        self.game.wait_for_beginner()
        elapsed = time.monotonic() - started
        cpu = cpu_seconds(self.game.process.pid) - cpu_before
        print(f"finale lasted {elapsed:.1f} s; the game used {cpu:.2f} s of processor time "
              f"({100 * cpu / elapsed:.1f}% of one core)", flush=True)
        self.assertGreater(elapsed, 15, "the standings stayed while the tune played")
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
        self.assertEqual(self.game.process.wait(timeout=10), 0)

    def test_quitting_during_the_tune_ends_at_once(self):
        self.game.play_until_the_end()
        time.sleep(3)
        self.assertTrue(self.game.finale_shown())
        asked = time.monotonic()
        self.game.click(EXITER)
        self.assertEqual(self.game.process.wait(timeout=10), 0)
        print(f"\nended {time.monotonic() - asked:.2f} s after the click", flush=True)
        self.assertLess(self.record(2, "quit.raw"), SILENT, "the sound stops with the program")


if __name__ == "__main__":
    unittest.main(verbosity=2)
