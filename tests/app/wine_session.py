"""The player program and the window probe under Wine, for the host checks in tests/app.

A WineSession holds one Wine state folder (prefix, virtual display, ALSA file device) and
a scratch folder. window_probe.exe looks at the player's windows from inside the same Wine
session. Every player a check starts is ended: a close message first, a kill only when it
does not end.
"""
import argparse
import contextlib
import os
import subprocess
import sys
import tempfile
import unittest

# Seconds for anything the player is expected to show or do, on a loaded machine.
DEADLINE = 120


def parse_arguments(parser=None, *required):
    """The options every check takes (and `required` ones of its own, on `parser` when it
    has others), and the rest of the command line, which names the tests to run."""
    parser = parser or argparse.ArgumentParser()
    for name in ("--wine-run", "--state", "--player", "--probe", "--make-demo", "--scratch", *required):
        parser.add_argument(name, required=True)
    return parser.parse_known_args()


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineSession:
    def __init__(self, arguments):
        self.wine_run = arguments.wine_run
        self.state = os.path.abspath(arguments.state)
        self.player = arguments.player
        self.probe_program = arguments.probe
        self.scratch = arguments.scratch

    def start_player(self, *arguments):
        # Wine's error reports go to a log that a failing check shows.
        log = tempfile.NamedTemporaryFile(mode="w+", prefix="player-", suffix=".log", dir=self.scratch,
                                          delete=False)
        player = subprocess.Popen([self.wine_run, "--state", self.state, self.player, *arguments],
                                  stdout=subprocess.DEVNULL, stderr=log,
                                  env=dict(os.environ, WINEDEBUG="err+all,fixme-all"))
        player.log = log
        return player

    @staticmethod
    def failed_to_start(player):
        """Whether Wine itself could not start the program (it says so before the program
        runs, as when it finds its address space taken): a run that says nothing of it."""
        player.log.seek(0)
        return "wine: failed to " in player.log.read()

    @staticmethod
    def player_log(player):
        """The last lines Wine reported for the player, for a failure message."""
        player.log.seek(0)
        return "the player's Wine log ends:\n" + "".join(player.log.readlines()[-40:])

    def probe(self, command, check=True):
        """What window_probe answers. It writes its answer to a file of its own: its output
        comes through copies that may still be running when it has ended, and a Wine server
        started by the probe lives on with the probe's output handles."""
        answer = os.path.join(self.scratch, "probe-answer.txt")
        if os.path.exists(answer):
            os.remove(answer)
        done = subprocess.run([self.wine_run, "--state", self.state, self.probe_program, command,
                               windows_path(answer)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=DEADLINE + 60)
        if check and done.returncode != 0:
            raise AssertionError(f"window_probe {command} found no window (exit {done.returncode})")
        if not os.path.exists(answer):
            return ""
        with open(answer, encoding="utf-8", errors="replace") as f:
            return f.read()

    def end_player(self, player):
        """Closes the player's windows as the system would for a user, then waits; kills it
        only when it has not ended by the deadline."""
        if player.poll() is not None:
            return
        try:
            self.probe("close", check=False)
            player.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            player.kill()
            player.wait()

    @contextlib.contextmanager
    def running_player(self, *arguments):
        player = self.start_player(*arguments)
        try:
            yield player
        finally:
            self.end_player(player)
            player.log.close()
            os.remove(player.log.name)

    @staticmethod
    def finish(player, timeout=DEADLINE):
        """The player's exit code; fails when it has not ended within `timeout` seconds."""
        try:
            return player.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the player did not end within {timeout} s")

    def display(self):
        if os.environ.get("DISPLAY"):
            return os.environ["DISPLAY"]
        with open(os.path.join(self.state, "display")) as f:
            return ":" + f.read().strip()

    def run_program(self, program, *arguments, timeout=DEADLINE):
        """Runs another Windows program in the session to its end; its exit code."""
        return subprocess.run([self.wine_run, "--state", self.state, program, *arguments],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout).returncode

    def end_session(self):
        """Ends the Wine session and the virtual display wine-run started for the state."""
        wine_end = os.path.join(os.path.dirname(self.wine_run), "wine-end")
        subprocess.run([wine_end, "--state", self.state], timeout=DEADLINE)

    def open(self):
        """Makes the folders and ends a Wine session an earlier run left."""
        os.makedirs(self.scratch, exist_ok=True)
        os.makedirs(self.state, exist_ok=True)
        self.end_session()

    def run_tests(self, names):
        """Runs the calling program's tests (those `names` names, all when none), then
        closes the session; the program's exit code."""
        try:
            result = unittest.main(module="__main__", argv=[sys.argv[0], *names], exit=False, verbosity=2).result
        finally:
            self.close()
        return 0 if result.wasSuccessful() else 1

    def close(self):
        self.end_session()
