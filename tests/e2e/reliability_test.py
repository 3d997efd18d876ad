#!/usr/bin/env python3
"""Hostile conditions on a real terminal inside tmux at 80x25: signals and a
closed pane, a named pipe with no writer, special files as arguments, and
file contents and names full of control sequences. After each, the terminal
must be back in its own modes and screen and no process left behind.

Usage: reliability_test.py PATH_TO_KIVO
"""

import os
import re
import shlex
import signal
import socket
import sys
import tempfile
import threading
import unittest

from tmux_session import PROGRAM, STATUS_ROW, Tmux, TmuxCase, alive, poll

KIVO = None

HOSTILE = (b"\x1b]0;PWNED-TITLE\x07 title\n"
           b"\x1b]52;c;ZWNobyBwd25lZA==\x07 clipboard\n"
           b"\x1b[2J\x1b[H\x1b[31m cursor and colour\n"
           b"\x9b" b"2J raw C1 \xc2\x9b" b"2J UTF-8 C1 \xff\xfe invalid\n"
           b"\x1bP+q544e\x1b\\ query\n")


class ReliabilityTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        with open(os.path.join(self.workdir, "t.txt"), "w") as f:
            f.write("".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.shell_in(self.workdir)
        self.stty = self.shell_output("stty -a")

    def shell_output(self, command):
        """What a command run in the pane's shell prints, read from a file."""
        out = os.path.join(self.workdir, "shell.out")
        self.tmux.literal("%s > %s 2>&1; echo done-$?" % (command, out))
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: any(re.fullmatch(r"done-\d+", l.rstrip()) for l in s),
                           command)
        with open(out) as f:
            text = f.read()
        self.tmux.clear()
        return text

    def run_kivo(self, args):
        # A shell of its own, so that the status shows even after SIGINT.
        self.tmux.literal("bash -c '%s %s; echo status=$?'" % (PROGRAM, args))
        self.tmux.keys("Enter")

    def kivo_pids(self):
        return self.tmux.program_pids(KIVO)

    def status(self):
        return self.tmux.status()

    def assert_terminal_given_back(self):
        self.assertEqual(self.tmux.fmt("#{alternate_on} #{cursor_flag}"), "0 1")
        self.assertEqual(self.kivo_pids(), [])
        self.assertEqual(self.shell_output("stty -a"), self.stty)

    def test_ending_signals_give_the_terminal_back(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                self.run_kivo("t.txt")
                self.tmux.wait_text(4, "►line 04")
                for pid in self.kivo_pids():
                    os.kill(pid, sig)
                self.assertEqual(self.status(), "status=%d" % (128 + sig))
                self.assert_terminal_given_back()

    def test_a_crash_gives_the_terminal_back(self):
        self.run_kivo("t.txt")
        self.tmux.wait_text(4, "►line 04")
        for pid in self.kivo_pids():
            os.kill(pid, signal.SIGABRT)
        self.assertEqual(self.status(), "status=%d" % (128 + signal.SIGABRT))
        self.assert_terminal_given_back()

    def test_a_stopped_viewer_still_ends_on_a_signal(self):
        # In the shell's own job control: `kill %1` sends SIGTERM, then
        # SIGCONT to the stopped job, which must end rather than stop again.
        self.tmux.literal("%s t.txt" % PROGRAM)
        self.tmux.keys("Enter")
        self.tmux.wait_text(4, "►line 04")
        pids = self.kivo_pids()
        os.kill(pids[0], signal.SIGTSTP)
        self.tmux.wait_for(lambda s: any("Stopped" in l for l in s), "the job stopped")
        self.tmux.literal("kill %1")
        self.tmux.keys("Enter")
        # Ended rather than stopped again. (The shell's job list is no
        # witness: bash may reap the process, and report it, only later.)
        poll(lambda: not alive(pids[0]), "the viewer to end")
        self.assert_terminal_given_back()

    def test_a_closed_pane_ends_the_viewer(self):
        path = os.path.join(self.workdir, "t.txt")
        self.tmux.run("new-window", "-d", "-t", "e2e", "-n", "doomed",
                      "%s %s" % (shlex.quote(KIVO), shlex.quote(path)))
        pids = poll(self.kivo_pids, "the viewer in the new window")
        self.assertEqual(len(pids), 1)
        self.tmux.run("kill-window", "-t", "e2e:doomed")
        # Wherever it went: an orphan is no longer the server's child.
        poll(lambda: not alive(pids[0]), "the viewer to end")

    def test_a_named_pipe_without_a_writer_can_be_left_or_read(self):
        fifo = os.path.join(self.workdir, "p")
        for key, want in (("M-x", "status=0"), ("C-c", "status=130")):
            with self.subTest(key=key):
                os.mkfifo(fifo)
                try:
                    self.run_kivo("p")
                    self.tmux.wait_for(lambda s: s[24].startswith(
                        "Waiting for data from the pipe p;  Ctrl-C or Alt-X ends kivo"),
                        "the notice of the wait")
                    self.tmux.keys(key)
                    self.assertEqual(self.status(), want)
                    self.assert_terminal_given_back()
                finally:
                    os.unlink(fifo)

        # A writer that comes later: its lines are viewed once it closes.
        os.mkfifo(fifo)
        self.run_kivo("p")
        self.tmux.wait_for(lambda s: s[24].startswith("Waiting for data"), "the wait")

        def write():
            with open(fifo, "w") as f:
                f.write("from the writer\nsecond line\n")
        writer = threading.Thread(target=write)
        writer.start()
        lines = self.tmux.wait_for(lambda s: "Lines     2" in s[0], "the piped lines")
        writer.join()
        self.assertEqual([l.rstrip() for l in lines[1:3]], [" from the writer", " second line"])
        self.assertNotIn("Waiting", lines[24])
        self.tmux.keys("M-x")
        self.assertEqual(self.status(), "status=0")

    def test_an_export_into_a_pipe_that_takes_nothing_can_be_left(self):
        with open(os.path.join(self.workdir, "big.txt"), "w") as f:
            f.write("".join("row %05d %s\n" % (i, "y" * 90) for i in range(3000)))
        fifo = os.path.join(self.workdir, "out.fifo")
        os.mkfifo(fifo)
        # A reader that never reads: the pipe fills after 64 KB.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            self.run_kivo("big.txt")
            self.tmux.wait_text(4, "►row 00003")
            self.tmux.keys("Home", "F7", "End", "F8", "F1")
            self.tmux.wait_for(lambda s: any("Enter Filename:" in l for l in s), "the prompt")
            self.tmux.literal("out.fifo")
            self.tmux.keys("Enter")
            self.tmux.wait_for(lambda s: any("O)verwrite" in l for l in s), "the question")
            self.tmux.keys("o")
            self.tmux.wait_for(lambda s: s[24].startswith(
                "Waiting for the pipe out.fifo to take data;  Ctrl-C or Alt-X ends kivo"),
                "the notice of the wait")
            self.tmux.keys("M-x")
            self.assertEqual(self.status(), "status=0")
            self.assert_terminal_given_back()
        finally:
            os.close(reader)

    def test_special_files_are_reported_or_loaded_and_never_hang(self):
        os.mkdir(os.path.join(self.workdir, "adir"))
        unreadable = os.path.join(self.workdir, "secret.txt")
        with open(unreadable, "w") as f:
            f.write("x\n")
        os.chmod(unreadable, 0)
        sock = socket.socket(socket.AF_UNIX)
        sock.bind(os.path.join(self.workdir, "sock"))
        # What each shows, and the answer that goes on from there.
        answers = (("ESC to escape", "Escape"), ("Touch space bar", "Space"),
                   ("Abort Retry Ignore", "a"), ("Y/N", "y"), ("Current Line", "M-x"))
        # Each: what it shows, and the status it ends with after the answers.
        cases = (("adir", "ESC to escape", 1), ("/dev/zero", "Line limit reached", 0),
                 ("/dev/null", "Lines     0", 0), ("sock", "Critical Error", 1),
                 ("secret.txt", "Permission denied", 1) if os.geteuid() != 0
                 else ("secret.txt", "Lines     1", 0))  # the superuser reads anything
        for name, shown, status in cases:
            with self.subTest(name=name):
                self.run_kivo(name)
                self.tmux.wait_for(lambda s: shown in "\n".join(s), shown)

                def answered():
                    lines = self.tmux.screen()
                    if any(STATUS_ROW.fullmatch(l.rstrip()) for l in lines):
                        return True
                    text = "\n".join(lines)
                    key = next((key for sign, key in answers if sign in text), None)
                    if key:
                        self.tmux.keys(key)
                        # The next answer goes to what the key brings up.
                        self.tmux.wait_for(lambda s: s != lines, "the screen after " + key)
                    return False
                poll(answered, "the end of " + name)
                self.assertEqual(self.status(), "status=%d" % status)
                self.assert_terminal_given_back()
        sock.close()

    def test_control_sequences_in_contents_and_names_reach_the_terminal_as_glyphs(self):
        log = os.path.join(self.workdir, "out.log")
        name = "evil\x1b]0;PWNED-NAME\x07.txt"
        with open(os.path.join(self.workdir, name), "wb") as f:
            f.write(HOSTILE)
        self.tmux.run("pipe-pane", "-O", "-t", "e2e", "cat >> " + log)
        title = self.tmux.fmt("#{pane_title}")
        self.tmux.literal("%s evil*.txt nothing$'\\e]0;PWNED-MISSING\\a'.txt; echo status=$?"
                          % PROGRAM)
        self.tmux.keys("Enter")
        # Two names: the pick list offers them, the name's controls as glyphs.
        self.tmux.wait_for(lambda s: any("evil←]0;PWNED-NAME•.txt" in l for l in s),
                           "the pick list")
        self.tmux.keys("Enter")
        # Control characters show as blanks (Tab shows their glyphs), bytes
        # above 127 as their code page 437 glyphs.
        lines = self.tmux.wait_text(1, "  ]0;PWNED-TITLE  title")
        self.assertEqual(lines[3].rstrip(), "  [2J [H [31m cursor and colour")
        self.assertTrue(lines[4].startswith("►¢2J raw C1 ┬¢2J UTF-8 C1"), lines[4])
        for _ in range(3):
            self.tmux.keys("Down")
        self.tmux.keys("M-x")
        self.tmux.wait_status()
        self.tmux.run("pipe-pane", "-t", "e2e")
        with open(log, "rb") as f:
            sent = f.read()
        # The program itself sends no OSC, DCS or C1 control: any here would
        # have come from the file or its name.
        for seq in (b"\x1b]", b"\x1bP", b"\x9b", b"\xc2\x9b"):
            self.assertNotIn(seq, sent)
        self.assertEqual(self.tmux.fmt("#{pane_title}"), title)


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main()
