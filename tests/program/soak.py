# SPDX-License-Identifier: GPL-3.0-or-later
"""A long run of the real game, not part of `make test` (make soak).

1. The careless player of monkey.py with a new seed (printed), for at least 10,000 inputs and
   five finales.
2. Then 30 whole contests back to back in one run of the game, sound on, played from the
   keyboard as players play them: Space on "Starta ny tävling", Tab to the number of players,
   Space, a name typed into each dialog, then Space through the contest and its finale. After
   the 3rd and the 30th contest, once "Starta ny tävling" is back with the focus, the game's
   resident memory, open file descriptors and threads are read from /proc: after the 30th the
   memory must be within 2 MiB of what it was after the 3rd, and the descriptors and threads
   the same.

Every line is printed as it comes and written to VORLEN_SOAK_LOG too. The rules are checked
throughout, as the careless player checks them.
"""

import os
import sys
import time

from accessibility import Atspi
from desktop import process_state
from monkey import Monkey, Fault

BINARY = os.environ.get("VORLEN_BINARY", "")
LOG = os.environ.get("VORLEN_SOAK_LOG", "")
INPUTS = int(os.environ.get("VORLEN_SOAK_INPUTS", "10000"))
FINALES = int(os.environ.get("VORLEN_SOAK_FINALES", "5"))
CONTESTS = int(os.environ.get("VORLEN_SOAK_CONTESTS", "30"))
MEMORY_SLACK = 2 * 1024 * 1024
NAMES = ["Åsa", "Bo", "Märta", "Örjan", "שרה", "Cilla"]

started = time.monotonic()


def say(line):
    line = f"[{time.monotonic() - started:6.0f} s] {line}"
    print(line, flush=True)
    if LOG:
        with open(LOG, "a", encoding="utf-8") as log:
            log.write(line + "\n")


def figures(pid):
    """Resident memory (bytes), open file descriptors and threads of process pid."""
    with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
        rss = next(int(line.split()[1]) for line in rollup if line.startswith("Rss:")) * 1024
    return rss, len(os.listdir(f"/proc/{pid}/fd")), len(os.listdir(f"/proc/{pid}/task"))


def show(figure):
    rss, fds, threads = figure
    return f"memory {rss / 1048576:.2f} MiB resident, {fds} descriptors, {threads} threads"


def careless_player(monkey):
    say(f"1. the careless player, seed {monkey.seed} (VORLEN_MONKEY_SEED={monkey.seed} replays "
        "it in tests/program/test_monkey.py)")
    try:
        monkey.run(min_inputs=INPUTS, min_finales=FINALES, seconds=35 * 60)
    except BaseException:
        say(monkey.report())
        raise
    finally:
        say(monkey.summary())


class Player:
    """Plays whole contests from the keyboard in a new run of the game, through the careless
    player's display, window manager and checks (a process reads one accessibility bus)."""

    def __init__(self, monkey):
        self.monkey = monkey
        if monkey.game is not None:
            monkey.game.close(keep_desktop=True)
        monkey.start()

    def press(self, key):
        monkey = self.monkey
        monkey.desktop.key(key)
        if monkey.answered():
            raise Fault(f"the game ended after {key}")
        monkey.check()

    def wait_for(self, condition, what, timeout=120):
        """Checks the game until condition() holds."""
        deadline = time.monotonic() + timeout
        while not condition():
            if self.monkey.game.process.poll() is not None:
                raise Fault(f"the game ended while waiting for {what}")
            if time.monotonic() > deadline:
                raise Fault(f"timed out waiting for {what}; the game: " +
                            process_state(self.monkey.game.process.pid))
            self.monkey.answered(key=False)
            self.monkey.check()
            time.sleep(0.05)

    def beginner_focused(self):
        beginner = self.monkey.found["beginner"]
        beginner.clear_cache()
        states = beginner.get_state_set()
        return states.contains(Atspi.StateType.SHOWING) and \
            states.contains(Atspi.StateType.FOCUSED)

    def open_game_window(self):
        monkey = self.monkey
        self.wait_for(lambda: monkey.active()[1] == "title", "the title window to be active")
        self.press("space")
        self.wait_for(lambda: monkey.found is not None and self.beginner_focused(),
                      "\"Starta ny tävling\" with the focus")

    def contest(self, players):
        monkey = self.monkey
        finales = monkey.finales
        self.press("space")
        for _ in range(players - 1):
            self.press("Tab")
        self.press("space")
        for name in NAMES[:players]:
            self.wait_for(lambda: monkey.active()[1] == "dialog", "a name dialog")
            monkey.desktop.type_text(name)
            self.press("Return")
        self.wait_for(lambda: monkey.active()[1] == "game", "the game window after the names")
        for _ in range(3000):
            if monkey.contest.finale is not None:
                break
            self.press("space")
        else:
            raise Fault("3000 throws and no finale")
        # Keys do nothing through the finale; "Starta ny tävling" then comes back with the
        # focus.
        self.wait_for(lambda: monkey.finales > finales and self.beginner_focused(),
                      "the end of the finale")


def contests(monkey):
    say(f"2. {CONTESTS} whole contests from the keyboard, sound on")
    player = Player(monkey)
    player.open_game_window()
    pid = monkey.game.process.pid
    after = {}
    for number in range(1, CONTESTS + 1):
        players = 2 + number % 3
        began = time.monotonic()
        player.contest(players)
        say(f"contest {number} of {players} players over in {time.monotonic() - began:.0f} s")
        if number in (3, CONTESTS):
            after[number] = figures(pid)
            say(f"after contest {number}: {show(after[number])}")
    (rss3, fds3, threads3), (rss30, fds30, threads30) = after[3], after[CONTESTS]
    say(f"memory grew by {(rss30 - rss3) / 1048576:+.2f} MiB from contest 3 to {CONTESTS}")
    failed = []
    if abs(rss30 - rss3) > MEMORY_SLACK:
        failed.append(f"memory moved by {(rss30 - rss3) / 1048576:+.2f} MiB (2 MiB allowed)")
    if fds30 != fds3:
        failed.append(f"descriptors {fds3} became {fds30}")
    if threads30 != threads3:
        failed.append(f"threads {threads3} became {threads30}")
    if failed:
        raise Fault("; ".join(failed))


def main():
    if LOG:
        open(LOG, "w", encoding="utf-8").close()
    monkey = Monkey(BINARY, int.from_bytes(os.urandom(4), "big"), say=say)
    try:
        careless_player(monkey)
        contests(monkey)
    except BaseException as failure:
        say(f"FAILED: {failure}")
        return 1
    finally:
        monkey.close()
    say("soak passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
