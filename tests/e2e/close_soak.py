#!/usr/bin/env python3
"""Closes and kills the program many times, by hand, and says how long each
close took and whether any left a worker or a file behind.

    bash scripts/test-display.sh python3 tests/e2e/close_soak.py --closes 50 --kills 20 [--kinds scan,...] [--build DIR]

Each close goes through the main window's close button and its
confirmation, with two busy loops on the machine, at one of three moments
in turn:
  download  every worker waits on a transfer that the file server stalls
            (test_closing.py's first row, without the repairing run after);
  scan      the game locator scans the drives (no game registered; drives
            of many folders are mapped before Wine starts, so the scan lasts);
  sign-in   the SMS sign-in waits for a service that never answers.
A close passes when the process is gone within 5 s of the confirmation,
with exit code 0 and no worker abandoned in the log; a download close also
leaves every listed file as it was. Each kill ends the program with SIGKILL
in the middle of a download (after 0 to 7 files are in place, varied) and
passes when every listed file is as it was or whole.

It prints one line per run and, at the end, the counts, the median and the
slowest close, and every failure; the evidence of a failed run is kept in
<build>/e2e-artifacts/<scenario>_<number>/. Exit status 0 only when every
run passed.

DIR is the build folder (default: ORVANE_BUILD_DIR, else build-x64 where this
machine runs no 32-bit code, else build). The soak takes the environment the
build gives its e2e tests (its CTest file) and starts the build's demo
service when none answers (stopping it at the end). It uses the e2e tests'
Wine prefix and the demo service, so never run it beside a test run.
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
CLOSE_KINDS = ("download", "scan", "sign-in")
# Folders of the mapped drive; each is listed once by the scan.
SCAN_FOLDERS = 50000


def default_build():
    if os.environ.get("ORVANE_BUILD_DIR"):
        return os.environ["ORVANE_BUILD_DIR"]
    runs_32bit = subprocess.run(["bash", os.path.join(SOURCE, "scripts", "runs-32bit.sh")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    return os.path.join(SOURCE, "build" if runs_32bit else "build-x64")


def e2e_environment(build):
    """The variables CTest gives the build's e2e tests."""
    path = os.path.join(build, "tests", "CTestTestfile.cmake")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        sys.exit("close_soak: %s is missing: build first (scripts/build.sh)" % path)
    # CTest writes a test's name bracketed: [=[e2e_startup]=].
    match = re.search(r'set_tests_properties\((?:\[=\[)?e2e_\w+(?:\]=\])? PROPERTIES .*?ENVIRONMENT "([^"]*)"', text)
    if not match:
        sys.exit("close_soak: no e2e test environment in " + path)
    return dict(item.split("=", 1) for item in match.group(1).split(";") if "=" in item)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--closes", type=int, default=50, help="closes, the three moments in turn")
    parser.add_argument("--kills", type=int, default=20, help="kills during a download")
    parser.add_argument("--build", default=None, help="the build folder")
    parser.add_argument("--seed", type=int, default=33, help="varies the moment of each kill")
    parser.add_argument("--kinds", default=",".join(CLOSE_KINDS), help="the moments of the closes, in turn")
    return parser.parse_args()


ARGS = parse_arguments()
BUILD = os.path.abspath(ARGS.build or default_build())
os.environ.update(e2e_environment(BUILD))
sys.path.insert(0, HERE)

from orvane_e2e import PORT_BASE, TIME_SCALE, Demo, Wine, run, wait_until  # noqa: E402
from person import DEMO_MOBILE, FIRST_WINDOW_TIMEOUT, remove_game, start_signed_in  # noqa: E402
from test_closing import ClosingTest, close_and_time  # noqa: E402
from ui_texts import (ACCOUNT_HINT, CODE_HINT, COUNTDOWN, FIND_LAUNCHER, NO_LAUNCHER, SEND_CODE,  # noqa: E402
                      START_DOWNLOAD)

