"""A release end to end (run by tests/release/release-check.sh): the
version the users have now takes the released program file from the demo
service as the release's version reply offers it, checks its "file_sig"
and hands over to it; the release with one byte changed after signing is
refused, by the program and by osslsigncode.

ORVANE_RELEASE_DIR: the release folder (scripts/release.sh); ORVANE_PROGRAM:
its OrvaneBox.exe; ORVANE_PROGRAM_PREVIOUS: the earlier version, built with
the same settings and a lower version code; ORVANE_RELEASE_CA: the root CA
of the Authenticode certificate."""
import json
import os
import subprocess
import tempfile
import unittest

from orvane_e2e import MAIN_SIZE, PROGRAM, ProgramTestCase, program_processes, wait_until, windows_of_size
from ui_texts import LOG_BAD_SIGNATURE, LOG_VERSION, OK, START_UPDATE, UPDATE_FAILED, UPDATE_PROMPT

RELEASE_DIR = os.environ["ORVANE_RELEASE_DIR"]
PREVIOUS = os.environ["ORVANE_PROGRAM_PREVIOUS"]
RELEASE_CA = os.environ["ORVANE_RELEASE_CA"]
VERSION = "/Speed/Config/checkVersion"
CONFIG = "/Speed/Config/getConfig"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def authenticode_verifies(data):
    with tempfile.NamedTemporaryFile(suffix=".exe") as copy:
        copy.write(data)
        copy.flush()
        return subprocess.run(["osslsigncode", "verify", "-CAfile", RELEASE_CA, "-in", copy.name],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120).returncode == 0


class ReleaseTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.released = read(PROGRAM)
        self.reply_file = read(os.path.join(RELEASE_DIR, "version-reply.json"))
        self.reply = json.loads(self.reply_file)["version"]
        self.previous = read(PREVIOUS)
        self.installed = self.install_copy("orvane-e2e/release", PREVIOUS)
        self.downloaded = os.path.join(self.wine.temp_dir(), "OrvaneBox.exe")

    def offer(self, served):
        """The release's version reply, loaded as the file is, with served
        at the place its file_url names."""
        base = self.demo.files_url
        self.assertTrue(self.reply["file_url"].startswith(base), self.reply["file_url"])
        self.demo.put_file(self.reply["file_url"][len(base):], served)
        self.demo.set_json(self.reply_file)

    def start_installed(self):
        return self.start_program(self.wine.windows_path(self.installed))

    def test_earlier_version_takes_the_release_and_hands_over(self):
        self.assertEqual(self.reply["size"], len(self.released))
        self.offer(self.released)
        program = self.start_installed()
        program.answer_box(UPDATE_PROMPT, START_UPDATE)
        self.assertEqual(program.wait_exit(60), 0)
        wait_until("the program file to be the release", lambda: read(self.installed) == self.released, 60)
        self.assertEqual(read(self.downloaded), self.released)

        def checked_then_configured():
            paths = self.demo.api_paths()
            second_check = [i for i, path in enumerate(paths) if path == VERSION][1:2]
            return second_check and CONFIG in paths[second_check[0]:]
        wait_until("the release's version check and configuration", checked_then_configured, 60)
        window = wait_until("the release's window", lambda: next(iter(windows_of_size(MAIN_SIZE)), None), 30)
        lines = self.wine.log_lines()
        self.assertTrue(any(line.endswith(LOG_VERSION + "5") for line in lines), lines)
        self.assertTrue(any(line.endswith(LOG_VERSION + self.reply["check_code"]) for line in lines), lines)
        self.close_by_button(program, window)
        wait_until("the release to end", lambda: not program_processes(), 30)

    def test_release_with_a_byte_changed_after_signing_is_refused(self):
        at = self.released.index(b"DOS mode")
        changed = self.released[:at] + b"d" + self.released[at + 1:]
        self.assertTrue(authenticode_verifies(self.released))
        self.assertFalse(authenticode_verifies(changed))
        self.offer(changed)
        program = self.start_installed()
        program.answer_box(UPDATE_PROMPT, START_UPDATE)
        program.answer_box(UPDATE_FAILED, OK)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(program_processes(), [])
        self.assertEqual(read(self.installed), self.previous)
        self.assertFalse(os.path.exists(self.downloaded))
        self.assertTrue(any(LOG_BAD_SIGNATURE in line for line in self.wine.log_lines()))


if __name__ == "__main__":
    unittest.main()
