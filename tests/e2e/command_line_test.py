#!/usr/bin/env python3
"""The command line as a Linux user types it: the options, standard input
viewed through a pipe and its private copy removed at every way out, +LINE,
"--" and a path longer than DOS names hold, on a real terminal inside tmux
at 80x25.

Usage: command_line_test.py PATH_TO_KIVO
"""

import glob
import re
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

KIVO = None


class OptionsTest(unittest.TestCase):
    """Options answer before the program starts, without a terminal."""

    HELP_FIRST = "kivo - a full-screen viewer and line trimmer for text files"
    USAGE = ["Usage: kivo [-f] [+LINE] [--lines=N] [--] FILE...",
             "       COMMAND | kivo [+LINE] [--lines=N]"]

    def kivo(self, *args):
        return subprocess.run([KIVO] + list(args), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=30)

    def test_each_option_answers_with_its_output_and_status(self):
        help_out = lambda out: (out.splitlines()[0] == self.HELP_FIRST and
                                self.USAGE[0] in out.splitlines() and
                                "See kivo(1) for every key, the settings and the files."
                                in out.splitlines())
        version_out = lambda out: re.fullmatch(r"kivo \d+\.\d+\n", out) is not None
        empty = lambda text: text == ""

        def usage_err(option):
            return lambda err: err.splitlines() == (
                ['kivo: unknown option "%s"' % option] + self.USAGE +
                ['Try "kivo --help" for more.'])

        for args, status, out_ok, err_ok in (
                (["-h"], 0, help_out, empty),
                (["--help"], 0, help_out, empty),
                # An answer comes first, wherever the option stands.
                (["some-file", "-h"], 0, help_out, empty),
                (["+5", "--help", "-q"], 0, help_out, empty),
                (["--version"], 0, version_out, empty),
                (["-q", "file"], 2, empty, usage_err("-q")),
                (["file", "--colour"], 2, empty, usage_err("--colour")),
                (["--ver"], 2, empty, usage_err("--ver"))):
            with self.subTest(args=args):
                result = self.kivo(*args)
                self.assertEqual(result.returncode, status)
                self.assertTrue(out_ok(result.stdout), result.stdout)
                self.assertTrue(err_ok(result.stderr), result.stderr)


class TerminalTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.tmpdir = os.path.join(self.workdir, "tmp")
        os.mkdir(self.tmpdir)
        with open(os.path.join(self.workdir, "t.txt"), "w") as f:
            f.write("".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.shell_in(self.workdir, "export TMPDIR='%s'; " % self.tmpdir)

    def run_line(self, command):
        self.tmux.literal("%s; echo status=$?" % command)
        self.tmux.keys("Enter")

    def wait_status(self):
        return self.tmux.status()

    def kivo_pid(self):
        """The kivo process started under the pane's shell, at any depth."""
        pids = self.tmux.program_pids(KIVO)
        if not pids:
            raise AssertionError("no kivo under the pane's shell")
        return pids[0]

    def stdin_copies(self):
        return glob.glob(os.path.join(self.tmpdir, "*", "stdin"))

    def test_piped_text_is_viewed_from_a_private_copy_removed_at_exit(self):
        self.run_line("printf 'piped one\\npiped two\\n' | %s" % PROGRAM)
        lines = self.tmux.wait_text(1, " piped one")
        self.assertEqual(lines[0][64:77].strip(), "stdin")
        copies = self.stdin_copies()
        self.assertEqual(len(copies), 1)
        self.assertEqual(stat.S_IMODE(os.stat(copies[0]).st_mode), 0o600)
        self.assertEqual(stat.S_IMODE(os.stat(os.path.dirname(copies[0])).st_mode), 0o700)
        self.tmux.keys("F1")  # keys come from the terminal, not the pipe
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the export prompt")
        self.tmux.keys("Escape")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertEqual(os.listdir(self.tmpdir), [])

    def test_a_slow_stream_shows_at_once_what_has_come(self):
        # The second line comes once the test has seen the first on the page.
        go = os.path.join(self.workdir, "go")
        self.run_line("(printf 'slow one\\n'; until [ -e go ]; do sleep 0.05; done;"
                      " printf 'slow two\\n') | %s" % PROGRAM)
        lines = self.tmux.wait_text(1, " slow one")
        self.assertIn("Lines     1", lines[0])
        open(go, "w").close()
        lines = self.tmux.wait_for(lambda s: "Lines     2" in s[0], "the second line's count")
        self.assertEqual(lines[2][1:].rstrip(), "slow two")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertEqual(os.listdir(self.tmpdir), [])

    def test_the_copy_is_removed_when_a_signal_ends_the_program(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                self.tmux.clear()
                # Under a shell of its own: an interactive shell drops the rest
                # of the line when its command dies of SIGINT.
                self.run_line("bash -c 'cat t.txt | %s; echo status=$?'; :" % PROGRAM)
                self.tmux.wait_text(4, "►line 04")
                self.assertEqual(len(self.stdin_copies()), 1)
                os.kill(self.kivo_pid(), sig)
                self.assertEqual(self.wait_status(), "status=%d" % (128 + sig))
                self.assertEqual(os.listdir(self.tmpdir), [])

    def test_a_120_character_path_is_viewed_and_exported_into_through_its_drive(self):
        name = "worker-eu.log"
        start = os.path.join(self.workdir, "projects", "a-service", "logs")
        pad = 120 - len(start) - len("/") - len("/" + name)
        self.assertGreater(pad, 0, "the working directory is too long for the fixture")
        directory = os.path.join(start, "2026-12-22-" + "x" * (pad - 11))
        path = os.path.join(directory, name)
        self.assertEqual(len(path), 120)
        os.makedirs(directory)
        shutil.copy(os.path.join(self.workdir, "t.txt"), path)
        self.run_line("%s %s" % (PROGRAM, path))
        lines = self.tmux.wait_text(4, "►line 04")
        self.assertEqual(lines[0][64:77].strip(), name)
        self.tmux.keys("d")
        lines = self.tmux.wait_for(lambda s: "Bytes" in s[3], "the statistics box")
        self.assertTrue(lines[3][2:].startswith("║  %s  " % name), lines[3])
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: "Bytes" not in s[3], "the page again")
        self.tmux.keys("Up", "Up", "F7", "Down", "F8", "F1")
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the export prompt")
        self.tmux.literal("D:\\block.txt")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Enter Filename" not in s[23], "the page again")
        with open(os.path.join(directory, "block.txt"), "rb") as f:
            self.assertEqual(f.read(), b"line 02\nline 03\n")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")

    def test_a_stream_without_end_is_viewed_up_to_the_line_limit(self):
        self.run_line("yes | %s" % PROGRAM)
        lines = self.tmux.wait_for(lambda s: any("Line limit reached" in l for l in s),
                                   "the line-limit message")
        self.assertEqual(lines[1].rstrip(), " y")
        self.assertLessEqual(os.path.getsize(self.stdin_copies()[0]), 16 << 20)
        self.tmux.keys("Space")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertEqual(os.listdir(self.tmpdir), [])

    def test_without_a_file_or_a_pipe_the_usage_stays(self):
        self.run_line(PROGRAM)
        self.assertEqual(self.wait_status(), "status=1")
        self.assertIn("Usage:  TARNIV filename", self.tmux.screen())

    def test_a_lifted_table_views_two_million_piped_lines_to_the_end(self):
        self.run_line("seq 2000000 | %s --lines=0" % PROGRAM)
        self.tmux.wait_text(1, " 1")
        # End while the lines still arrive: the view keeps the end as the
        # rest comes, up to the last line.
        self.tmux.keys("End")

        def last_two(s):
            at = next((i for i, l in enumerate(s) if "End of File" in l), None)
            return None if at is None or at < 2 else [l.strip(" \u25ba") for l in s[at - 2:at]]

        self.tmux.wait_for(lambda s: last_two(s) == ["1999999", "2000000"], "the end of the text")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertFalse(any("cut after" in l for l in self.tmux.screen()))

    def test_a_file_cut_by_the_default_table_is_named_on_leaving(self):
        with open(os.path.join(self.workdir, "big.log"), "w") as f:
            f.write("".join("entry %d\n" % i for i in range(1, 50001)))
        self.run_line("%s big.log" % PROGRAM)
        self.tmux.wait_for(lambda s: any("Line limit reached" in l for l in s), "the message")
        self.tmux.keys("Space")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertIn("kivo: big.log was cut after line 9998 (line limit reached); to see all of it:",
                      "".join(self.tmux.screen()))
        self.assertIn("kivo --lines=0 big.log", "".join(self.tmux.screen()))

    def test_piped_text_cut_by_the_default_table_is_named_as_standard_input(self):
        self.run_line("seq 50000 | %s" % PROGRAM)
        self.tmux.wait_for(lambda s: any("Line limit reached" in l for l in s), "the message")
        self.tmux.keys("Space")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertIn("kivo: standard input was cut after line 9998 (line limit reached); to see all"
                      " of it: COMMAND | kivo --lines=0", "".join(self.tmux.screen()))

    def test_a_lifted_table_takes_a_pipe_past_sixteen_megabytes_to_its_last_line(self):
        last = 3000000
        self.assertGreater(sum(len(str(i)) + 1 for i in range(1, last + 1)), 16 << 20)
        self.run_line("seq %d | %s --lines=0" % (last, PROGRAM))
        self.tmux.wait_text(1, " 1")
        self.tmux.keys("End")
        lines = self.tmux.wait_for(
            lambda s: any("End of File" in l for l in s)
            and any(l.strip(" \u25ba") == str(last) for l in s), "the stream's last line")
        at = next(i for i, l in enumerate(lines) if "End of File" in l)
        self.assertEqual(lines[at - 1].strip(" \u25ba"), str(last))
        self.assertEqual(lines[at - 2].strip(" \u25ba"), str(last - 1))
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")
        self.assertFalse(any("cut after" in l for l in self.tmux.screen()))

    def test_esc_stops_a_long_find_where_it_was(self):
        with open(os.path.join(self.workdir, "big.txt"), "w") as f:
            for block in range(30):
                f.write("".join("line %d of a text long enough to take a while to search\n"
                                % (block * 100000 + i) for i in range(100000)))
        self.run_line("%s --lines=0 big.txt" % PROGRAM)
        page = self.tmux.wait_for(lambda s: "< Current Line" in s[0] and "big.txt" in s[0],
                                  "the loaded text")
        self.tmux.keys("F")
        self.tmux.wait_for(lambda s: any("Find:" in l for l in s), "the find box")
        self.tmux.literal("absent")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: any("Finding" in l and "Esc stops" in l for l in s),
                           "the find's progress")
        self.tmux.keys("Escape")
        # The page as before the find, and no "Could not find" box.
        self.tmux.wait_for(lambda s: s == page, "the page where it was")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")

    def test_plus_line_starts_there_and_a_double_dash_ends_the_options(self):
        shutil.copy(os.path.join(self.workdir, "t.txt"), os.path.join(self.workdir, "-h"))
        self.run_line("%s +40 -- -h" % PROGRAM)
        lines = self.tmux.wait_text(4, "►line 40")
        self.assertTrue(lines[0].startswith("     40 < Current Line"), lines[0])
        self.assertEqual(lines[0][64:77].strip(), "-h")
        self.tmux.keys("M-x")
        self.assertEqual(self.wait_status(), "status=0")


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
