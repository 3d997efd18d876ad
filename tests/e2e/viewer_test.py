#!/usr/bin/env python3
"""The viewer on a real terminal, inside tmux at 80x25.

Usage: viewer_test.py PATH_TO_KIVO
"""

import os
import shutil
import sys
import tempfile
import unittest

from tmux_session import Tmux

KIVO = None


class ViewerTest(unittest.TestCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        with open(os.path.join(self.workdir, "t.txt"), "w") as f:
            f.write("".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.workdir)
        self.tmux.wait_for(lambda s: s[0].startswith("$"), "the shell prompt")
        self.tmux.literal("cd '%s'; clear; printf 'hello before\\n'" % self.workdir)
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: s[0] == "hello before" and s[1].startswith("$"),
                           "a fresh prompt")

    def tearDown(self):
        self.tmux.kill()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def run_kivo(self, name):
        self.tmux.literal("%s %s; echo status=$?" % (KIVO, name))
        self.tmux.keys("Enter")

    def test_paging_status_line_dos_screen_and_leaving(self):
        self.run_kivo("t.txt")
        lines = self.tmux.wait_text(4, "►line 04")
        self.assertTrue(lines[0].startswith("      4 < Current Line  Start:     1  Stop:     1"),
                        lines[0])
        self.assertEqual(lines[1].rstrip(), " line 01")
        self.assertEqual(self.tmux.fmt("#{cursor_flag}"), "0")

        for _ in range(20):
            self.tmux.keys("Down")
        self.tmux.wait_text(24, "►line 24")
        self.tmux.keys("Down")
        lines = self.tmux.wait_text(24, "►line 25")
        self.assertEqual(lines[1].rstrip(), " line 02")

        self.tmux.keys("NPage")
        lines = self.tmux.wait_text(24, "►line 49")
        self.assertEqual(lines[1].rstrip(), " line 26")

        self.tmux.keys("F6")
        lines = self.tmux.wait_for(lambda s: s[24].startswith("     49 < Current"),
                                   "the status line at the bottom")
        self.assertEqual(lines[0].rstrip(), " line 26")

        self.tmux.keys("!")
        lines = self.tmux.wait_for(lambda s: s[0] == "hello before", "the shell screen")
        self.assertIn("KIVO", " ".join(lines).upper())
        self.assertEqual(self.tmux.fmt("#{alternate_on}"), "0")
        self.tmux.keys("x")
        self.tmux.wait_for(lambda s: s[24].startswith("     49 < Current"), "the page again")

        self.tmux.keys("M-x")
        lines = self.tmux.wait_for(lambda s: any(l.startswith("status=") for l in s),
                                   "the exit status")
        self.assertIn("status=0", lines)
        self.assertEqual(lines[0], "hello before")
        self.assertEqual(lines[2:7], ["", "TARNIV-DRX, Version 1.0.",
                                      "A full-screen viewer and line trimmer for text files.",
                                      "Files are only read; a marked block is written only when"
                                      " exported.", ""])
        self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")

    def test_a_missing_file_is_reported_on_the_shell_screen(self):
        self.run_kivo("missing.txt")
        lines = self.tmux.wait_for(lambda s: any(l.startswith("status=") for l in s),
                                   "the exit status")
        self.assertIn("File Error, Source File: No such file or directory", lines)
        self.assertIn("Usage:  TARNIV filename", lines)
        self.assertIn("status=1", lines)
        self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
