"""The player program and the window probe under Wine, for the host checks in tests/app.

A WineSession holds one Wine state folder (prefix, virtual display, ALSA file device) and
a scratch folder. window_probe.exe looks at the player's windows from inside the same Wine
session. Every player a check starts is ended: a close message first, a kill only when it
does not end.
"""
import argparse
import contextlib
import os
import shutil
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
        self.had_display = False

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

    def wait_for_wine_server(self):
        for server in ("/usr/lib/wine/wineserver64", "/usr/lib/x86_64-linux-gnu/wine/wineserver64",
                       shutil.which("wineserver") or ""):
            if server and os.access(server, os.X_OK):
                env = dict(os.environ, WINEPREFIX=os.path.join(self.state, "prefix"))
                subprocess.run([server, "-w"], env=env, timeout=60)
                return

    def open(self):
        """Makes the folders and waits for a Wine session an earlier run left."""
        os.makedirs(self.scratch, exist_ok=True)
        os.makedirs(self.state, exist_ok=True)
        self.had_display = os.path.exists(os.path.join(self.state, "xvfb.pid"))
        self.wait_for_wine_server()

    def run_tests(self, names):
        """Runs the calling program's tests (those `names` names, all when none), then
        closes the session; the program's exit code."""
        try:
            result = unittest.main(module="__main__", argv=[sys.argv[0], *names], exit=False, verbosity=2).result
        finally:
            self.close()
        return 0 if result.wasSuccessful() else 1

    def close(self):
        # The Wine session ends before its display does: a session left on a dead display
        # would greet the next run.
        self.wait_for_wine_server()
        # The virtual display this run started (wine-run starts one when none is set).
        display_file = os.path.join(self.state, "xvfb.pid")
        if not self.had_display and os.path.exists(display_file):
            try:
                with open(display_file) as f:
                    os.kill(int(f.read()), 15)
            except (OSError, ValueError):
                pass
            os.remove(display_file)
