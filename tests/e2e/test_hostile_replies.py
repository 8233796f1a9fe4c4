"""Replies and files from outside that are malformed, oversized or oddly
named, met by the real program: a reply the program cannot read takes its
call's failure path at once, one file that fails fails only itself, and the
program never falls over."""
import hashlib
import json
import random
import re
import string
import sys
import time
import unittest
import urllib.parse

from orvane_e2e import (BOX_SIZE, ProgramTestCase, end_processes, program_processes, wait_until,
                        windows_of_size)
from person import FIRST_WINDOW_TIMEOUT, check_client, close_main_page, install_game, start_signed_in
from ui_texts import (ACCOUNT_HINT, CONFIG_FAILED, FILE_FAILED, FINISHED, LIST_FAILED, OK,
                      START_DOWNLOAD, UNDERSTOOD, VERSION_FAILED)

VERSION = "/Speed/Config/checkVersion"
CONFIG = "/Speed/Config/getConfig"
ARTICLES = "/Speed/Config/getArticles"
# What the reply limits must allow, measured from the request's arrival.
FAILURE_WITHIN_S = 30


def say(text):
    print(text, file=sys.stderr, flush=True)


def publish(demo, files):
    """Puts the files (name -> bytes, in list order) and their list on the
    file server; returns the list's entries."""
    entries = []
    for name, data in files.items():
        demo.put_file(urllib.parse.quote("client/" + name), data)
        entries.append({"file": name.replace("/", "\\"), "md5": hashlib.md5(data).hexdigest()})
    demo.put_file("filelist.json", json.dumps(entries, ensure_ascii=False).encode("utf-8"))
    return entries


def ordinary_files(count, prefix="Data/Paks/pak"):
    return {"%s%02d.bin" % (prefix, i): hashlib.sha256(b"%d" % i).digest() * (1024 * (1 + i % 4)) for i in range(count)}


def first_shown(program, texts, since, timeout):
    """The first of texts drawn after the first `since` draws; so a test
    that meets the wrong outcome says which at once instead of waiting out
    the right one."""
    def shown():
        return next((t for t, _ in program.drawn_texts()[since:] if t in texts), None)
    return wait_until("one of " + " / ".join(texts), shown, timeout)


def requested_uris(demo, prefix):
    return [entry["uri"] for entry in demo.files_log() if entry["uri"].startswith(prefix)]


