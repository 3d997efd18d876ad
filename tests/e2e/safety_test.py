#!/usr/bin/env python3
"""Files that fail kivo on a real terminal inside tmux at 80x25: the terminal
itself as a file to view or to export to, F2 into a directory that does not
exist, append and choose on a file the user may not read or that vanished,
an overwrite on a full tmpfs, and an append beside another program
appending to the same file. Each failure is told on the screen and loses
nothing.

Usage: safety_test.py PATH_TO_KIVO
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from tmux_session import DEADLINE_S, Tmux, TmuxCase

KIVO = None
NOBODY = 65534


def tmpfs_prefix(mount_point):
    """The unshare prefix under which a tmpfs can be mounted on mount_point,
    or None with the reason."""
    if shutil.which("unshare") is None:
        return None, "unshare is not installed"
    reasons = []
    for prefix in (["unshare", "-m"], ["unshare", "-rm"]):
        probe = prefix + ["sh", "-c", "mount -t tmpfs -o size=64k tmpfs '%s'" % mount_point]
        result = subprocess.run(probe, capture_output=True, text=True)
        if result.returncode == 0:
            return prefix, None
        reasons.append("%s: %s" % (" ".join(prefix), result.stderr.strip()))
    return None, "cannot mount a tmpfs (%s)" % "; ".join(reasons)


class SafetyTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        os.chmod(self.workdir, 0o755)  # for the run as another user
        self.write("t.txt", "".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.workdir)
        self.tmux.shell_in(self.workdir)

    def write(self, name, text, mode=0o644):
        path = os.path.join(self.workdir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, mode)
        return path

    def run_line(self, command):
        self.tmux.literal("%s; echo status=$?" % command)
        self.tmux.keys("Enter")

    def run_kivo(self, command, first_line="►line 04"):
        self.run_line(command)
        return self.tmux.wait_text(4, first_line)

    def status(self):
        lines = self.tmux.wait_status()
        return next(l.strip() for l in lines if l.startswith("status="))

    def box(self, lines, row=11):
        return lines[row][5:76].rstrip()

    def wait_box(self, text, row=11):
        return self.tmux.wait_for(lambda s: self.box(s, row) == text, repr(text))

    def leave(self):
        self.tmux.keys("M-x")
        self.assertEqual(self.status(), "status=0")

    def test_the_terminal_is_no_file_to_view(self):
        for name in ("/dev/tty", "/dev/stdin"):
            with self.subTest(name=name):
                self.run_line("%s %s" % (KIVO, name))
                lines = self.tmux.wait_status()
                self.assertIn("File Error, Source File: Is the terminal kivo draws on", lines)
                self.assertIn("status=1", [l.strip() for l in lines])
                self.tmux.literal("clear")
                self.tmux.keys("Enter")
                self.tmux.wait_for(lambda s: s[0].startswith("$") and not s[1].strip(),
                                   "a clear screen")

    def test_exporting_to_the_terminal_is_refused_and_the_screen_stays(self):
        self.run_kivo(KIVO + " t.txt")
        self.tmux.keys("Up", "Up", "F7", "Down", "F8")
        page = self.tmux.wait_for(lambda s: "Stop:     3" in s[0], "the marked block")
        self.tmux.keys("F1")
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
        self.tmux.literal("/dev/tty")
        self.tmux.keys("Enter")
        self.wait_box("Cannot export to /dev/tty: Is the terminal kivo draws on")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: "Invalid filename.  Try again?  Y/N" in s[23],
                           "the try-again question")
        self.tmux.keys("n")
        lines = self.tmux.wait_for(lambda s: "Invalid filename" not in s[23], "the page again")
        self.assertEqual(lines[:22], page[:22])
        self.leave()

    def test_f2_that_cannot_save_says_why(self):
        page = self.run_kivo("KIVO=/nodir/k.cfg " + KIVO + " t.txt")
        self.tmux.keys("F2")
        self.wait_box("Settings not saved: No such file or directory")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: s[:22] == page[:22], "the page again")
        self.assertFalse(os.path.exists("/nodir"))
        self.leave()

    def test_append_and_choose_of_an_unreadable_or_vanished_file_keep_the_text(self):
        self.write("secret.txt", "secret\n", mode=0o600)
        self.write("gone.txt", "gone\n")
        command = "%s t.txt secret.txt gone.txt" % KIVO
        if os.geteuid() == 0:
            # The superuser reads any file: the user here is another one.
            command = "setpriv --reuid=%d --regid=%d --clear-groups %s" % (NOBODY, NOBODY,
                                                                           command)
        self.run_line(command)
        self.tmux.wait_for(lambda s: "t.txt" in s[11], "the pick list")
        self.tmux.keys("Enter")
        self.tmux.wait_text(4, "►line 04")
        self.tmux.keys("DC")  # a deletion that must not be lost
        page = self.tmux.wait_text(4, "►line 05")
        self.tmux.keys("a")
        self.tmux.wait_for(lambda s: "t.txt" in s[11], "the pick list")
        self.tmux.keys("Down", "Enter")
        self.wait_box("Cannot open secret.txt: Permission denied")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: s == page, "the page as it was")
        os.remove(os.path.join(self.workdir, "gone.txt"))
        self.tmux.keys("c")
        self.tmux.wait_for(lambda s: "secret.txt" in s[11], "the pick list")
        self.tmux.keys("Down", "Enter")
        self.wait_box("Cannot open gone.txt: No such file or directory")
        self.tmux.keys("Space")
        self.tmux.wait_for(lambda s: s == page, "the page as it was")
        self.leave()

    def test_a_failed_overwrite_on_a_full_tmpfs_keeps_the_old_file(self):
        disk = os.path.join(self.workdir, "disk")
        os.mkdir(disk)
        prefix, reason = tmpfs_prefix(disk)
        if prefix is None:
            print("\nskipping the full tmpfs test: " + reason, file=sys.stderr)
            self.skipTest(reason)
        self.write("big.txt", "".join("line %04d of the big text\n" % i for i in range(9000)))
        self.write("keep.txt", "".join("kept line %05d\n" % i for i in range(2500)))
        # A 128 KB tmpfs holding the 40 KB file: the 243 KB block cannot fit.
        inner = ("mount -t tmpfs -o size=128k tmpfs disk && cp keep.txt disk/ && %s big.txt;"
                 " echo status=$?; cmp disk/keep.txt keep.txt && echo old-bytes-kept;"
                 " ls -A disk | wc -l | sed s/^/files=/" % KIVO)
        self.tmux.literal("%s sh -c '%s'" % (" ".join(prefix), inner))
        self.tmux.keys("Enter")
        self.tmux.wait_text(4, "►line 0003")
        self.tmux.keys("Home", "F7", "End", "F8", "F1")
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
        self.tmux.literal("disk/keep.txt")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "O)verwrite, A)ppend or E)xit?" in s[23], "the question")
        self.tmux.keys("o")
        self.wait_box("File Output Error.  Touch space bar to continue . . .")
        self.tmux.keys("Space")
        self.tmux.keys("M-x")
        lines = self.tmux.wait_for(lambda s: any(l.startswith("files=") for l in s),
                                   "the checks after the run")
        stripped = [l.strip() for l in lines]
        self.assertIn("status=0", stripped)
        self.assertIn("old-bytes-kept", stripped)
        self.assertIn("files=1", stripped)  # no new file left beside it

    def test_an_append_beside_another_writer_loses_no_line(self):
        self.write("big.txt", "".join("line %04d of the big text\n" % i for i in range(9000)))
        log = self.write("log.txt", "first line of the log\n")
        stop = os.path.join(self.workdir, "stop")
        count = os.path.join(self.workdir, "count")
        writer = subprocess.Popen([sys.executable, "-c", """
