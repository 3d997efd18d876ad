#!/usr/bin/env python3
"""File names and the shell on a real terminal, inside tmux at 80x25: long
and accented names shown by their real names, names typed in UTF-8 and with
"~", a command line of 40,000 names, another user's readable file, and
Ctrl-Z with the shell's fg.

Usage: names_test.py PATH_TO_KIVO
"""

import os
import shlex
import shutil
import sys
import tempfile
import unittest

from tmux_session import Tmux, TmuxCase

KIVO = None

START = "2026-12-24T10-00-00_payments-service_eu-west-1_"


def log_name(worker):
    """200 characters; siblings differ only near the end."""
    return START + "x" * (200 - 19 - len(START)) + "_worker-%s_access.log" % worker


ACCENTED = ("2026-12-24_réunion-du-comité_procès-verbal_"
            "décisions-et-les-actions_numéro-1.txt")  # 80 characters


def fitted(name, width=72):
    """The name as a box of `width` columns shows it."""
    if len(name) <= width:
        return name
    kept = width - 3
    return name[:kept // 2] + "..." + name[len(name) - (kept - kept // 2):]


class NamesTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.home = os.path.join(self.workdir, "home")
        os.mkdir(self.home)
        self.write("t.txt", "".join("line %02d\n" % i for i in range(1, 61)))
        self.tmux = Tmux(self.workdir, home=self.home)
        self.tmux.shell_in(self.workdir)

    def write(self, name, text):
        with open(os.path.join(self.workdir, name), "w", encoding="utf-8") as f:
            f.write(text)

    def read(self, path):
        with open(os.path.join(self.workdir, path), "rb") as f:
            return f.read()

    def run_kivo(self, args, prefix=""):
        self.tmux.literal("%s%s %s; echo status=$?" % (prefix, KIVO, args))
        self.tmux.keys("Enter")

    def box(self, row=11):
        return self.tmux.screen()[row][5:77].rstrip()

    def leave(self):
        self.tmux.keys("M-x")
        self.assertIn("status=0", self.tmux.wait_status())

    def test_long_and_accented_names_show_as_they_are(self):
        for name, text in ((log_name(7), "seven"), (log_name(8), "eight"), (ACCENTED, "accented")):
            self.write(name, text + "\n")
        self.run_kivo(" ".join(shlex.quote(n) for n in (log_name(7), log_name(8), ACCENTED)))
        self.tmux.wait_for(lambda s: s[11][5:77].rstrip() == fitted(log_name(7)), "the pick list")
        self.tmux.keys("Down")
        self.tmux.wait_for(lambda s: s[11][5:77].rstrip() == fitted(log_name(8)), "the sibling")
        self.tmux.keys("Down")
        self.tmux.wait_for(lambda s: s[11][5:77].rstrip() == ACCENTED[:34] + "..." + ACCENTED[-35:],
                           "the accented name")
        self.tmux.keys("Enter")
        lines = self.tmux.wait_text(1, " accented")
        self.assertTrue(lines[0].endswith("  _numéro-1.txt"), lines[0])
        self.leave()

    def test_typed_names_are_utf8_and_a_tilde_is_the_home_directory(self):
        self.run_kivo("t.txt")
        self.tmux.wait_text(4, "►line 04")
        for name, path in (("café.txt", "café.txt"), ("~/x.txt", "home/x.txt")):
            with self.subTest(name=name):
                self.tmux.keys("F7", "F8", "F1")
                self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
                self.tmux.literal(name)
                self.tmux.keys("Enter")
                self.tmux.wait_text(4, "►line 04")
                self.tmux.wait_for(lambda s: os.path.exists(os.path.join(self.workdir, path)),
                                   path)
                self.assertEqual(self.read(path), b"line 04\n")
        self.tmux.keys("c")
        self.tmux.wait_for(lambda s: "ESC to escape" in s[12], "the pick list")
        self.tmux.literal("caf*")
        self.tmux.keys("Enter")
        lines = self.tmux.wait_text(1, " line 04")
        self.assertTrue(lines[0].endswith("  café.txt"), lines[0])
        self.leave()

    def test_every_one_of_forty_thousand_names_can_be_picked(self):
        self.write("f00001.txt", "the first\n")
        self.write("f40000.txt", "the last\n")
        self.run_kivo("$(seq -f f%05g.txt 40000)")
        self.tmux.wait_for(lambda s: s[11][5:77].rstrip() == "f00001.txt", "the pick list")
        self.tmux.keys("Up")
        self.tmux.wait_for(lambda s: s[11][5:77].rstrip() == "f40000.txt", "the last name")
        self.tmux.keys("Enter")
        self.tmux.wait_text(1, " the last")
        self.leave()

    def test_another_users_readable_file_opens_in_c_and_is_not_written(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs the superuser and setpriv, to be another user")
        self.write("theirs.txt", "their text\n")
        os.chmod(self.workdir, 0o755)
        os.chmod(os.path.join(self.workdir, "theirs.txt"), 0o644)
        os.chmod(self.tmux.fmt("#{pane_tty}"), 0o666)  # the test's own terminal
        self.run_kivo("t.txt", prefix="setpriv --reuid=65534 --regid=65534 --clear-groups ")
        self.tmux.wait_text(4, "►line 04")
        self.tmux.keys("c")
        self.tmux.wait_for(lambda s: "ESC to escape" in s[12], "the pick list")
        self.tmux.literal("theirs.txt")
        self.tmux.keys("Enter")
        self.tmux.wait_text(1, " their text")
        self.tmux.keys("F1")
        self.tmux.wait_for(lambda s: "Enter Filename:" in s[23], "the name prompt")
        self.tmux.literal("theirs.txt")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: "O)verwrite, A)ppend or E)xit?" in s[23], "the question")
        self.tmux.keys("o")
        self.tmux.wait_for(lambda s: "Invalid filename.  Try again?  Y/N" in s[23], "the refusal")
        self.tmux.keys("n")
        self.leave()
        self.assertEqual(self.read("theirs.txt"), b"their text\n")

    def test_ctrl_z_gives_the_shell_back_and_fg_brings_the_viewer_back_whole(self):
        self.run_kivo("t.txt")
        self.tmux.wait_text(4, "►line 04")
        self.tmux.keys("Down", "Down")
        page = self.tmux.wait_text(6, "►line 06")
        self.tmux.keys("C-z")
        self.tmux.stopped_then_fg(page)
        self.tmux.keys("Down")
        self.tmux.wait_text(7, "►line 07")
        self.tmux.keys("M-x")
        self.tmux.wait_for(lambda s: s[-1].startswith("$") or any(l == "$" for l in s),
                           "the prompt after fg")
        self.tmux.expect_modes("0 1")


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
