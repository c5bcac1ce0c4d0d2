# SPDX-License-Identifier: GPL-3.0-or-later
"""The real game played by a careless player for half a minute: seeded random keys, clicks and
odd names, with the rules checked from outside after every input (see monkey.py).

The seed is fixed, so that the row sends the same inputs each time; VORLEN_MONKEY_SEED sets
another. A failure prints the seed and the last inputs."""

import os
import sys
import time
import unittest

from monkey import Monkey
from test_fault_matrix import short_tune

BINARY = os.environ.get("VORLEN_BINARY", "")
SEED = int(os.environ.get("VORLEN_MONKEY_SEED", "1952"))
# Enough inputs to go on through the finale's tune; the sanitizer build sends fewer a second.
INPUTS = int(os.environ.get("VORLEN_MONKEY_INPUTS", "300"))
# A quick player's hands: twenty inputs a second at most. The finale's tune lasts as long as
# it lasts, so a faster monkey only sends more inputs that do nothing through it, each read
# back over the accessibility bus, and keeps a core busy that the rest of the suite wants.
PACE = float(os.environ.get("VORLEN_MONKEY_PACE", "0.05"))
# The time a run may take to reach its finale, on a loaded machine and in the sanitizer build.
SECONDS = float(os.environ.get("VORLEN_MONKEY_SECONDS", "400"))
# The finale plays a six-second tune of the player's own, as the game plays a tune file it
# finds: its rules hold for as long as it lasts, and the row need not wait out the game's 27
# seconds (the finale sound rows and `make soak` play the game's own tune).
TUNE_SECONDS = 6


class MonkeyTest(unittest.TestCase):
    def test_careless_play_keeps_the_rules(self):
        started = time.monotonic()
        monkey = Monkey(BINARY, SEED, pace=PACE, tune=short_tune(TUNE_SECONDS),
                        say=lambda line: print(line, file=sys.stderr, flush=True))
        try:
            monkey.run(min_inputs=INPUTS, min_finales=1, seconds=SECONDS)
        except BaseException:
            print(monkey.report(), file=sys.stderr, flush=True)
            raise
        finally:
            print(monkey.summary() + f", {time.monotonic() - started:.0f} s", file=sys.stderr,
                  flush=True)
            monkey.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