import os, sys
log, stop, count = sys.argv[1:]
fd = os.open(log, os.O_WRONLY | os.O_APPEND)
i = 0
while not os.path.exists(stop):
    os.write(fd, b"writer line %d\\n" % i)
    i += 1
open(count, "w").write(str(i))
""", log, stop, count])
        try:
            self.run_kivo(KIVO + " big.txt", "►line 0003")
            self.tmux.keys("Home", "F7", "End", "F8", "F1")
            self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
            self.tmux.literal("log.txt")
            self.tmux.keys("Enter")
            self.tmux.wait_for(lambda s: "O)verwrite, A)ppend or E)xit?" in s[23],
                               "the question")
            self.tmux.keys("a")
            self.tmux.wait_for(lambda s: "O)verwrite" not in s[23], "the page again")
            self.leave()
        finally:
            open(stop, "w").close()
            writer.wait(timeout=DEADLINE_S)
        with open(count) as f:
            written = int(f.read())
        with open(log, "rb") as f:
            data = f.read()
        start = data.index(b"line 0003 of the big text")
        within = data.count(b"writer line ", start, data.rindex(b"line 8999 of the big text"))
        print("\nthe writer wrote %d lines, %d of them while the block was appended"
              % (written, within), file=sys.stderr)
        theirs = re.findall(rb"writer line (\d+)\n", data)
        self.assertEqual([int(n) for n in theirs], list(range(written)))
        # What is left, the writer's lines taken out, is the old line and the
        # block, in order (the writer's lines may fall inside the block's).
        rest = data
        for i in range(written):
            rest = rest.replace(b"writer line %d\n" % i, b"", 1)
        block = b"".join(b"line %04d of the big text\n" % i for i in range(3, 9000))
        self.assertEqual(rest, b"first line of the log\n" + block)


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