SIGN_IN_CLOSE = (362, 36)
SIGNING_IN = "正在登录..."
LOGIN = "/Speed/User/login"


class Soak(ClosingTest):
    """One run of the soak: a close at one moment, or a kill."""

    scan_drive = None

    def __init__(self, method, number, **params):
        super().__init__(method)
        self.number = number
        self.params = params
        self.seconds = None

    def id(self):
        return "%s.%s_%02d" % (type(self).__name__, self._testMethodName, self.number)

    @classmethod
    def setUpClass(cls):
        # Wine learns the drive letters when its server starts, and the
        # harness starts a fresh one: the drives are mapped before that.
        cls.scan_drive = ScanDrive(Wine())
        try:
            super().setUpClass()
        except BaseException:
            cls.scan_drive.remove()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.scan_drive.remove()
        super().tearDownClass()

    def check_exit(self, program, seconds):
        self.seconds = seconds
        super().check_exit(program, seconds)

    def close_download(self):
        self.close_during_stalled_download()

    def close_scan(self):
        remove_game(self.wine)
        program, window = start_signed_in(self)
        self.start_busy_loops()
        program.click_text(START_DOWNLOAD, window)
        program.wait_text(FIND_LAUNCHER, 30)
        self.assertFalse(program.has_drawn(NO_LAUNCHER), "the scan ended before the close")
        self.check_exit(program, close_and_time(program, window))
        self.assertFalse(program.has_drawn(NO_LAUNCHER), "the scan ended before the close")

    def close_sign_in(self):
        self.demo.fault("stall", path=LOGIN)
        program = self.start_program()
        window = program.main_window(FIRST_WINDOW_TIMEOUT)
        program.click_text(ACCOUNT_HINT, window)
        program.type_text(DEMO_MOBILE, window)
        program.click_text(SEND_CODE, window)
        program.wait_text(COUNTDOWN % 60, 10)
        code = wait_until("the SMS code", self.sms_code, 15)
        program.click_text(CODE_HINT, window)
        program.type_text(code, window)
        self.start_busy_loops()
        program.key("Return", window)
        wait_until("the sign-in to be held by the service", lambda: any(
            r["path"].rstrip("?") == LOGIN and r["status"] is None for r in self.demo.requests()), 30)
        program.wait_text(SIGNING_IN, 10)
        self.check_exit(program, close_and_time(program, window, SIGN_IN_CLOSE))

    def sms_code(self):
        try:
            return self.demo.sms_code(DEMO_MOBILE)
        except AssertionError:
            return None

    def kill(self):
        self.seconds = self.kill_during_download(self.params["complete"])


class ScanDrive:
    """Drives H: to W: of the prefix, each mapped to one folder of many empty
    folders while the soak runs, so the locator's drive scan, which lists
    every folder at a drive's root, lasts well beyond a close."""

    LETTERS = "hijklmnopqrstuvw"

    def __init__(self, wine):
        self.links = [os.path.join(wine.prefix, "dosdevices", letter + ":") for letter in self.LETTERS]
        self.folder = os.path.join(BUILD, "close-soak-drive")
        taken = [link for link in self.links if os.path.lexists(link)]
        if taken:
            raise SystemExit("close_soak: %s exists already; the drive is not the soak's to map" % taken[0])
        os.makedirs(self.folder, exist_ok=True)
        for i in range(SCAN_FOLDERS):
            os.makedirs(os.path.join(self.folder, "folder%05d" % i), exist_ok=True)
        for link in self.links:
            os.symlink(self.folder, link)

    def remove(self):
        for link in self.links:
            if os.path.islink(link):
                os.remove(link)
        shutil.rmtree(self.folder, ignore_errors=True)


