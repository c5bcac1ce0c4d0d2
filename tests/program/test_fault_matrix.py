# SPDX-License-Identifier: GPL-3.0-or-later
"""The finale when things go wrong, each row a run of the real program.

Whatever happens to the sound, the finale shows the final standings and "Tävlingen klar !",
ends, and leaves a game that answers; quitting is instant; an existing tune file is never
touched; and nothing is printed on the console. Each class is one case of the test suite so
that the rows run side by side. Rows with sound run under tests/support/with-pulse.
"""

import hashlib
import io
import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import mido

import test_finale_sound as sound
from desktop import STANDING_1, EXITER, Game

BINARY = os.environ.get("VORLEN_BINARY", "")
SHOTS = os.environ.get("VORLEN_SHOTS", "")
TUNE = sound.TUNE
TUNE_SECONDS = sound.TUNE_SECONDS
# The longest the finale may wait for a tune that stopped sounding: a quarter more than the
# tune, plus 3 s (the game's own limit), and room for this test's looks at the screen.
FINALE_LIMIT = TUNE_SECONDS * 1.25 + 3 + 8
SILENT = sound.SILENT


def short_tune(seconds):
    """A valid Standard MIDI File that is not the game's: one organ chord, held and loud
    throughout, for a few seconds."""
    midi = mido.MidiFile(type=0, ticks_per_beat=480)
    track = mido.MidiTrack()
    midi.tracks.append(track)
    track.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    track.append(mido.Message("program_change", program=19, time=0))
    for note in (60, 64, 67):
        track.append(mido.Message("note_on", note=note, velocity=120, time=0))
    ticks = int(seconds * 2 * 480)
    track.append(mido.Message("note_off", note=60, velocity=0, time=ticks))
    for note in (64, 67):
        track.append(mido.Message("note_off", note=note, velocity=0, time=0))
    track.append(mido.MetaMessage("end_of_track", time=0))
    out = io.BytesIO()
    midi.save(file=out)
    return out.getvalue()


def digest(path):
    """Size and a hash of the start of a file (a huge one is sparse; its size says enough)."""
    with open(path, "rb") as f:
        return os.path.getsize(path), hashlib.sha256(f.read(1 << 20)).hexdigest()


