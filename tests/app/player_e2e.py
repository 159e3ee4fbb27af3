#!/usr/bin/env python3
"""Runs the real player program under Wine, as a person would, and checks what it shows.

    player_e2e.py --wine-run WINE_RUN --state DIR --player PLAYER.exe --probe PROBE.exe \
                  --make-demo MAKE_DEMO_PROJECT.exe --scratch DIR

The Wine state folder is the tests' own, with its own virtual display (1024 x 768), so that
a full-screen player disturbs no other test. window_probe.exe looks at the player's windows
from inside the same Wine session; pictures are taken of the player's own window (Wine
draws the device into a child window that a grab of the root does not see), polled until
they show what is expected or a deadline passes. Every test ends its player: a close
message first, a kill only when it does not end.
"""
import glob
import os
import re
import subprocess
import sys
import time
import unittest

from wine_session import DEADLINE, WineSession, parse_arguments, windows_path

ARGS = None
SESSION = None
SCREEN = (1024, 768)
# Every pixel of the demo's first picture has red 0xE0 and blue 0x20 (its green varies);
# the second picture has them the other way round.
FIRST_PICTURE_RED_BLUE = (0xE0, 0x20)
SECOND_PICTURE_RED_BLUE = (0x20, 0xE0)


def window_picture(player, timeout):
    """The player's window's pixels as (pixel(x, y) -> (r, g, b), (width, height)), or None
    when no picture came in time."""
    path = os.path.join(ARGS.scratch, "window.ppm")
    shot = os.path.join(os.path.dirname(ARGS.wine_run), "window-shot")
    done = subprocess.run([shot, "--display", SESSION.display(), "--pid", str(player.pid),
                           "--timeout", str(max(timeout, 0)), path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout + 60)
    if done.returncode != 0:
        return None
    with open(path, "rb") as f:
        data = f.read()
    head = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    assert head, "not an 8-bit binary PPM"
    width, height = int(head.group(1)), int(head.group(2))
    pixels = data[head.end():]
    return lambda x, y: tuple(pixels[3 * (y * width + x): 3 * (y * width + x) + 3]), (width, height)


def wait_for_picture(player, problem):
    """Polls the player's window until `problem(pixel, size)` finds nothing wrong (None),
    and returns that picture; fails with the last problem at the deadline."""
    deadline = time.monotonic() + DEADLINE
    last = "no picture of the player's window"
    while True:
        picture = window_picture(player, deadline - time.monotonic())
        if picture:
            last = problem(*picture)
            if last is None:
                return picture
        if time.monotonic() > deadline or player.poll() is not None:
            raise AssertionError(f"the player's window did not show what was expected: {last}")
        time.sleep(0.1)


def picture_at(red_blue, points):
    """A check that every point shows a picture with the given red and blue."""
    def problem(pixel, size):
        for x, y in points:
            if x >= size[0] or y >= size[1]:
                return f"the window is {size}, too small for {(x, y)}"
            r, g, b = pixel(x, y)
            if abs(r - red_blue[0]) > 6 or abs(b - red_blue[1]) > 6:
                return f"{(x, y)} shows {(r, g, b)}"
        return None
    return problem


def temporary_copies():
    """What the player's tracks left in the Wine session's temporary folder."""
    return glob.glob(os.path.join(ARGS.state, "prefix", "drive_c", "users", "*", "Temp", "demo-*"))


class PlayerProgramTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The demo with the first two pictures swapped: a project file that differs from
        # the embedded demo in what it shows.
        cls.project = os.path.join(ARGS.scratch, "swapped.prj")
        subprocess.run([ARGS.wine_run, "--state", ARGS.state, ARGS.make_demo, "--pictures-swapped",
                        windows_path(cls.project)], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    def test_demo_plays_in_a_centred_window_of_the_table_size_and_any_key_closes_it(self):
        # No argument, or a path that does not exist: the embedded project, windowed.
        for arguments in ([], [windows_path(os.path.join(ARGS.scratch, "missing.prj"))]):
            with self.subTest(arguments=arguments), SESSION.running_player(*arguments) as player:
                width, height, _, _, left, top, cx_full, cy_full = (int(v) for v in SESSION.probe("client").split())
                self.assertEqual((width, height), (455, 90))
                # Centred on the full-screen client area before it grew by its frame.
                self.assertEqual((left, top), ((cx_full - width) // 2, (cy_full - height) // 2))
                _, size = wait_for_picture(player, picture_at(FIRST_PICTURE_RED_BLUE, [(227, 45), (20, 10)]))
                self.assertEqual(size, (width, height))
                SESSION.probe("key")
                self.assertEqual(SESSION.finish(player), 0, SESSION.player_log(player))
                self.assertEqual(temporary_copies(), [])

    def test_project_file_plays_full_screen_showing_its_own_pictures(self):
        with SESSION.running_player(windows_path(self.project)) as player:
            self.assertEqual([int(v) for v in SESSION.probe("client").split()[:4]], [*SCREEN, 0, 0])
            # The file's first slide shows the picture the embedded demo shows second. It is
            # fitted across the screen's width, centred; the camera wanders inside it, so
            # red and blue are what every one of its pixels has.
            pixel, size = wait_for_picture(
                player, picture_at(SECOND_PICTURE_RED_BLUE, [(512, 384), (300, 384), (700, 400)]))
            self.assertEqual(size, SCREEN)
            # Above and below the picture: black bars of one height.
            bars = [next(y for y in rows if pixel(512, y) != (0, 0, 0))
                    for rows in (range(SCREEN[1]), range(SCREEN[1] - 1, -1, -1))]
            self.assertGreater(bars[0], 100)
            self.assertLessEqual(abs(bars[0] - (SCREEN[1] - 1 - bars[1])), 1, bars)
            SESSION.probe("key")
            self.assertEqual(SESSION.finish(player), 0, SESSION.player_log(player))
            self.assertEqual(temporary_copies(), [])

    def test_wrong_signature_shows_one_message_box_and_ends_with_1(self):
        project = os.path.join(ARGS.scratch, "wrong.prj")
        with open(self.project, "rb") as f:
            demo = f.read()
        with open(project, "wb") as f:
            f.write(demo.replace("KTR v 5.0.0".encode("utf-16-le"), "KTR v 4.0.0".encode("utf-16-le"), 1))
        with SESSION.running_player(windows_path(project)) as player:
            count, text = SESSION.probe("messagebox").splitlines()[:2]
            self.assertEqual(count, "1")
            self.assertEqual(text, "Cannot open file: Wrong file format.")
            self.assertEqual(SESSION.finish(player), 1, SESSION.player_log(player))


def main():
    global ARGS, SESSION
    ARGS, rest = parse_arguments()
    SESSION = WineSession(ARGS)
    ARGS.state = SESSION.state
    SESSION.open()
    # What Wine played in earlier runs; nothing here reads it. Copies an earlier run's
    # killed player left would be taken for this run's.
    for leftover in [os.path.join(ARGS.state, "audio-out.raw"), *temporary_copies()]:
        if os.path.exists(leftover):
            os.remove(leftover)
    return SESSION.run_tests(rest)


if __name__ == "__main__":
    sys.exit(main())
