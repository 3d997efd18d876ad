#!/usr/bin/env python3
"""The long-file benchmarks' own parts: the generated files hold what the
measurements count on, the screen tests see the right moments, and the
verdicts compare the right way."""
import os
import subprocess
import sys
import tempfile
import unittest

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
import long_files  # noqa: E402


class GeneratedFiles(unittest.TestCase):
    LINES = 3000

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        subprocess.run([sys.executable, os.path.join(BENCH, "gen_long.py"), cls.tmp.name,
                        str(cls.LINES)], check=True)
        with open(os.path.join(cls.tmp.name, "log_%d.txt" % cls.LINES), "rb") as f:
            cls.log = f.read()
        cls.lines = cls.log.decode().split("\n")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def read(self, name):
        with open(os.path.join(self.tmp.name, name)) as f:
            return f.read()

    def test_log_lines_are_numbered_and_of_log_lengths(self):
        self.assertEqual(self.lines[-1], "")
        body = self.lines[:-1]
        self.assertEqual(len(body), self.LINES)
        for number, line in enumerate(body, 1):
            self.assertTrue(line.startswith(long_files.LINE_ID % number), line)
            self.assertTrue(20 <= len(line) <= 200, (number, len(line)))
        mean = len(self.log) / self.LINES
        self.assertTrue(90 <= mean <= 110, mean)

    def test_searched_texts_occur_where_the_benchmarks_expect(self):
        needles = dict(line.split("=", 1) for line in self.read("needles.txt").splitlines())
        body = self.lines[:-1]
        self.assertFalse(any(needles["NOWHERE"] in line for line in body))
        having = [n for n, line in enumerate(body, 1) if needles["ONE_IN_100"] in line]
        self.assertEqual(having, list(range(38, self.LINES + 1, 100)))
        strings = self.read("strings100.del").splitlines()
        self.assertEqual(len(set(strings)), 100)
        found = [s for s in strings if any(s in line for line in body)]
        self.assertEqual(sorted(found), ["diskfull", "kvmfault", "oomkill"])

    def test_empty_file_and_second_run_give_the_same_bytes(self):
        self.assertEqual(self.read("empty_%d.txt" % self.LINES), "\n" * self.LINES)
        with tempfile.TemporaryDirectory() as other:
            subprocess.run([sys.executable, os.path.join(BENCH, "gen_long.py"), other,
                            str(self.LINES)], check=True)
            with open(os.path.join(other, "log_%d.txt" % self.LINES), "rb") as f:
                self.assertEqual(f.read(), self.log)


class ScreenTests(unittest.TestCase):
    def test_count_shown(self):
        cases = [
            ("<   Loading file, please stand by . . .    log_100000.txt", False),
            ("   4 < Current Line  Start:  1  Stop:  1  Lines 100000  log.txt", True),
            ("   4 < Current Line  Start:  1  Stop:  1  Lines 100,000  log.txt", True),
            ("   4 < Current Line  Start:  1  Stop:  1  Lines  9998  log_100000.txt", False),
            ("   4 < Start: 1  Stop: 1  100000  log.txt", True),
            ("   4 < Start: 1  Stop: 1  1000000  log.txt", False),
            ("   4 < Start: 1  Stop: 1  42%  log.txt", False),
        ]
        test = long_files.count_shown(100000)
        for row, shown in cases:
            with self.subTest(row=row):
                self.assertEqual(test([row, " 00000001 text"]), shown)

    def test_load_ended(self):
        cases = [
            ("   4 <      Loading file, please stand by . . .     log.txt", False),
            ("   4 < Loading 42 %  Lines 4200000  log.txt", False),
            ("   4 < Current Line  Start:  1  Stop:  1  Lines 38528  log.txt", True),
            ("   4 < Current Line  Start:  1  Stop:  1  Lines 10000000  log.txt", True),
        ]
        test = long_files.load_ended(10000000)
        for row, ended in cases:
            with self.subTest(row=row):
                self.assertEqual(test([row]), ended)

    def test_a_string_shown_apart_from_the_page(self):
        page = [" 00000003 kvmfault 00:00:23.757 DEBUG db: erved retry"]
        box = ["0║  kvmfault                 ║ea"]
        self.assertFalse(long_files.shown_apart(page, ["kvmfault", "oomkill"]))
        self.assertTrue(long_files.shown_apart(page + box, ["kvmfault"]))
        self.assertTrue(long_files.shown_apart([" 00000007 oomkill  kvmfault"], ["kvmfault"]))

    def test_first_page_needs_its_first_and_23rd_lines(self):
        page = [" %s text" % (long_files.LINE_ID % n) for n in range(1, 25)]
        self.assertTrue(long_files.first_page(["status"] + page))
        self.assertFalse(long_files.first_page(["status"] + page[:22]))
        self.assertFalse(long_files.first_page(["status"] + page[1:]))


class Verdicts(unittest.TestCase):
    def test_rows(self):
        cases = [  # kivo, peer, target, limit, result column
            (0.3, 0.1, "ratio", 3.0, "met"),
            (0.31, 0.1, "ratio", 3.0, "**missed**"),
            (0.0105, 0.010, "plus", 0.0005, "met"),
            (0.0106, 0.010, "plus", 0.0005, "**missed**"),
            (0.0099, None, "under", 0.010, "met"),
            (0.010, None, "under", 0.010, "**missed**"),
            (None, 0.1, "ratio", 1.5, ""),
        ]
        for kivo, peer, target, limit, result in cases:
            with self.subTest(kivo=kivo, target=target):
                row = long_files.Results()._row("x", kivo, "grep", peer, target, limit)
                self.assertEqual(row[-1], result)
                if kivo is None:
                    self.assertEqual(row[1], "not available")

    def test_memory_rows(self):
        res = long_files.Results()
        met = res._row("m", 1250, "%s bytes", 1024 * 1000, "memory", (1.25, "x"))
        missed = res._row("m", 1251, "%s bytes", 1024 * 1000, "memory", (1.25, "x"))
        self.assertEqual((met[-1], missed[-1]), ("met", "**missed**"))
        self.assertEqual(met[2], "1,024,000 bytes")


if __name__ == "__main__":
    unittest.main()
