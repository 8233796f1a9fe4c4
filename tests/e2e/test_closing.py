"""Ending the program while its workers are busy: closed through its own
window during a download whose file server stalls, on a loaded machine, it
is gone within seconds, abandons no worker, and leaves every listed file as
it was or whole, which the next run completes; killed from outside in the
middle of a download, it leaves no listed file cut short either.

close_soak.py repeats these, and closes at other moments, by hand."""
import hashlib
import json
import os
import signal
import subprocess
import sys
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

from orvane_e2e import TIME_SCALE, ProgramTestCase, process_ended, program_processes, wait_until
from person import MAIN_CLOSE, check_client, close_main_page, game_root, install_game, start_signed_in
from ui_texts import CLOSE_QUESTION, FILE_FAILED, FINISHED, OK, START_DOWNLOAD

# What a close may take, from the confirmation to the process being gone.
EXIT_WITHIN_S = 5
# How long a close that overran is still timed, so a hang shows its length.
TIMED_UP_TO_S = 30
PART_SUFFIX = ".orvane-part"
LOG_ABANDONED = "在停止等待内未结束，已放弃"
DOWNLOAD_WORKERS = 4
BUSY_LOOPS = 2


def say(text):
    print(text, file=sys.stderr, flush=True)


def pattern(seed, size):
    """size bytes that no other seed's bytes begin with."""
    block = hashlib.sha256(seed.encode()).digest()
    return (block * (size // len(block) + 1))[:size]


def stalled_client():
    """A small client, and older bytes for some of its files."""
    files = {"Data/Paks/pak%02d.bin" % i: pattern("pak%d" % i, 64 * 1024 * (1 + i % 4)) for i in range(10)}
    files["MirM.exe"] = b"MZ closing test client\r\n"
    old = {name: b"old copy of " + name.encode() + b"\r\n" for name in ("MirM.exe", "Data/Paks/pak01.bin",
                                                                          "Data/Paks/pak06.bin")}
    return files, old


def large_client():
    """A client large enough that a kill finds transfers under way, with
    older bytes for files early and late in its list."""
    files = {"Data/Paks/big%02d.bin" % i: pattern("big%d" % i, 6 << 20) for i in range(16)}
    files["Data/说明.txt"] = "客户端说明\r\n".encode("utf-8")
    old = {name: b"old copy of " + name.encode() + b"\r\n" for name in (
        "Data/Paks/big00.bin", "Data/Paks/big05.bin", "Data/Paks/big13.bin", "Data/说明.txt")}
    return files, old


def publish(demo, files):
    """Puts the files and their list on the file server, unless the list
    there is already this one; returns the list's entries."""
    entries = [{"file": name.replace("/", "\\"), "md5": hashlib.md5(data).hexdigest()} for name, data in files.items()]
    listed = json.dumps(entries, ensure_ascii=False).encode("utf-8")
    try:
        with urllib.request.urlopen(demo.files_url + "filelist.json", timeout=30) as answer:
            if answer.read() == listed:
                return entries
    except urllib.error.HTTPError:
        pass
    for name, data in files.items():
        demo.put_file(urllib.parse.quote("client/" + name), data)
    demo.put_file("filelist.json", listed)
    return entries


def config_downloading_from(demo, prefix):
    """The configuration reply with the game files fetched from prefix."""
    files = demo.files_url
    return {"downloadurl_prefix": prefix, "filelist_url_prefix": files, "file_url": "filelist.json",
            "home": files + "web/index.html"}


def local_path(wine, name):
    return os.path.join(game_root(wine), "client", *name.split("/"))


def write_old_copies(wine, old):
    for name, data in old.items():
        path = local_path(wine, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)


def part_files(wine):
    found = []
    for folder, _, names in os.walk(os.path.join(game_root(wine), "client")):
        found += [os.path.join(folder, n) for n in names if n.endswith(PART_SUFFIX)]
    return found


def file_state(path, new, old):
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return "absent"
    if data == new:
        return "complete"
    if data == old:
        return "old"
    if new.startswith(data):
        return "the first %d of %d new bytes" % (len(data), len(new))
    return "%d other bytes" % len(data)


def files_not_as_before_or_whole(wine, files, old):
    """{name: what is there} for every listed file that is neither as it
    was before the run (its old bytes, or absent) nor the whole new file."""
    wrong = {}
    for name, new in files.items():
        state = file_state(local_path(wine, name), new, old.get(name))
        if state not in ("complete", "old" if name in old else "absent"):
            wrong[name] = state
    return wrong


def wait_gone(program, since, limit):
    """Seconds from since until the program's processes are gone; None when
    they are still there after limit s."""
    deadline = since + limit
    try:
        program.process.wait(max(0.0, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        return None
    # A copy the program started itself would be a process of its own.
    while program_processes():
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.02)
    return time.monotonic() - since


def close_and_time(program, window, close_button=MAIN_CLOSE):
    """Closes through the window's close button and its confirmation; the
    seconds from the confirming click until the process is gone, None for
    a hang."""
    program.click(*close_button, window)
    box = program.message_box()
    program.wait_text(CLOSE_QUESTION)
    ok = program.settled_rect(CLOSE_QUESTION, OK)
    confirmed = time.monotonic()
    program.click_rect(ok, box)
    return wait_gone(program, confirmed, TIMED_UP_TO_S * TIME_SCALE)


class ClosingTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        install_game(self.wine)

    def start_busy_loops(self):
        """Loops that keep the machine's cores busy until the test ends."""
        for _ in range(BUSY_LOOPS):
            loop = subprocess.Popen(["sh", "-c", "while :; do :; done"], stdin=subprocess.DEVNULL)
            self.addCleanup(loop.wait, 10)
            self.addCleanup(loop.kill)

    def check_exit(self, program, seconds):
        self.assertIsNotNone(seconds, "the program still ran %d s after the close was confirmed" % TIMED_UP_TO_S)
        self.assertLessEqual(seconds, EXIT_WITHIN_S * TIME_SCALE, "the close took %.2f s" % seconds)
        self.assertEqual(program.process.returncode, 0)
        self.assertEqual([line for line in self.wine.log_lines() if LOG_ABANDONED in line], [])

    def close_during_stalled_download(self):
        """Closes while every worker waits on a stalled transfer; the
        close's length in s. The files stay as they were."""
        files, old = stalled_client()
        publish(self.demo, files)
        write_old_copies(self.wine, old)
        self.demo.set(config=config_downloading_from(self.demo, self.demo.files_url + "stall/client/"))
        program, window = start_signed_in(self)
        self.start_busy_loops()
        program.click_text(START_DOWNLOAD, window)
        wait_until("a part file for each worker's stalled transfer",
                   lambda: len(part_files(self.wine)) >= min(DOWNLOAD_WORKERS, len(files)), 60)
        seconds = close_and_time(program, window)
        self.check_exit(program, seconds)
        self.assertEqual(files_not_as_before_or_whole(self.wine, files, old), {})
        return seconds

    def kill_during_download(self, complete_before_kill):
        """Kills the program once that many files are in place and another
        is at most half fetched; the seconds until it is gone."""
        files, old = large_client()
        publish(self.demo, files)
        write_old_copies(self.wine, old)
        program, window = start_signed_in(self)
        program.click_text(START_DOWNLOAD, window)

        def size(path):
            try:
                return os.stat(path).st_size
            except FileNotFoundError:
                return -1

        def mid_transfer():
            complete = sum(size(local_path(self.wine, n)) == len(d) for n, d in files.items())
            if complete == len(files):
                raise AssertionError("the download ended before the kill: the client is too small for this machine")
            return complete >= complete_before_kill and any(
                0 < size(local_path(self.wine, n) + PART_SUFFIX) <= len(d) // 2 for n, d in files.items())

        wait_until("%d files in place and another half fetched at most" % complete_before_kill, mid_transfer, 120,
                   interval=0.01)
        pids = program_processes()
        killed = time.monotonic()
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        wait_until("the killed program to be gone", lambda: all(process_ended(p) for p in pids) and not program.running(),
                   10)
        seconds = time.monotonic() - killed
        self.assertTrue(part_files(self.wine), "no transfer was cut by the kill")
        self.assertEqual(files_not_as_before_or_whole(self.wine, files, old), {})
        return seconds

    def test_a_close_during_a_stalled_download_ends_in_time_and_the_next_run_completes_the_files(self):
        say("the closed program was gone %.2f s after the confirmation" % self.close_during_stalled_download())
        files, _ = stalled_client()
        self.demo.set(config=config_downloading_from(self.demo, self.demo.files_url + "client/"))
        program, window = start_signed_in(self)
        program.click_text(START_DOWNLOAD, window)
        program.answer_box(FINISHED, OK, 120)
        self.assertFalse(program.has_drawn(FILE_FAILED), "a file failed in the run after the close")
        entries = [{"file": n, "md5": hashlib.md5(d).hexdigest()} for n, d in files.items()]
        self.assertEqual([f for f, ok in check_client(self.wine, entries) if not ok], [])
        self.assertEqual(part_files(self.wine), [])
        close_main_page(self, program, window)

    def test_a_kill_during_a_download_leaves_every_file_as_it_was_or_whole(self):
        seconds = self.kill_during_download(complete_before_kill=2)
        say("the killed program was gone after %.2f s" % seconds)


if __name__ == "__main__":
    unittest.main()
