#!/usr/bin/env python3
"""The export, statistics and colour commands and the critical-error prompt
on a real terminal, inside tmux at 80x25.

Usage: commands_test.py PATH_TO_KIVO
"""

import calendar
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase, poll

KIVO = None

# 9 March 1987, 14:05:09 UTC, a Monday.
STAMP = calendar.timegm((1987, 3, 9, 14, 5, 9, 0, 0, 0))


def mount_command(mount_point):
    """The unshare prefix under which a read-only file system can be mounted
    on mount_point, or None with the reason."""
    if shutil.which("unshare") is None:
        return None, "unshare is not installed"
    reasons = []
    for prefix in (["unshare", "-m"], ["unshare", "-rm"]):
        probe = prefix + ["sh", "-c", "mount -t tmpfs -o ro tmpfs '%s'" % mount_point]
        result = subprocess.run(probe, capture_output=True, text=True)
        if result.returncode == 0:
            return prefix, None
        reasons.append("%s: %s" % (" ".join(prefix), result.stderr.strip()))
    return None, "cannot mount a read-only file system (%s)" % "; ".join(reasons)


class CommandsTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.text = os.path.join(self.workdir, "t.txt")
        with open(self.text, "w") as f:
            f.write("".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.shell_in(self.workdir)

    def run_kivo(self, command):
        self.tmux.literal("%s; echo status=$?" % command)
        self.tmux.keys("Enter")
        return self.tmux.wait_text(4, "►line 04")

    def leave(self):
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")

    def wait_for_file(self, path, content):
        def held():
            if not os.path.exists(path):
                return False
            with open(path, "rb") as f:
                return f.read() == content
        poll(held, "%s to hold %r" % (path, content))

    def test_f1_writes_the_block_with_its_own_line_ends(self):
        self.run_kivo(PROGRAM + " t.txt")
        self.tmux.keys("Up", "Up", "F7", "Down", "F8", "F1")
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
        self.tmux.literal("out.txt")
        self.tmux.keys("Enter")
        self.wait_for_file(os.path.join(self.workdir, "out.txt"), b"line 02\nline 03\n")
        lines = self.tmux.wait_for(lambda s: "Enter Filename" not in s[23], "the page again")
        self.assertEqual(lines[23].rstrip(), " line 23")
        self.leave()

    def test_d_shows_the_statistics_line(self):
        os.utime(self.text, (STAMP, STAMP))
        self.run_kivo("TZ=UTC0 " + PROGRAM + " t.txt")
        self.tmux.keys("d")
        lines = self.tmux.wait_for(lambda s: "Bytes" in s[3], "the statistics box")
        self.assertEqual(lines[3][2:78],
                         "║  t.txt          Mon Mar 09 1987 14:05:09     480 Bytes     60 Lines"
                         "      ║")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: s[3].rstrip() == " line 03", "the page again")
        self.leave()

    def test_f3_changes_a_colour_that_the_page_then_shows(self):
        dark_grey = re.compile(r"\x1b\[(90|38;5;8)m")  # colour 8, the new normal text
        self.run_kivo(PROGRAM + " t.txt")
        self.assertIsNone(dark_grey.search(self.tmux.screen(escapes=True)[2]))
        self.tmux.keys("F3")
        self.tmux.wait_for(lambda s: s[0].strip() == "Default Colors", "the colour page")
        self.tmux.keys("Up", "Escape")
        self.tmux.wait_text(4, "►line 04")
        self.assertRegex(self.tmux.screen(escapes=True)[2],
                         dark_grey.pattern + r"(\x1b\[[0-9;]*m)*line 02")
        self.leave()

    def test_a_read_only_mount_brings_up_the_critical_error_box(self):
        mount_point = os.path.join(self.workdir, "ro")
        os.mkdir(mount_point)
        prefix, reason = mount_command(mount_point)
        if prefix is None:
            print("\nskipping the read-only mount test: " + reason, file=sys.stderr)
            self.skipTest(reason)
        page = self.run_kivo("%s sh -c 'mount -t tmpfs -o ro tmpfs ro && exec %s t.txt'"
                             % (" ".join(prefix), PROGRAM))
        self.tmux.keys("F1")
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
        self.tmux.literal("ro/out.txt")
        self.tmux.keys("Enter")
        lines = self.tmux.wait_for(lambda s: "Critical Error" in s[8], "the critical-error box")
        self.assertEqual(lines[7][18:60], "┌" + "─" * 40 + "┐")
        self.assertEqual(lines[8][18:60].rstrip(), "│ Critical Error: Write Protected Disk   │")
        self.assertEqual(lines[10][18:60].rstrip(), "│ Drive: C" + " " * 31 + "│")
        self.assertEqual(lines[12][18:60].rstrip(), "│ Abort Retry Ignore ?" + " " * 19 + "│")
        self.assertEqual(lines[13][18:60], "└" + "─" * 40 + "┘")
        self.tmux.keys("r")  # the file system is still read-only: asked again
        self.tmux.keys("a")
        self.tmux.wait_for(lambda s: "Invalid filename.  Try again?  Y/N" in s[23],
                           "the try-again question")
        self.tmux.keys("n")
        lines = self.tmux.wait_for(lambda s: "Invalid filename" not in s[23], "the page again")
        self.assertEqual(lines[7:14], page[7:14])
        self.leave()


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
