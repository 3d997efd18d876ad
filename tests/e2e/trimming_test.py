#!/usr/bin/env python3
"""Finding and trimming on a real terminal, inside tmux at 80x25.

Usage: trimming_test.py PATH_TO_KIVO
"""

import os
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

KIVO = None
LOG = "".join("%02d %s\n" % (i, "error here" if i % 3 == 0 else "all fine")
              for i in range(1, 31))


class TrimmingTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.path = os.path.join(self.workdir, "log.txt")
        with open(self.path, "w") as f:
            f.write(LOG)
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.shell_in(self.workdir)
        self.tmux.literal("%s log.txt; echo status=$?" % PROGRAM)
        self.tmux.keys("Enter")
        self.tmux.wait_text(4, "►04 all fine")

    def leave(self):
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")
        with open(self.path) as f:
            self.assertEqual(f.read(), LOG)  # the file is never written

    def test_find_found_and_not_found(self):
        self.tmux.keys("f")
        self.tmux.wait_for(lambda s: "Enter text to find, then press <CR>." in s[15], "the prompt")
        self.tmux.literal("ERROR")
        self.tmux.keys("Enter")
        lines = self.tmux.wait_text(4, "►06 error here")
        self.assertTrue(lines[0].startswith("      6 < Current Line"), lines[0])
        self.tmux.keys("f")
        self.tmux.wait_for(lambda s: "Enter text to find" in s[15], "the prompt")
        self.tmux.literal("nowhere")
        self.tmux.keys("Enter")
        lines = self.tmux.wait_for(lambda s: "Could not find: nowhere" in s[6], "the box")
        self.assertIn("< Press Space Bar To Continue >", lines[7])
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: s[6].rstrip() == " 08 all fine", "the page again")
        self.leave()

    def test_alt_d_removes_every_holding_line_and_del_the_current_one(self):
        self.tmux.keys("M-d")
        self.tmux.wait_for(lambda s: "Find:" in s[14], "the prompt")
        self.tmux.literal("error")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Delete ALL lines that include the string.  Are you sure? Y/N"
                           in s[8], "the question")
        self.tmux.keys("y")
        self.tmux.wait_for(lambda s: "Lines Delete:  10" in s[11], "the count")
        self.tmux.keys("Space")
        lines = self.tmux.wait_for(lambda s: "Lines    20" in s[0], "the shortened text")
        self.assertEqual([l.rstrip() for l in lines[1:5]],
                         [" 01 all fine", " 02 all fine", " 04 all fine", "►05 all fine"])
        self.tmux.keys("DC")
        lines = self.tmux.wait_for(lambda s: "Lines    19" in s[0], "one line fewer")
        self.assertEqual(lines[4].rstrip(), "►07 all fine")
        self.leave()

    def test_alt_k_keeps_the_holding_lines_and_alt_u_brings_the_rest_back(self):
        before = self.tmux.wait_text(4, "►04 all fine")
        self.tmux.keys("M-k")
        self.tmux.wait_for(lambda s: "Find:" in s[14], "the prompt")
        self.tmux.literal("ERROR")  # case sense is off
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Delete all lines that do NOT include the string.  "
                           "Are you sure? Y/N" in s[8], "the question")
        self.tmux.keys("y")
        self.tmux.wait_for(lambda s: "Lines Delete:  20" in s[11], "the count")
        self.tmux.keys("Space")
        lines = self.tmux.wait_for(lambda s: "Lines    10" in s[0], "the kept lines")
        self.assertEqual([l.rstrip() for l in lines[1:5]],
                         [" 03 error here", " 06 error here", " 09 error here",
                          "►12 error here"])
        self.tmux.keys("M-u")
        lines = self.tmux.wait_for(lambda s: "Lines    30" in s[0], "every line again")
        self.assertEqual([l.rstrip() for l in lines], [l.rstrip() for l in before])
        self.leave()

    def test_alt_u_takes_back_deletions_one_at_a_time(self):
        self.tmux.keys("DC")
        self.tmux.wait_for(lambda s: "Lines    29" in s[0], "one line fewer")
        self.tmux.keys("M-d")
        self.tmux.wait_for(lambda s: "Find:" in s[14], "the prompt")
        self.tmux.literal("fine")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "Are you sure? Y/N" in s[8], "the question")
        self.tmux.keys("y")
        self.tmux.wait_for(lambda s: "Lines Delete:  19" in s[11], "the count")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: "Lines    10" in s[0], "the error lines")
        self.tmux.keys("M-u")
        lines = self.tmux.wait_for(lambda s: "Lines    29" in s[0], "the Alt-D undone")
        self.assertEqual(lines[4].rstrip(), "►05 all fine")
        self.tmux.keys("M-u")
        lines = self.tmux.wait_for(lambda s: "Lines    30" in s[0], "the Del undone")
        self.assertEqual(lines[4].rstrip(), "►04 all fine")
        self.tmux.keys("M-u")
        self.tmux.wait_for(lambda s: "Nothing to undo." in s[11], "nothing left to undo")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: "Nothing to undo." not in s[11], "the page again")
        self.leave()


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
