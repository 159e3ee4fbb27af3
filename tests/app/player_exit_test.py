#!/usr/bin/env python3
"""The player program ends by its own rule on every path, every time, under Wine:

    player_exit_test.py --wine-run WINE_RUN --state DIR --player PLAYER.exe --probe PROBE.exe \
                        --make-demo MAKE_DEMO_PROJECT.exe --demo DEMO_PROJECT.bin --scratch DIR \
                        [--runs N] [TEST...]

A file it refuses ends it with exit code 1 after its one message box; a file it plays ends
it with 0 when a key or the close message closes it; a key after a whole turn of the
embedded demo, with its music, ends it with 0 within 3 s. An end that comes only now and
then (a signal, a kill, a hang at the close) shows only over many runs: the first two
paths are run --runs times each (20 by default). TEST names a test class to run alone.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time
import unittest

from wine_session import DEADLINE, WineSession, parse_arguments, windows_path

ARGS = None
SESSION = None
# Seconds from a close request to the end of the player, on a loaded machine.
CLOSE_DEADLINE = 30
# Seconds from the key after a whole turn to the end of the player.
KEY_AFTER_TURN_DEADLINE = 3
REFUSED_TEXT = "Cannot open file: Wrong file format."


def end_of(player, timeout):
    """The player's exit code (negative: the signal that ended it), or a text saying it did
    not end within `timeout` seconds."""
    try:
        return player.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return f"still running {timeout} s later"


def failures_of(arguments_of, outcome):
    """The failures of ARGS.runs runs of the player, each started with
    `arguments_of(run)` and handed to `outcome(run, player)`, which ends it and returns
    what went wrong (None when nothing did). A run that Wine could not start is made
    again, twice at most."""
    failures = []
    for run in range(ARGS.runs):
        for _ in range(3):
            with SESSION.running_player(*arguments_of(run)) as player:
                try:
                    failure = outcome(run, player)
                except AssertionError as error:
                    failure = f"run {run}: {error}"
                if failure:
                    failure += "\n" + SESSION.player_log(player)
                if not (failure and SESSION.failed_to_start(player)):
                    break
        if failure:
            failures.append(failure)
    return failures


def make_demo(*arguments):
    """What make_demo_project prints. Through a file: a Wine server it starts lives on with
    its output handles, so a pipe would not close when it ends."""
    with tempfile.TemporaryFile(dir=ARGS.scratch) as output:
        subprocess.run([ARGS.wine_run, "--state", SESSION.state, ARGS.make_demo, *arguments], check=True,
                       stdout=output, stderr=subprocess.DEVNULL, timeout=DEADLINE)
        output.seek(0)
        return output.read()


class RepeatedEndingsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The demo as a project file, which the player plays full screen; cut inside its
        # signature, and with the signature of an older format, it is refused.
        cls.project = os.path.join(ARGS.scratch, "demo.prj")
        make_demo(windows_path(cls.project))
        with open(cls.project, "rb") as f:
            demo = f.read()
        cls.refused = []
        for name, data in (("cut.prj", demo[:3]),
                           ("older.prj", demo.replace("KTR v 5.0.0".encode("utf-16-le"),
                                                      "KTR v 4.0.0".encode("utf-16-le"), 1))):
            path = os.path.join(ARGS.scratch, name)
            with open(path, "wb") as f:
                f.write(data)
            cls.refused.append(path)

    def test_a_refused_file_ends_the_player_with_1_after_its_message_box_every_time(self):
        def refused(run, player):
            box = SESSION.probe("messagebox", check=False).splitlines()[:2]
            end = end_of(player, CLOSE_DEADLINE)
            if box != ["1", REFUSED_TEXT] or end != 1:
                return f"run {run}: message boxes {box}, end {end}"
            return None
        failures = failures_of(lambda run: [windows_path(self.refused[run % len(self.refused)])], refused)
        self.assertEqual(failures, [], f"{len(failures)} of {ARGS.runs} runs")

    def test_a_played_file_ends_the_player_with_0_when_closed_every_time(self):
        def closed(run, player):
            # A key in the window, or the close message as the system sends it.
            command = ("key", "close")[run % 2]
            SESSION.probe("client")
            time.sleep(0.5)  # a few frames, and the music started
            SESSION.probe(command)
            end = end_of(player, CLOSE_DEADLINE)
            return None if end == 0 else f"run {run}, {command}: end {end}"
        failures = failures_of(lambda run: [windows_path(self.project)], closed)
        self.assertEqual(failures, [], f"{len(failures)} of {ARGS.runs} runs")


class WholeTurnTest(unittest.TestCase):
    def test_a_key_after_a_whole_turn_with_music_ends_the_player_within_3_s(self):
        turn = float(make_demo("--turn-seconds", windows_path(ARGS.demo)))
        capture = os.path.join(SESSION.state, "audio-out.raw")
        if os.path.exists(capture):
            os.remove(capture)
        with SESSION.running_player() as player:
            SESSION.probe("client")
            # Every slide has been shown once the turn has passed since the window came.
            end_of_turn = time.monotonic() + turn + 2
            while time.monotonic() < end_of_turn:
                self.assertIsNone(player.poll(), "the player ended during the turn\n" + SESSION.player_log(player))
                time.sleep(1)
            heard = os.path.getsize(capture) if os.path.exists(capture) else 0
            time.sleep(2)
            with open(capture, "rb") as f:
                f.seek(heard)
                self.assertTrue(any(f.read()), "no music in the last 2 s of the turn")
            SESSION.probe("key")
            self.assertEqual(end_of(player, KEY_AFTER_TURN_DEADLINE), 0, SESSION.player_log(player))


def main():
    global ARGS, SESSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    ARGS, rest = parse_arguments(parser, "--demo")
    SESSION = WineSession(ARGS)
    SESSION.open()
    return SESSION.run_tests(rest)


if __name__ == "__main__":
    sys.exit(main())