def processes_of(binary):
    """Processes still running the game's binary."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{pid}/exe") == binary:
                found.append(int(pid))
        except OSError:
            pass
    return found


def mount_namespace_works():
    command = ["unshare", "--mount", "--propagation", "private", "true"]
    if os.geteuid() != 0:
        command[1:1] = ["--map-root-user"]
    return subprocess.run(command, capture_output=True).returncode == 0


def in_own_mounts(script):
    """A prefix that runs the game in a mount namespace of its own, changed first by script (a
    shell command of the game's folder). Nothing outside the game's process sees the change."""
    def prefix(game):
        command = ["unshare", "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            command.append("--map-root-user")
        return command + ["--", "sh", "-ec", script(game) + '\nexec "$0"']
    return prefix


def hide_soundfonts(game):
    # Every place a SoundFont may lie on Debian, covered by an empty folder.
    return ("for d in /usr/share/sounds /usr/share/soundfonts /usr/local/share/soundfonts; do\n"
            '  if [ -d "$d" ]; then mount -t tmpfs -o size=64k none "$d"; fi\n'
            "done")


def read_only_folders(game):
    # The program's folder, and with it the user's data and settings folders inside it.
    return f'mount --bind "{game.folder}" "{game.folder}"\n' \
           f'mount -o remount,bind,ro "{game.folder}" "{game.folder}"'


def sound_server_pid():
    """The private sound server's process (pulseaudio, or pipewire), as with-pulse names it."""
    return int(os.environ["VORLEN_SOUND_SERVER_PID"])


class FinaleRow(sound.Listening, unittest.TestCase):
    """One run of the game to its finale, and what every row checks afterwards."""

    needs_sound = True
    env = None
    prefix = None
    player_module = True

    def setUp(self):
        if self.needs_sound:
            self.assertIn("PULSE_SERVER", os.environ, "run under tests/support/with-pulse")
        self.game = Game(BINARY, SHOTS, env=self.env, prefix=self.prefix,
                         player_module=self.player_module)

    def tearDown(self):
        self.game.close(self)

    def reach_finale(self, tune=None, heard=False):
        """Plays a one-player contest to its end, with the given bytes as an existing tune file
        (None: the program writes its own). Returns the moment the finale was seen. A row that
        is to hear the tune (heard) first lets the game make its sound ready."""
        if tune is not None:
            with open(self.game.tune_file(), "wb") as f:
                f.write(tune)
        self.game.open_game_window()
        if heard:
            self.wait_for_the_sound()
        self.game.remember_empty_places()
        self.game.start_contest("Vinnare")
        self.game.play_until_the_end()
        seen = time.monotonic()
        self.assertTrue(self.game.finale_shown(), "\"Tävlingen klar !\" is shown")
        self.assertEqual(self.game.pixel(STANDING_1, "finale.png"), (255, 255, 0),
                         "the final standings are shown")
        return seen

    def wait_for_the_end_of(self, seen, limit=FINALE_LIMIT):
        """Waits until the finale is over. Returns how long it was seen, from `seen`, the first
        look that found it (at most as long as it lasted, but for how late the end was seen),
        and how long it lasted at least: from the last look before it began."""
        while self.game.finale_shown() or not self.game.beginner_shown():
            self.assertIsNone(self.game.process.poll(), "the game ended by itself")
            if time.monotonic() - seen > limit:
                self.game.shot("hanging-finale.png")
                raise AssertionError(f"the finale still runs after {limit:.0f} s")
            time.sleep(0.2)
        ended = time.monotonic()
        return ended - seen, ended - self.game.finale_not_before

    def result_is_held(self, seen, what, silent=True):
        """The final standings stay in view, silently, about as long as the tune would play;
        returns how long they were seen."""
        if silent:
            self.assertLess(self.record(3, "finale.raw"), SILENT)
        held, lasted = self.wait_for_the_end_of(seen)
        print(f"\n{what}: the result stayed {held:.1f} s, at least {lasted:.1f} s since the last "
              f"throw button (tune {TUNE_SECONDS:.1f} s)", flush=True)
        self.assertGreater(lasted, TUNE_SECONDS - 0.5)
        return held

    def quit_and_check_the_end(self):
        self.game.click(EXITER)
        self.assertEqual(self.game.wait_for_end(), 0)
        self.check_nothing_left()

    def check_nothing_left(self):
        self.assertEqual(processes_of(self.game.binary), [], "no process of the game is left")
        self.assertEqual(self.game.console_output(), "", "nothing is printed on the console")


# ---- the sound itself fails ------------------------------------------------------------------

class NoSoundFont(FinaleRow):
    prefix = staticmethod(in_own_mounts(hide_soundfonts))

    def test_the_result_stays_for_the_tunes_length_silently(self):
        if not mount_namespace_works():
            self.skipTest("no mount namespace here to hide the SoundFonts in")
        self.result_is_held(self.reach_finale(), "no SoundFont")
        self.quit_and_check_the_end()


class NoPlayerModule(FinaleRow):
    """The sound libraries cannot be loaded: the module the program opens for them is not
    beside it."""

    player_module = None

    def test_the_result_stays_for_the_tunes_length_silently(self):
        self.result_is_held(self.reach_finale(), "no player module")
        self.quit_and_check_the_end()


class DamagedPlayerModule(NoPlayerModule):
    """The module is there, but is no module: an ELF header cut short."""

    player_module = b"\x7fELF\x02\x01\x01" + bytes(57)


class NoSoundServer(FinaleRow):
    needs_sound = False

    def setUp(self):
        # A desktop session's runtime folder, but no sound server behind it.
        self.runtime = tempfile.mkdtemp(prefix="vorlen-runtime-")
        os.chmod(self.runtime, 0o700)
        self.env = {"XDG_RUNTIME_DIR": self.runtime,
                    "PULSE_SERVER": "unix:" + os.path.join(self.runtime, "pulse", "native")}
        super().setUp()

    def tearDown(self):
        super().tearDown()
        shutil.rmtree(self.runtime, ignore_errors=True)

    def test_the_result_stays_for_the_tunes_length(self):
        # Without a server there is nothing to record: the sink is the server's own.
        self.result_is_held(self.reach_finale(), "no sound server", silent=False)
        self.quit_and_check_the_end()


class SoundServerKilled(FinaleRow):
    def test_the_finale_still_ends(self):
        seen = self.reach_finale(heard=True)
        self.hear_the_tune("before")
        os.kill(sound_server_pid(), signal.SIGKILL)
        killed = time.monotonic() - seen
        held, lasted = self.wait_for_the_end_of(seen)
        print(f"\nserver killed {killed:.1f} s into the finale; the finale was seen {held:.1f} s, "
              f"at least {lasted:.1f} s since the last throw button (tune {TUNE_SECONDS:.1f} s)",
              flush=True)
        # The tune's time by the clock, then a few seconds of a position standing still.
        self.assertGreater(lasted, TUNE_SECONDS - 0.5)
        self.assertLess(held, TUNE_SECONDS + 8)
        self.quit_and_check_the_end()


# ---- the player ends the game during the finale ----------------------------------------------

class QuittingDuringTheFinale(FinaleRow):
    def during_the_tune(self, end, statuses):
        self.reach_finale(heard=True)
        level = self.hear_the_tune("before")
        print(f"\nthe tune before the end: RMS {level:.4f}", flush=True)
        asked = time.monotonic()
        end()
        status = self.game.wait_for_end()
        print(f"ended {time.monotonic() - asked:.2f} s after the request", flush=True)
        self.assertIn(status, statuses)
        self.assertLess(self.record(2, "after.raw"), SILENT, "no sound after the end")
        self.check_nothing_left()

    def test_quit_button(self):
        self.during_the_tune(lambda: self.game.click(EXITER), (0,))

    def test_close_box(self):
        self.during_the_tune(lambda: self.game.desktop.close_window(self.game.arena), (0,))

    def test_ctrl_q(self):
        def ctrl_q():
            desktop = self.game.desktop
            desktop.focus(self.game.arena)
            desktop.key("ctrl+q")
        self.during_the_tune(ctrl_q, (0,))

    def test_sigterm(self):
        # The desktop ending the session: the program ends as any program does on SIGTERM.
        self.during_the_tune(lambda: self.game.process.send_signal(signal.SIGTERM),
                             (0, -signal.SIGTERM))


# ---- an existing tune file that is not the game's --------------------------------------------

def write_huge(path):
    """A 3 GiB file (sparse, so it costs no disk) that starts like a MIDI file."""
    with open(path, "wb") as f:
        f.write(TUNE[:14])
        f.truncate(3 << 30)


class UnplayableTuneFile(FinaleRow):
    """The finale without its tune: seen silently, the file untouched, and quitting still
    works at once, which a read without bound or a hang would prevent."""

    def unplayable(self, make):
        path = self.game.tune_file()
        make(path)
        before = digest(path)
        self.reach_finale(tune=None)
        self.assertLess(self.record(3, "finale.raw"), SILENT)
        self.assertTrue(self.game.finale_shown(), "the result is still shown")
        self.assertEqual(digest(path), before, "the tune file is never overwritten")
        self.quit_and_check_the_end()

    def test_empty(self):
        self.unplayable(lambda path: open(path, "wb").close())

    def test_truncated(self):
        def make(path):
            with open(path, "wb") as f:
                f.write(TUNE[:len(TUNE) // 2])
        self.unplayable(make)

    def test_huge(self):
        self.unplayable(write_huge)


class GarbageTuneFile(FinaleRow):
    def test_the_result_stays_for_the_tunes_length(self):
        garbage = bytes((i * 37 + 11) % 256 for i in range(len(TUNE)))
        self.result_is_held(self.reach_finale(tune=garbage), "garbage tune file")
        with open(self.game.tune_file(), "rb") as f:
            self.assertEqual(f.read(), garbage, "the tune file is never overwritten")
        self.quit_and_check_the_end()


class DifferentTuneFile(FinaleRow):
    def test_it_plays_for_its_own_length(self):
        seconds = 6.0
        other = short_tune(seconds)
        # Heard from before the contest to after the finale: a loaded machine may see the
        # finale begin seconds late, and a recording begun then missed the whole short tune.
        recorded = self.start_recording("whole-run.raw")
        seen = self.reach_finale(tune=other, heard=True)
        held, _ = self.wait_for_the_end_of(seen, limit=seconds * 1.25 + 3 + 8)
        levels = recorded()
        heard = [level for level in levels if level > sound.HEARD]
        print(f"\na {seconds:.0f} s tune of the player's own: the finale was seen {held:.1f} s; "
              f"heard in {len(heard)} of the {len(levels)} s recorded, RMS up to "
              f"{max(levels, default=0):.4f}", flush=True)
        self.assertTrue(heard, "the tune is not heard: RMS of each second " +
                        ", ".join(f"{level:.4f}" for level in levels))
        self.assertLess(held, TUNE_SECONDS, "the finale follows the file that is there")
        with open(self.game.tune_file(), "rb") as f:
            self.assertEqual(f.read(), other, "the tune file is never overwritten")
        self.quit_and_check_the_end()


# ---- nowhere to write the tune ---------------------------------------------------------------

class UnwritableFolders(FinaleRow):
    prefix = staticmethod(in_own_mounts(read_only_folders))

    def test_no_tune_file_and_the_result_stays(self):
        if not mount_namespace_works():
            self.skipTest("no mount namespace here to make the folders read-only in")
        self.result_is_held(self.reach_finale(), "unwritable folders")
        written = [os.path.join(d, f) for d, _, files in os.walk(self.game.folder)
                   for f in files if f == "Congratulation.mid"]
        self.assertEqual(written, [], "nothing was written")
        self.quit_and_check_the_end()


# ---- the player switches the sound off -------------------------------------------------------

class SoundSwitchedOff(FinaleRow):
    def test_menu_key_then_a_silent_finale_of_the_same_length(self):
        arena = self.game.open_game_window()
        desktop = self.game.desktop
        pid = self.game.process.pid
        desktop.focus(arena)
        for keys in (("Menu",), ("shift+F10",)):
            desktop.key(*keys)
            deadline = time.monotonic() + 10
            while len(desktop.windows(pid)) < 2:
                self.assertLess(time.monotonic(), deadline, f"{keys[0]} opens the menu")
                time.sleep(0.1)
            self.game.shot("context-menu.png")
            desktop.key("Escape")
            while len(desktop.windows(pid)) > 1:
                self.assertLess(time.monotonic(), deadline + 5, "Escape closes the menu")
                time.sleep(0.1)
        desktop.key("shift+F10")
        while len(desktop.windows(pid)) < 2:
            time.sleep(0.1)
        # "Ljud" is the menu's third entry, after "Regler" and "Om Vorlen".
        desktop.key("Down", "Down", "Down")
        desktop.key("Return")
        settings = os.path.join(self.game.config_home, "vorlen.conf")

        def sound_off_in_settings():
            if not os.path.exists(settings):
                return False
            with open(settings, encoding="utf-8") as conf:
                return "sound=false" in conf.read()

        deadline = time.monotonic() + 10
        while not sound_off_in_settings():
            self.assertLess(time.monotonic(), deadline, "the choice is written to the settings")
            time.sleep(0.1)
        # The choice is written before the menu has gone: what the game window looks like
        # without it is remembered once the menu is gone and the window drawn again under it.
        while len(desktop.windows(pid)) > 1:
            self.assertLess(time.monotonic(), deadline + 5, "Return closes the menu")
            time.sleep(0.1)
        self.game.settle()

        self.game.remember_empty_places()
        self.game.start_contest("Vinnare")
        self.game.play_until_the_end()
        seen = time.monotonic()
        cpu_before = sound.cpu_seconds(pid)
        self.assertTrue(self.game.finale_shown())
        held = self.result_is_held(seen, "sound off")
        cpu = sound.cpu_seconds(pid) - cpu_before
        print(f"sound off: the game used {cpu:.2f} s of processor time meanwhile", flush=True)
        # A wait that spins would take a whole core; this one sleeps on a single timer.
        self.assertLess(cpu, 0.25 * held)
        self.quit_and_check_the_end()


if __name__ == "__main__":
    unittest.main(verbosity=2)
