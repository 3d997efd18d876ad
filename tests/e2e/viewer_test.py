#!/usr/bin/env python3
"""The viewer on a real terminal, inside tmux at 80x25.

Usage: viewer_test.py PATH_TO_KIVO
"""

import os
import signal
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

KIVO = None


class ViewerTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        with open(os.path.join(self.workdir, "t.txt"), "w") as f:
            f.write("".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.wait_for(lambda s: s[0].startswith("$"), "the shell prompt")
        self.tmux.literal("cd '%s'; clear; printf 'hello before\\n'" % self.workdir)
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: s[0] == "hello before" and s[1].startswith("$"),
                           "a fresh prompt")

    def run_kivo(self, name, term=None, job_control=True):
        command = "%s %s; echo status=$?" % (PROGRAM, name)
        if term:
            command = "TERM=%s %s" % (term, command)
        if not job_control:  # a stop leaves the program in the foreground
            command = "set +m; %s; set -m" % command
        self.tmux.literal(command)
        self.tmux.keys("Enter")

    def kivo_pid(self):
        return self.tmux.program_pids(KIVO)[0]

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
        # The shell's screen as the program found it, under its banner.
        self.assertEqual(lines[1], "$ %s t.txt; echo status=$?" % PROGRAM)
        self.assertIn("TARNIV-DRX, Version 1.0.", lines)
        self.assertEqual(self.tmux.fmt("#{alternate_on}"), "0")
        self.tmux.keys("x")
        self.tmux.wait_for(lambda s: s[24].startswith("     49 < Current"), "the page again")

        self.tmux.keys("M-x")
        lines = self.tmux.wait_status()
        self.assertIn("status=0", lines)
        self.assertEqual(lines[0], "hello before")
        self.assertEqual(lines[2:7], ["", "TARNIV-DRX, Version 1.0.",
                                      "A full-screen viewer and line trimmer for text files.",
                                      "Files are only read; a marked block is written only when"
                                      " exported.", ""])
        self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")

    def test_exit_question_and_help_page(self):
        self.run_kivo("t.txt")
        self.tmux.wait_text(4, "►line 04")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: "Exit kivo, are you sure?  Y/N" in s[11], "the question")
        self.tmux.keys("n")
        lines = self.tmux.wait_for(lambda s: "Exit kivo" not in s[11], "the page again")
        self.assertEqual(lines[11].rstrip(), " line 11")
        self.tmux.keys("h")
        self.tmux.wait_for(lambda s: s[0].startswith("     Up Arrow - Move Marker/File Up"),
                           "the help page")
        self.tmux.keys("Space")
        self.tmux.wait_text(4, "►line 04")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: "Exit kivo" in s[11], "the question")
        self.tmux.keys("y")
        lines = self.tmux.wait_status()
        self.assertIn("status=0", lines)

    def test_pick_list_typed_pattern_and_editor_cursor(self):
        for name, text in (("u.txt", "first file\n"), ("v.txt", "second file\n"),
                           ("note-1.txt", "note one\n"), ("note-2.txt", "note two\n")):
            with open(os.path.join(self.workdir, name), "w") as f:
                f.write(text)
        log = os.path.join(self.workdir, "out.log")
        self.tmux.run("pipe-pane", "-O", "-t", "e2e", "cat >> " + log)
        self.run_kivo("u.txt v.txt")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  u.txt"), "the pick list")
        self.tmux.keys("Down")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  v.txt"), "the second name")
        self.tmux.keys("Enter")
        self.tmux.wait_text(1, " second file")

        self.tmux.keys("c")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  v.txt"), "the list on v.txt")
        self.tmux.keys("n")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  n "), "the editor")
        self.assertEqual(self.tmux.fmt("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 6 11")
        self.tmux.keys("IC")  # insert mode: the underline
        self.tmux.literal("ote-*")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  note-*"), "the typed pattern")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  note-1.txt"), "the matches")
        self.tmux.keys("Down")
        self.tmux.wait_for(lambda s: s[11].startswith("  ║  note-2.txt"), "the second match")
        self.tmux.keys("Enter")
        self.tmux.wait_text(1, " note two")
        self.tmux.keys("M-x")
        self.tmux.wait_status()
        with open(log, "rb") as f:
            out = f.read()
        block, underline = out.find(b"\x1b[1 q"), out.find(b"\x1b[3 q")
        self.assertTrue(0 <= block < underline, (block, underline))

    def test_every_terminal_type_shows_the_page_and_is_left_clean(self):
        log = os.path.join(self.workdir, "out.log")
        self.tmux.run("pipe-pane", "-O", "-t", "e2e", "cat >> " + log)
        for term in ("vt100", "xterm", "xterm-256color", "screen", "tmux-256color", "linux"):
            self.tmux.clear()
            self.run_kivo("t.txt", term)
            self.tmux.wait_text(4, "►line 04")
            for _ in range(21):
                self.tmux.keys("Down")
            lines = self.tmux.wait_text(24, "►line 25")
            self.assertEqual(lines[1].rstrip(), " line 02", term)
            self.assertTrue(lines[0].startswith("     25 < Current Line"), (term, lines[0]))
            self.tmux.keys("NPage")
            lines = self.tmux.wait_text(24, "►line 49")
            self.assertEqual([l.rstrip() for l in lines[1:24]],
                             [" line %02d" % n for n in range(26, 49)], term)
            self.tmux.keys("Right")
            lines = self.tmux.wait_text(24, "►ine 49")
            self.assertEqual(lines[1].rstrip(), " ine 26", term)
            if term != "vt100":  # which cannot hide its cursor
                self.assertEqual(self.tmux.fmt("#{cursor_flag}"), "0", term)
            self.tmux.keys("M-x")
            lines = self.tmux.wait_status()
            self.assertIn("status=0", lines, term)
            self.assertEqual(self.tmux.fmt("#{cursor_flag}"), "1", term)
            self.assertFalse(any("$<" in l for l in lines), (term, lines))
            at = lines.index("status=0")
            # The shell's lines after the program are in the terminal's own
            # rendition.
            coloured = self.tmux.screen(escapes=True)[at]
            for default in ("\x1b[39m", "\x1b[49m", "\x1b[0m"):
                coloured = coloured.replace(default, "")
            self.assertNotIn("\x1b[", coloured, term)
            if term in ("vt100", "linux"):
                # No alternate screen: the last page stays and the shell goes
                # on from a fresh line below it.
                self.assertEqual(lines[at - 1].rstrip(), "►ine 49", term)
            else:
                self.assertTrue(lines[0].startswith("$ TERM=%s " % term), (term, lines[0]))
        with open(log, "rb") as f:
            self.assertNotIn(b"$<", f.read())

    def test_a_stopped_viewer_comes_back_whole_with_the_cursor_hidden(self):
        for job_control in (True, False):
            self.run_kivo("t.txt", job_control=job_control)
            self.tmux.wait_text(4, "►line 04")
            self.tmux.keys("Down", "Down", "Down")
            page = self.tmux.wait_text(7, "►line 07")
            os.kill(self.kivo_pid(), signal.SIGTSTP)
            if not job_control:
                # Continued from outside, in the foreground all along.
                self.tmux.wait_for(lambda s: "TARNIV-DRX, Version 1.0." in s, "the shell's screen")
                self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")
                os.kill(self.kivo_pid(), signal.SIGCONT)
                self.tmux.wait_for(lambda s: s == page, "the whole page again")
                self.tmux.expect_modes("1 0")
            else:
                self.tmux.stopped_then_fg(page)
            self.tmux.keys("M-x")
            if not job_control:
                self.assertEqual(self.tmux.status(), "status=0")
            else:  # the shell reported the stop already
                self.tmux.wait_for(lambda s: s[-1] == "$" or "$" in s, "the prompt after fg")
            self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")
            self.tmux.clear()

    def test_a_missing_file_is_reported_on_the_shell_screen(self):
        self.run_kivo("missing.txt")
        lines = self.tmux.wait_status()
        self.assertIn("File Error, Source File: No such file or directory", lines)
        self.assertIn("Usage:  TARNIV filename", lines)
        self.assertIn("status=1", lines)
        self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