class HostileRepliesTest(ProgramTestCase):
    def setUp(self):
        super().setUp()
        install_game(self.wine)

    def run_to_the_end(self, program, window, button):
        """Starts a download run with the button and answers its end's box;
        whether a file failed on the way."""
        since = len(program.drawn_texts())
        program.click_rect(button, window)
        # The run goes on behind a failure's box, and its end's box may come
        # before the first is painted; with two boxes up the test fails
        # anyway, after looking at what arrived, and leaves them.
        first_shown(program, (FINISHED,), since, 120)
        failed = FILE_FAILED in [t for t, _ in program.drawn_texts()[since:]] or len(windows_of_size(BOX_SIZE)) > 1
        if not failed:
            program.answer_box(FINISHED, OK, 30)
        return failed

    def answered(self, path):
        return [r for r in self.demo.requests() if r["path"].rstrip("?") == path and r["status"] is not None]

    # -- start-up replies ---------------------------------------------------

    def test_a_deeply_nested_article_list_shows_no_links_and_the_program_runs_on(self):
        # A usable article beside an array nested 2,000 deep: the whole
        # reply is refused, not read in part, and the window thread lives on.
        page = self.demo.files_url + "web/article-1.html"
        usable = json.dumps({"title": "正常文章", "url": page}, ensure_ascii=False)
        buried = json.dumps({"title": "深处的文章", "url": page}, ensure_ascii=False)
        self.demo.set(articles="[%s,%s%s%s]" % (usable, "[" * 2000, buried, "]" * 2000))
        program, window = start_signed_in(self)
        wait_until("the article list to be answered", lambda: self.answered(ARTICLES), 30)
        # A round trip to the window thread, well after the reply came.
        report = self.wine.window_report()
        self.assertRegex(report, r"class=CMainWnd .* responds=1",
                         "the main window is gone or does not answer after the article list came:\n" + report)
        self.assertTrue(program.running(), "the program ended after the article list came")
        # The close click is input, which the window thread takes only after
        # what the article worker posted before it.
        close_main_page(self, program, window)
        drawn = {text for text, _ in program.drawn_texts()}
        self.assertNotIn("正常文章", drawn)
        self.assertNotIn("深处的文章", drawn)

    def test_oversized_replies_take_the_calls_failure_path_within_seconds(self):
        files = self.demo.files_url
        noise = random.Random(26)
        config = {"downloadurl_prefix": files + "client/", "filelist_url_prefix": files, "file_url": "filelist.json",
                  "home": files + "web/index.html"}
        cases = [
            # nginx compresses the reply (the program asks for gzip): a small
            # body on the wire that decodes to over 128 KiB.
            ("version reply over 128 KiB once decoded", VERSION, VERSION_FAILED, True,
             lambda: self.demo.fault({"envelope": {"padding": "x" * (160 * 1024)}}, path=VERSION)),
            # Random letters barely compress: over the limit as sent too.
            ("version reply over 128 KiB as sent", VERSION, VERSION_FAILED, False,
             lambda: self.demo.fault({"envelope": {"padding": "".join(
                 noise.choice(string.ascii_letters) for _ in range(256 * 1024))}}, path=VERSION)),
            # About 300 encrypted blocks in a reply well under 128 KiB.
            ("configuration data of 300 blocks", CONFIG, CONFIG_FAILED, False,
             lambda: self.demo.set(config=dict(config, padding="x" * 35000))),
        ]
        for name, path, text, compressed, arrange in cases:
            with self.subTest(name):
                self.demo.reset()
                arrange()
                program = self.start_program()
                try:
                    self.check_failure_box(program, name, path, text, compressed)
                finally:
                    end_processes(program_processes())

    def check_failure_box(self, program, name, path, text, compressed):
        shown = first_shown(program, (text, ACCOUNT_HINT), 0, FIRST_WINDOW_TIMEOUT)
        seen = time.time()
        self.assertEqual(shown, text, "the call went through")
        calls = self.answered(path)
        self.assertTrue(calls, "no %s request was answered" % path)
        took = seen - calls[0]["time"]
        say("%s: the failure box %.1f s after the first request" % (name, took))
        self.assertLess(took, FAILURE_WITHIN_S)
        if compressed:
            self.assertTrue(any(re.match(r"(?i)accept-encoding:.*gzip", line) for line in calls[0]["headers"]),
                            "the program did not offer gzip, so the reply was not compressed")
        program.answer_box(text, UNDERSTOOD)
        self.assertEqual(program.wait_exit(), 0)
        self.assertFalse(program.has_drawn(ACCOUNT_HINT))

    # -- the file list and the files ----------------------------------------

    def test_a_list_that_cannot_be_read_fails_the_list_and_the_button_works_again(self):
        good = publish(self.demo, ordinary_files(3))
        program, window = start_signed_in(self)
        button = program.wait_text(START_DOWNLOAD)
        cases = [
            ("an HTML error page served with status 200",
             b"<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
             b"<body><h1>502 Bad Gateway</h1></body></html>\n", "文件列表不可用：不是JSON"),
            ("a number beyond the double range", b'[{"file": "Data\\\\Paks\\\\pak00.bin", "md5": 1e999}]',
             "文件列表不可用：不是JSON"),
            ("a list cut short", json.dumps(good).encode()[:-10], "文件列表不可用：不是JSON"),
            ("JSON that is no list", b"null", "文件列表不可用：不是文件列表"),
            ("a list nested 100,000 deep", b"[" * 100000 + b"]" * 100000, "文件列表不可用：不是JSON"),
            # Refused while it arrives, for the size it announces.
            ("a list over 32 MiB", b"[" + json.dumps(good[0]).encode() + b" " * (33 << 20) + b"]",
             "(limit %d bytes)" % (32 << 20)),
        ]
        for name, text, log_says in cases:
            with self.subTest(name):
                self.demo.put_file("filelist.json", text)
                lists_before = len(requested_uris(self.demo, "/filelist.json"))
                seen = len(program.drawn_texts())
                logged = len(self.wine.log_lines())
                program.click_rect(button, window)
                shown = first_shown(program, (LIST_FAILED, FINISHED, FILE_FAILED), seen, 60)
                program.answer_box(shown, OK, 60)
                self.assertEqual(shown, LIST_FAILED)
                drawn = program.drawn_texts()[seen:]
                # The button's own text, last drawn in its place.
                self.assertEqual([t for t, r in drawn if r == button][-1:], [START_DOWNLOAD])
                self.assertEqual(len(requested_uris(self.demo, "/filelist.json")), lists_before + 1,
                                 "the click did not start a run that fetched the list")
                # The log says why.
                said = self.wine.log_lines()[logged:]
                self.assertTrue(any(log_says in line for line in said), said)
        # And the same button then runs a whole download.
        entries = publish(self.demo, ordinary_files(3))
        self.assertFalse(self.run_to_the_end(program, window, button), "a file failed")
        self.assertEqual([f for f, ok in check_client(self.wine, entries) if not ok], [])
        close_main_page(self, program, window)

    def test_names_that_need_encoding_arrive_and_do_not_spoil_the_files_after_them(self):
        # The spaced name comes first, so its worker has ordinary files after it.
        files = {"Data/a b.bin": b"spaced\r\n" * 3000}
        files.update(ordinary_files(20))
        files.update({
            "Data/x#1.bin": b"hash sign\r\n",
            "Data/%41.bin": b"percent four one\r\n",
            "Data/a+b.bin": b"plus\r\n",
            "Data/说明 文件.txt": "客户端说明\r\n".encode("utf-8"),
            "Data/semi;colon=1&2 ~.bin": b"reserved characters\r\n",
        })
        # What a name would mean if sent as it is, with other bytes.
        for decoy in ("client/Data/A.bin", "client/Data/x"):
            self.demo.put_file(decoy, b"decoy")
        entries = publish(self.demo, files)
        program, window = start_signed_in(self)
        failed = self.run_to_the_end(program, window, program.wait_text(START_DOWNLOAD))
        self.assertEqual([f for f, ok in check_client(self.wine, entries) if not ok], [])
        self.assertFalse(failed, "a file failed")
        expected = sorted("/client/" + urllib.parse.quote(name) for name in files)
        self.assertEqual(sorted(requested_uris(self.demo, "/client/")), expected)
        close_main_page(self, program, window)

    def test_a_transfer_cut_short_fails_only_its_own_file(self):
        # Files from the server's root, so the list can name a download that
        # the server cuts off after its first 4 KiB; it comes first, so its
        # worker has ordinary files after it.
        root = self.demo.files_url
        self.demo.set(config={"downloadurl_prefix": root, "filelist_url_prefix": root, "file_url": "filelist.json",
                              "home": root + "web/index.html"})
        entries = [{"file": "cut\\first.bin", "md5": "0" * 32}]
        entries += [dict(e, file="client\\" + e["file"]) for e in publish(self.demo, ordinary_files(16))]
        self.demo.put_file("filelist.json", json.dumps(entries).encode())
        program, window = start_signed_in(self)
        self.assertTrue(self.run_to_the_end(program, window, program.wait_text(START_DOWNLOAD)),
                        "the cut file did not fail")
        self.assertEqual([f for f, ok in check_client(self.wine, entries) if not ok], ["cut\\first.bin"])
        self.assertTrue(any("first.bin下载失败" in line for line in self.wine.log_lines()))

    def test_a_path_listed_twice_is_written_by_one_worker(self):
        big = hashlib.sha256(b"twice").digest() * (256 * 1024)
        files = {"Data/twice.bin": big}
        files.update(ordinary_files(6))
        entries = publish(self.demo, files)
        # The same file again: as the same text, with the other separator,
        # and in other letter case (which this server would not find).
        entries[1:1] = [dict(entries[0]), dict(entries[0], file="Data/twice.bin"),
                        dict(entries[0], file="DATA\\TWICE.BIN")]
        self.demo.put_file("filelist.json", json.dumps(entries).encode())
        program, window = start_signed_in(self)
        failed = self.run_to_the_end(program, window, program.wait_text(START_DOWNLOAD))
        # Once fetched, the later entries find it current.
        twice = [uri for uri in requested_uris(self.demo, "/client/") if uri.lower() == "/client/data/twice.bin"]
        self.assertEqual(twice, ["/client/Data/twice.bin"])
        self.assertFalse(failed, "a file failed")
        # Looked up here in the case it was stored in.
        self.assertEqual([f for f, ok in check_client(self.wine, entries[:3] + entries[4:]) if not ok], [])
        close_main_page(self, program, window)


if __name__ == "__main__":
    unittest.main()
