#!/usr/bin/env python3
"""Runs the real player program under Wine, as a person would, and checks what it shows.

    player_e2e.py --wine-run WINE_RUN --state DIR --player PLAYER.exe --probe PROBE.exe \
                  --demo DEMO_PROJECT --scratch DIR

The Wine state folder is the tests' own, with its own virtual display (1024 x 768), so that
a full-screen player disturbs no other test. window_probe.exe looks at the player's windows
from inside the same Wine session; screenshots of the display are taken with ImageMagick.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
SCREEN = (1024, 768)
# Every pixel of the demo's first picture has red 0xE0 and blue 0x20 (its green varies);
# the second picture has them the other way round.
FIRST_SLIDE_RED_BLUE = (0xE0, 0x20)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start_player(*arguments):
    return subprocess.Popen([ARGS.wine_run, "--state", ARGS.state, ARGS.player, *arguments],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def probe(command):
    # Output through a file, not a pipe: a Wine server started by the probe lives on with
    # the probe's output handles, and a pipe would never close.
    with tempfile.TemporaryFile(mode="w+") as out:
        done = subprocess.run([ARGS.wine_run, "--state", ARGS.state, ARGS.probe, command],
                              stdout=out, stderr=subprocess.DEVNULL, timeout=90)
        out.seek(0)
        if done.returncode != 0:
            raise AssertionError(f"window_probe {command} found no window (exit {done.returncode})")
        return out.read()


def finish(player, timeout=30):
    try:
        return player.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        player.kill()
        player.wait()
        raise AssertionError("the player did not end")


def screenshot():
    """The display's pixels as rows of (r, g, b), read from a binary PPM."""
    display = os.environ.get("DISPLAY")
    if not display:
        with open(os.path.join(ARGS.state, "display")) as f:
            display = ":" + f.read().strip()
    path = os.path.join(ARGS.scratch, "screen.ppm")
    subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    with open(path, "rb") as f:
        data = f.read()
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    assert head, "not an 8-bit binary PPM"
    width, height = int(head.group(1)), int(head.group(2))
    pixels = data[head.end():]
    return lambda x, y: tuple(pixels[3 * (y * width + x): 3 * (y * width + x) + 3]), (width, height)


class PlayerProgramTest(unittest.TestCase):
    def assertFirstSlideAt(self, pixel, x, y):
        r, g, b = pixel(x, y)
        self.assertLessEqual(abs(r - FIRST_SLIDE_RED_BLUE[0]), 6, (x, y, r, g, b))
        self.assertLessEqual(abs(b - FIRST_SLIDE_RED_BLUE[1]), 6, (x, y, r, g, b))

    def test_demo_plays_in_a_window_of_the_table_size_and_any_key_closes_it(self):
        # No argument, or a path that does not exist: the embedded project, windowed.
        for arguments in ([], [windows_path(os.path.join(ARGS.scratch, "missing.prj"))]):
            with self.subTest(arguments=arguments):
                player = start_player(*arguments)
                width, height, x, y = (int(v) for v in probe("client").split())
                self.assertEqual((width, height), (455, 90))
                time.sleep(1.5)
                pixel, _ = screenshot()
                self.assertFirstSlideAt(pixel, x + width // 2, y + height // 2)
                probe("key")
                self.assertEqual(finish(player), 0)

    def test_project_file_plays_full_screen_showing_its_first_slide(self):
        project = os.path.join(ARGS.scratch, "demo.prj")
        shutil.copyfile(ARGS.demo, project)
        player = start_player(windows_path(project))
        try:
            self.assertEqual([int(v) for v in probe("client").split()], [*SCREEN, 0, 0])
            time.sleep(1.5)  # the first slide is shown from its first frame for five seconds
            pixel, size = screenshot()
            self.assertEqual(size, SCREEN)
            # The picture is fitted across the screen's width, centred; the camera wanders
            # inside it, so red and blue are what every one of its pixels has.
            for x, y in ((512, 384), (300, 384), (700, 400)):
                self.assertFirstSlideAt(pixel, x, y)
            # Above and below the picture: the black bars.
            self.assertEqual(pixel(512, 20), (0, 0, 0))
        finally:
            probe("key")
        self.assertEqual(finish(player), 0)

    def test_wrong_signature_shows_one_message_box_and_ends_with_1(self):
        project = os.path.join(ARGS.scratch, "wrong.prj")
        with open(ARGS.demo, "rb") as f:
            demo = f.read()
        with open(project, "wb") as f:
            f.write(demo.replace("KTR v 5.0.0".encode("utf-16-le"),
                                                         "KTR v 4.0.0".encode("utf-16-le"), 1))
        player = start_player(windows_path(project))
        count, text = probe("messagebox").splitlines()[:2]
        self.assertEqual(count, "1")
        self.assertEqual(text, "Cannot open file: Wrong file format.")
        self.assertEqual(finish(player), 1)


def wait_for_wine_session():
    for server in ("/usr/lib/wine/wineserver64", "/usr/lib/x86_64-linux-gnu/wine/wineserver64",
                   shutil.which("wineserver") or ""):
        if server and os.access(server, os.X_OK):
            env = dict(os.environ, WINEPREFIX=os.path.join(ARGS.state, "prefix"))
            subprocess.run([server, "-w"], env=env, timeout=60)
            return


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--wine-run", "--state", "--player", "--probe", "--demo", "--scratch"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.state = os.path.abspath(ARGS.state)
    os.makedirs(ARGS.scratch, exist_ok=True)
    os.makedirs(ARGS.state, exist_ok=True)
    display_file = os.path.join(ARGS.state, "xvfb.pid")
    had_display = os.path.exists(display_file)
    wait_for_wine_session()
    # What Wine played in earlier runs; nothing here reads it.
    if os.path.exists(os.path.join(ARGS.state, "audio-out.raw")):
        os.remove(os.path.join(ARGS.state, "audio-out.raw"))
    try:
        result = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    finally:
        # The Wine session ends before its display does: a session left on a dead display
        # would greet the next run.
        wait_for_wine_session()
        # The virtual display this run started (wine-run starts one when none is set).
        if not had_display and os.path.exists(display_file):
            try:
                os.kill(int(open(display_file).read()), 15)
            except (OSError, ValueError):
                pass
            os.remove(display_file)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
