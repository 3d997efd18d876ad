#!/usr/bin/env python3
"""Following on a real terminal, inside tmux at 80x25: a file that grows
under --follow (the count grows, a view of the end keeps the end), a log
rotated by renaming and one cut, and a pipe that writes a line a second
while keys are answered.

Usage: follow_test.py PATH_TO_KIVO
"""

import glob
import os
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

KIVO = None


def numbered(first, last):
    return "".join("line %02d\n" % i for i in range(first, last + 1))


class FollowTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.tmpdir = os.path.join(self.workdir, "tmp")
        os.mkdir(self.tmpdir)
        self.log = os.path.join(self.workdir, "app.log")
        self.write(numbered(1, 30), "w")
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.shell_in(self.workdir, "export TMPDIR='%s'; " % self.tmpdir)

    def write(self, text, mode="a"):
        with open(self.log, mode) as f:
            f.write(text)

    def run_line(self, command):
        self.tmux.literal("%s; echo status=$?" % command)
        self.tmux.keys("Enter")

    def wait_count(self, count):
        return self.tmux.wait_for(lambda s: "Lines %5d" % count in s[0],
                                  "the count %d" % count)

    def leave(self):
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")
        self.assertEqual(os.listdir(self.tmpdir), [])

    def test_a_growing_file_adds_lines_and_a_view_of_the_end_keeps_the_end(self):
        self.run_line("%s -f app.log" % PROGRAM)
        self.wait_count(30)
        self.write(numbered(31, 40))
        lines = self.wait_count(40)
        self.assertEqual(lines[1].rstrip(), " line 01")  # the first page stays
        self.tmux.keys("End")
        self.tmux.wait_for(lambda s: s[4].startswith("►line 40"), "the end")
        self.write(numbered(41, 41))
        lines = self.wait_count(41)
        self.assertTrue(lines[4].startswith("►line 41"), lines[4])
        self.assertEqual(lines[5].strip(), "********** End of File **********")
        self.leave()

    def test_a_rotated_log_is_reported_and_read_from_its_new_start(self):
        self.run_line("%s --follow app.log" % PROGRAM)
        self.wait_count(30)
        self.write("last old\n")
        os.rename(self.log, self.log + ".1")
        self.write("first new\n", "w")
        lines = self.wait_count(32)
        self.assertIn("File replaced: read anew", lines[0])
        self.tmux.keys("End")
        lines = self.tmux.wait_for(lambda s: "Start:" in s[0], "the notice gone at a key")
        self.assertTrue(lines[4].startswith("►first new"), lines[4])
        self.assertTrue(lines[3].startswith(" last old"), lines[3])
        # Cut to less than was read: read again from its start.
        self.write("cut\n", "w")
        lines = self.wait_count(33)
        self.assertIn("File cut: read from start", lines[0])
        self.assertTrue(lines[4].startswith("►cut"), lines[4])
        self.leave()

    def test_a_pipe_writing_a_line_a_second_is_shown_as_it_comes_while_keys_work(self):
        # The stream stays open, after its three lines, until the test says.
        self.run_line("(for i in 1 2 3; do echo $i; sleep 1; done; until [ -e go ];"
                      " do sleep 0.05; done; echo end) | %s" % PROGRAM)
        self.tmux.wait_for(lambda s: s[1].rstrip() == " 1", "the first line at once")
        self.assertEqual(len(glob.glob(os.path.join(self.tmpdir, "*", "stdin"))), 1)
        # Keys are answered while the stream has not ended: a find, End and
        # Home.
        self.tmux.keys("F")
        self.tmux.wait_for(lambda s: any("Find:" in l for l in s), "the find prompt")
        self.tmux.literal("nowhere")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: any("Could not find: nowhere" in l for l in s),
                           "the find's answer")
        self.tmux.keys("Space")
        lines = self.wait_count(3)
        self.assertEqual([l[1:].rstrip() for l in lines[1:4]], ["1", "2", "3"])
        self.tmux.keys("End")
        self.tmux.wait_for(lambda s: any(l.startswith("►3") for l in s), "the end")
        self.tmux.keys("Home")
        self.tmux.wait_for(lambda s: s[1][1:].rstrip() == "1", "the top")
        open(os.path.join(self.workdir, "go"), "w").close()
        lines = self.wait_count(4)
        self.assertEqual(lines[4][1:].rstrip(), "end")
        self.assertIn("stdin", lines[0])
        self.leave()

    def test_piped_lines_the_default_table_cannot_take_as_they_arrive_are_named(self):
        # The rest of the stream comes once the first part is shown.
        self.run_line("(seq 5000; until [ -e go ]; do sleep 0.05; done; seq 5001 20000) | %s"
                      % PROGRAM)
        self.wait_count(5000)
        open(os.path.join(self.workdir, "go"), "w").close()
        self.tmux.wait_for(lambda s: any("Line limit reached" in l for l in s), "the message")
        self.tmux.keys("Space")
        self.wait_count(9998)
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")
        self.assertIn("kivo: standard input was cut after line 9998 (line limit reached); to see"
                      " all of it: COMMAND | kivo --lines=0", "".join(self.tmux.screen()))
        self.assertEqual(os.listdir(self.tmpdir), [])

    def test_an_endless_pipe_cut_by_a_ctrl_z_is_let_go(self):
        # Nothing after the Ctrl-Z can be added, so the stream is let go:
        # its writer sees its reader gone and ends, rather than filling the
        # disk with a copy no one reads.
        done = os.path.join(self.workdir, "done")
        self.run_line("(printf 'a\\nb\\n\\032c\\n'; yes; touch '%s') | %s --lines=0"
                      % (done, PROGRAM))
        lines = self.wait_count(2)
        self.assertEqual([l[1:].rstrip() for l in lines[1:3]], ["a", "b"])
        self.tmux.wait_for(lambda s: os.path.exists(done), "the writer's end")
        copies = glob.glob(os.path.join(self.tmpdir, "*", "stdin"))
        self.assertEqual(len(copies), 1)
        size = os.path.getsize(copies[0])
        self.tmux.keys("End")
        self.tmux.wait_for(lambda s: any(l.startswith("\u25ba*****") for l in s), "the end")
        self.assertEqual(os.path.getsize(copies[0]), size)
        self.leave()

    def test_a_followed_pipe_past_the_default_table_answers_keys(self):
        self.write(numbered(1, 20000), "w")
        self.run_line("tail -n +1 -f app.log | %s --lines=0" % PROGRAM)
        self.wait_count(20000)
        self.tmux.keys("F")
        self.tmux.wait_for(lambda s: any("Find:" in l for l in s), "the find prompt")
        self.tmux.literal("line 15000")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: any(l.startswith("\u25baline 15000") for l in s),
                           "the line found")
        self.tmux.keys("DC")
        self.tmux.wait_for(lambda s: "Lines 19999" in s[0]
                           and any(l.startswith("\u25baline 15001") for l in s),
                           "the line deleted")
        self.write(numbered(20001, 20010))
        self.wait_count(20009)
        self.tmux.keys("M-u")
        lines = self.wait_count(20010)
        self.assertTrue(any(l.startswith(" line 15000") or l.startswith("\u25baline 15000")
                            for l in lines), lines)
        self.tmux.keys("End")
        self.tmux.wait_for(lambda s: any(l.startswith("\u25baline 20010") for l in s), "the end")
        self.write(numbered(20011, 20011))
        lines = self.wait_count(20011)
        at = next(i for i, l in enumerate(lines) if l.startswith("\u25ba"))
        self.assertTrue(lines[at].startswith("\u25baline 20011"), lines)
        self.assertEqual(lines[at + 1].strip(), "********** End of File **********")
        self.tmux.keys("M-x")
        # tail ends at its next write into the closed pipe.
        self.write("after\n")
        self.assertEqual(self.tmux.status(), "status=0")
        self.assertEqual(os.listdir(self.tmpdir), [])


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
