#!/usr/bin/env python3
"""A test program's result outlives its process, under Wine:

    process_end_check.py --wine-run WINE_RUN --state DIR --program PROCESS_END_PROBE.exe \
                         --scratch DIR [TEST...]

A program whose test fails ends with exit code 1, and one whose tests pass ends with 0 with
what its exit-time destructors wrote there: a file, a file left open, and the standard
output. One that waits past an exit deadline ends with the deadline's code, without its
exit-time destructors. Every test program ends through the same code, so a change that ended them all
with 0, or before their destructors, would otherwise leave every run green. TEST names a
test class to run alone.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
import unittest

ARGS = None


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_probe(test, witness, last_line="", timeout=300):
    """The probe's exit code and standard output, running `test` alone. The output goes
    through a file: a Wine server the probe starts lives on with its output handles, so a
    pipe would not close when the probe ends. The output reaches the file through copies
    that may still run after the probe has ended: it is read until `last_line` ends it, or
    for 30 s."""
    shutil.rmtree(witness, ignore_errors=True)
    os.makedirs(witness)
    output_path = os.path.join(ARGS.scratch, "output.txt")
    with open(output_path, "w") as output:
        code = subprocess.run([ARGS.wine_run, "--state", ARGS.state, ARGS.program, f"--gtest_filter=ProcessEndProbe.{test}"],
                              stdout=output, stderr=subprocess.DEVNULL, timeout=timeout,
                              env=dict(os.environ, SP_EXIT_WITNESS=windows_path(witness))).returncode
    deadline = time.monotonic() + 30
    while not read(output_path).endswith(last_line) and time.monotonic() < deadline:
        time.sleep(0.2)
    return code, read(output_path)


def read(path):
    with open(path) as f:
        return f.read()


class FailingTestTest(unittest.TestCase):
    def test_a_program_whose_test_fails_ends_with_1(self):
        code, output = run_probe("Fails", os.path.join(ARGS.scratch, "failing"), "written by a destructor\n")
        self.assertIn("[  FAILED  ] ProcessEndProbe.Fails", output)
        self.assertEqual(code, 1, output)


class ExitDestructorsTest(unittest.TestCase):
    def test_what_the_exit_time_destructors_write_is_there_after_the_end(self):
        witness = os.path.join(ARGS.scratch, "passing")
        code, output = run_probe("Passes", witness, "written by a destructor\n")
        self.assertEqual(code, 0, output)
        self.assertEqual(read(os.path.join(witness, "destructed.txt")), "destructed\n")
        self.assertEqual(read(os.path.join(witness, "unclosed.txt")), "flushed at the end\n")
        self.assertTrue(output.endswith("written by a destructor\n"), output)


class ExitDeadlineTest(unittest.TestCase):
    def test_a_program_that_waits_past_its_deadline_ends_with_the_deadlines_code(self):
        witness = os.path.join(ARGS.scratch, "waiting")
        # Its deadline is half a second: a minute is plenty on a loaded machine.
        code, output = run_probe("WaitsPastItsDeadline", witness, timeout=60)
        self.assertEqual(code, 3, output)
        self.assertFalse(os.path.exists(os.path.join(witness, "destructed.txt")))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--wine-run", "--state", "--program", "--scratch"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    os.makedirs(ARGS.scratch, exist_ok=True)
    result = unittest.main(module="__main__", argv=[sys.argv[0], *rest], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
