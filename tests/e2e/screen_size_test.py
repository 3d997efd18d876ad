#!/usr/bin/env python3
"""The viewer on terminals of several sizes, and resized while it runs.

Usage: screen_size_test.py PATH_TO_KIVO
"""

import os
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

KIVO = None


class ScreenSizeTest(TmuxCase):
    def start(self, cols, rows):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        with open(os.path.join(self.workdir, "t.txt"), "w") as f:
            f.write("".join("line %03d %s\n" % (i, "x" * 150 if i == 2 else "")
                            for i in range(1, 301)))
        self.tmux = Tmux(self.workdir, home=self.workdir, cols=cols, rows=rows, program=KIVO)
        self.tmux.shell_in(self.workdir)
        self.tmux.literal("%s t.txt; echo status=$?" % PROGRAM)
        self.tmux.keys("Enter")

    def leave(self):
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")

    def page_rows(self, lines):
        """The line numbers the page shows, row by row under the status line."""
        return [int(l[6:9]) if l[1:5] == "line" else None for l in lines[1:]]

    def test_the_page_fills_the_terminal_and_pages_by_its_height(self):
        for cols, rows in ((80, 24), (120, 40)):
            with self.subTest(size="%dx%d" % (cols, rows)):
                self.start(cols, rows)
                lines = self.tmux.wait_for(
                    lambda s: s[4].startswith("►line 004") and "Current Line" in s[0],
                    "the first page")
                self.assertEqual(self.page_rows(lines), list(range(1, rows)))
                self.assertTrue(lines[0].startswith("      4 < Current Line"), lines[0])
                # The long line shows as many characters as the row holds.
                self.assertEqual(lines[2].rstrip(), " line 002 " + "x" * (cols - 10))

                self.tmux.keys("NPage")
                lines = self.tmux.wait_text(4, "►line %03d" % (rows + 3))
                self.assertEqual(self.page_rows(lines), list(range(rows, 2 * rows - 1)))

                # The marker stops at the page's last row, then the page scrolls.
                for _ in range(rows):
                    self.tmux.keys("Down")
                lines = self.tmux.wait_text(rows - 1, "►line %03d" % (2 * rows + 3))
                self.assertTrue(lines[0].startswith("%7d < Current Line" % (2 * rows + 3)),
                                lines[0])
                self.leave()
                self.tearDown()

    def test_resizing_relays_the_page_and_a_small_terminal_is_told_why(self):
        self.start(80, 25)
        self.tmux.wait_text(4, "►line 004")
        for _ in range(10):
            self.tmux.keys("Down")
        self.tmux.wait_text(14, "►line 014")

        self.tmux.resize(120, 40)
        lines = self.tmux.wait_for(lambda s: s[39][1:9] == "line 039", "the taller page")
        self.assertEqual(lines[14][:9], "►line 014")
        self.assertEqual(lines[2].rstrip(), " line 002 " + "x" * 110)
        for _ in range(3):
            self.tmux.keys("Up")
        self.tmux.wait_text(11, "►line 011")

        # Too small: the 80x20 screen is cut, its last visible row says so,
        # and the keys still work.
        self.tmux.resize(60, 15)
        notice = "kivo needs at least 80x20; now 60x15"
        lines = self.tmux.wait_for(lambda s: s[14].startswith(notice), "the size notice")
        self.assertEqual(lines[11][:9], "►line 011")  # the current line kept on the page
        # Black on light grey: the PC's reverse video.
        self.assertTrue(self.tmux.run("capture-pane", "-p", "-e", "-t", "e2e")
                        .split("\n")[14].startswith("\x1b[30m\x1b[47mkivo needs"))
        self.tmux.keys("Up")
        self.tmux.wait_text(10, "►line 010")

        self.tmux.resize(80, 25)
        lines = self.tmux.wait_for(lambda s: s[24][1:9] == "line 024", "the whole page again")
        self.assertNotIn("kivo needs", "\n".join(lines))
        self.assertEqual(lines[10][:9], "►line 010")
        self.leave()

    def test_a_box_open_during_a_resize_stays_and_the_page_follows_when_it_closes(self):
        self.start(80, 25)
        self.tmux.wait_text(4, "►line 004")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: "Exit kivo, are you sure?  Y/N" in s[11], "the question")
        self.tmux.resize(100, 30)
        # The screen is shown as it was, padded: the page has not followed yet.
        lines = self.tmux.wait_for(
            lambda s: s[25].strip() == "" and s[24][1:9] == "line 024", "the padded screen")
        self.assertIn("Exit kivo, are you sure?  Y/N", lines[11])
        self.tmux.keys("n")
        lines = self.tmux.wait_for(lambda s: s[29][1:9] == "line 029", "the page in 100x30")
        self.assertNotIn("Exit kivo", lines[11])
        self.leave()


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