class SoakResult(unittest.TestResult):
    """Prints a line per run and keeps what the summary needs."""

    def __init__(self):
        super().__init__()
        self.runs = []  # (kind, seconds or None, failure text or None)
        self.problem = None

    def startTest(self, test):
        super().startTest(test)
        self.problem = None
        self.started = time.monotonic()

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.problem = str(err[1]).splitlines()[0] if str(err[1]) else err[0].__name__

    def addError(self, test, err):
        super().addError(test, err)
        self.problem = "%s: %s" % (err[0].__name__, str(err[1]).splitlines()[0] if str(err[1]) else "")

    def stopTest(self, test):
        super().stopTest(test)
        if not isinstance(test, Soak):
            # A class fixture that failed: nothing ran.
            return
        kind = test.params["kind"]
        self.runs.append((kind, test.seconds, self.problem))
        what = "kill after %d in place" % test.params["complete"] if kind == "kill" else "close (%s)" % kind
        took = "gone after %.2f s" % test.seconds if test.seconds is not None else "no exit time"
        print("%3d %-24s %-22s %s  [%.0f s]" % (test.number, what, took, "FAILED: " + self.problem if self.problem
                                                else "ok", time.monotonic() - self.started), flush=True)


def summary(result):
    for label, kinds in (("closes", CLOSE_KINDS), ("kills", ("kill",))):
        runs = [r for r in result.runs if r[0] in kinds]
        if not runs:
            continue
        failed = [r for r in runs if r[2]]
        timed = sorted(r[1] for r in runs if r[1] is not None)
        print("%s: %d run, %d passed, %d failed" % (label, len(runs), len(runs) - len(failed), len(failed)))
        for kind in kinds:
            of_kind = [r[1] for r in runs if r[0] == kind and r[1] is not None]
            if of_kind and len(kinds) > 1:
                print("  %-9s %2d timed: median %.2f s, slowest %.2f s" % (
                    kind, len(of_kind), statistics.median(of_kind), max(of_kind)))
        if timed:
            print("  all       %2d timed: median %.2f s, slowest %.2f s" % (len(timed), statistics.median(timed),
                                                                          timed[-1]))
    problems = [(test.id(), text) for test, text in result.failures + result.errors]
    for name, text in problems:
        print("FAILED %s:\n%s" % (name, text.rstrip()))
    print("time scale %g, build %s" % (TIME_SCALE, BUILD))


def demo_running(demo):
    try:
        demo.ping()
        return True
    except (OSError, AssertionError):
        return False


def main():
    demo = Demo()
    started_demo = False
    if not demo_running(demo):
        env = dict(os.environ, ORVANE_DEMO_PORT_BASE=str(PORT_BASE))
        run(["bash", os.path.join(SOURCE, "scripts", "demo-service.sh"), "start", os.path.join(BUILD, "demo")],
            timeout=120, env=env)
        started_demo = True
    kinds = [kind for kind in ARGS.kinds.split(",") if kind]
    unknown = [kind for kind in kinds if kind not in CLOSE_KINDS]
    if unknown or not kinds:
        sys.exit("close_soak: --kinds takes some of " + ",".join(CLOSE_KINDS))
    tests = [Soak("close_" + kinds[i % len(kinds)].replace("-", "_"), i + 1, kind=kinds[i % len(kinds)])
             for i in range(ARGS.closes)]
    moments = random.Random(ARGS.seed)
    tests += [Soak("kill", ARGS.closes + i + 1, kind="kill", complete=moments.randrange(8)) for i in range(ARGS.kills)]
    result = SoakResult()
    try:
        unittest.TestSuite(tests).run(result)
    finally:
        if started_demo:
            run(["bash", os.path.join(SOURCE, "scripts", "demo-service.sh"), "stop", os.path.join(BUILD, "demo")],
                timeout=120, env=dict(os.environ, ORVANE_DEMO_PORT_BASE=str(PORT_BASE)), check=False)
    summary(result)
    return 0 if result.wasSuccessful() and len(result.runs) == len(tests) else 1


if __name__ == "__main__":
    sys.exit(main())
