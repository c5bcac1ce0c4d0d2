# SPDX-License-Identifier: GPL-3.0-or-later
"""The command line of the real program, with no display at all: --help and --version answer
and end, anything else is refused before a window could open."""

import os
import subprocess
import unittest

BINARY = os.environ.get("VORLEN_BINARY", "")
VERSION = os.environ.get("VORLEN_VERSION", "")


def run(*args):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return subprocess.run([BINARY, *args], env=env, capture_output=True, text=True, timeout=30)


class CommandLineTest(unittest.TestCase):
    def test_help(self):
        for option in ("--help", "-h"):
            with self.subTest(option):
                done = run(option)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, "")
                self.assertTrue(done.stdout.startswith("Usage: vorlen "), done.stdout)
                for listed in ("-h, --help", "-v, --version"):
                    self.assertIn(listed, done.stdout)

    def test_version(self):
        for option in ("--version", "-v"):
            with self.subTest(option):
                done = run(option)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (0, f"vorlen {VERSION}\n", ""))

    def test_qt_options_are_left_to_qt(self):
        # A session manager restarts the game with -session; Qt's options never stop it.
        for args in (["--version", "-session", "1234abcd"],
                     ["-platform", "offscreen", "--version"],
                     ["--version", "-reverse", "-style", "Fusion"]):
            with self.subTest(args):
                done = run(*args)
                self.assertEqual((done.returncode, done.stdout, done.stderr),
                                 (0, f"vorlen {VERSION}\n", ""))

    def test_anything_else_is_refused(self):
        for args, named in [(["--bogus"], "'bogus'"),
                            (["-x"], "'x'"),
                            (["-session"], "'-session'"),
                            (["--help=yes"], "'--help'"),
                            (["saved-game"], "'saved-game'"),
                            (["--version", "extra"], "'extra'")]:
            with self.subTest(args):
                done = run(*args)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                first, hint = done.stderr.splitlines()
                self.assertTrue(first.startswith("vorlen: "), first)
                self.assertIn(named, first)
                self.assertEqual(hint, "Try 'vorlen --help' for more information.")


if __name__ == "__main__":
    unittest.main(verbosity=2)
