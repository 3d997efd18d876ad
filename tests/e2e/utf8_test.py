#!/usr/bin/env python3
"""UTF-8 text on a real terminal, inside tmux at 80x25 in LANG=C.UTF-8:
pages shown as characters with wide ones at both edges, a box over them,
typed text found, the U switch, names, the export, a file that is not UTF-8,
LANG=C, and a stray 0xF8 byte from the keyboard.

Usage: utf8_test.py PATH_TO_KIVO
"""

import os
import shlex
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

KIVO = None

LINES = [
    "Grüße aus München – Straße",
    "élégant naïve façade",
    "καλημέρα κόσμε",
    "中文字符",
    "ひらがなカタカナ",
    "😀 smile",
]


class Utf8Test(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.write("t.txt", "".join(l + "\n" for l in LINES))
        self.tmux = Tmux(self.workdir, home=self.workdir, program=KIVO)
        self.tmux.shell_in(self.workdir)

    def write(self, name, text, binary=False):
        with open(os.path.join(self.workdir, name), "wb" if binary else "w",
                  **({} if binary else {"encoding": "utf-8"})) as f:
            f.write(text)

    def run_kivo(self, args, env=""):
        self.tmux.type_line("%s%s %s; echo status=$?" % (env, PROGRAM, args))

    def page(self):
        """The screen once the viewer's status line is up."""
        return self.tmux.wait_for(lambda s: "Current Line" in s[0], "the viewer")

    def test_languages_show_as_characters_and_scroll_with_wide_ones_at_both_edges(self):
        self.write("w.txt", "a" * 78 + "中b\n" + "中文\n")
        self.run_kivo("t.txt")
        lines = self.page()
        self.assertTrue(lines[0].rstrip().endswith("t.txt U8"), lines[0])
        for i, text in enumerate(LINES):
            self.assertEqual(lines[1 + i][1:].rstrip(), text)
        self.tmux.keys("M-x")
        self.tmux.wait_status()
        self.tmux.clear()

        # The wide character across the right edge is a blank; one column
        # on, the one cut at the left edge is a blank and the rest stays.
        self.run_kivo("w.txt")
        lines = self.page()
        self.assertEqual(lines[1][1:], "a" * 78, repr(lines[1]))
        self.assertEqual(lines[2][1:].rstrip(), "中文")
        self.tmux.keys("Right")
        lines = self.tmux.wait_for(lambda s: s[2][1:].rstrip() == " 文", "the cut character")
        self.assertEqual(lines[1][1:], "a" * 77 + "中")
        self.tmux.keys("Left")
        self.tmux.wait_for(lambda s: s[2][1:].rstrip() == "中文", "the line whole again")
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")

    def test_a_box_over_the_page_closes_on_the_page_whole(self):
        self.run_kivo("t.txt")
        before = self.page()
        self.tmux.keys("L")
        self.tmux.wait_for(lambda s: any("The length of this line is" in l for l in s),
                           "the line-length box")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: s == before, "the page as it was")
        self.tmux.keys("M-x")
        self.tmux.wait_status()

    def find(self, key, typed):
        self.tmux.keys(key)
        self.tmux.wait_for(lambda s: any("Find:" in l for l in s), "the find box")
        self.tmux.literal(typed)
        self.tmux.wait_for(lambda s: any(("Find: " + typed) in l for l in s),
                           "%r in the find box" % typed)
        self.tmux.keys("Enter")

    def current(self, lines):
        return [l for l in lines if l.startswith("►")][0][1:].rstrip()

    def test_typed_text_finds_the_files_characters_with_case_sense_on_and_off(self):
        self.write("f.txt", "".join("line %d\n" % i for i in range(1, 10)) +
                   "élégant\nЖУК жук\n中文\nÉTÉ été\nÉLÉGANT\n文字\nend\n")
        self.run_kivo("f.txt")
        self.page()
        # Case sense is off at first: É finds é, ж finds Ж.
        self.find("f", "ÉLÉG")
        self.tmux.wait_for(lambda s: self.current(s) == "élégant", "élégant found")
        self.find("f", "文")
        self.tmux.wait_for(lambda s: self.current(s) == "中文", "中文 found")
        self.tmux.keys("r")
        self.tmux.wait_for(lambda s: self.current(s) == "文字", "文字 found again")
        self.find("f", "\\жук")  # backwards
        self.tmux.wait_for(lambda s: self.current(s) == "ЖУК жук", "жук found backwards")
        # Case sense on: the letters must match as typed.
        self.tmux.keys("s")
        self.tmux.wait_for(lambda s: any("Y/N" in l for l in s), "the case question")
        self.tmux.keys("y")
        self.find("f", "\\ÉLÉG")
        self.tmux.wait_for(lambda s: any("Could not find" in l for l in s), "nothing found")
        self.tmux.keys("Escape")
        self.tmux.wait_for(lambda s: not any("Could not find" in l for l in s), "the box gone")
        self.find("f", "ÉLÉG")
        self.tmux.wait_for(lambda s: self.current(s) == "ÉLÉGANT", "ÉLÉGANT found")
        self.tmux.keys("M-x")
        self.tmux.wait_status()

    def test_alt_d_and_alt_m_remove_lines_holding_typed_and_listed_text(self):
        self.write("f.txt", "keep\nÉTÉ\nété\nЖук\nlast\n")
        self.write("del.txt", "жук\n")
        self.run_kivo("f.txt")
        self.page()
        self.tmux.keys("M-d")
        self.tmux.wait_for(lambda s: any("Find:" in l for l in s), "the find box")
        self.tmux.literal("été")
        self.tmux.keys("Enter")
        self.tmux.wait_for(lambda s: any("Are you sure" in l for l in s), "the question")
        self.tmux.keys("y")
        self.tmux.wait_for(lambda s: any("Lines Delete:  2" in l for l in s), "two removed")
        self.tmux.keys("Escape")
        lines = self.tmux.wait_for(lambda s: "Lines     3" in s[0], "the count")
        self.assertEqual([l[1:].rstrip() for l in lines[1:4]], ["keep", "Жук", "last"])
        # Alt-F names the file of strings, Alt-M removes what it lists.
        self.tmux.keys("M-f")
        self.tmux.wait_for(lambda s: any("Y/N" in l for l in s), "the name question")
        self.tmux.keys("y")
        self.tmux.keys("C-Right")
        self.tmux.literal("del.txt")
        self.tmux.keys("Enter")
        self.tmux.keys("M-m")
        self.tmux.wait_for(lambda s: any("Lines Delete:  1" in l for l in s), "one removed")
        self.tmux.keys("Escape")
        lines = self.tmux.wait_for(lambda s: "Lines     2" in s[0], "the count")
        self.assertEqual([l[1:].rstrip() for l in lines[1:3]], ["keep", "last"])
        self.tmux.keys("M-x")
        self.tmux.wait_status()

    def test_u_switches_and_the_export_keeps_the_bytes(self):
        self.run_kivo("t.txt")
        self.page()
        self.tmux.keys("u")
        lines = self.tmux.wait_for(lambda s: not s[0].rstrip().endswith("U8"), "the PC page")
        self.assertTrue(lines[2][1:].startswith("├⌐l├⌐gant"), lines[2])
        self.tmux.keys("u")
        self.tmux.wait_for(lambda s: s[0].rstrip().endswith("U8"), "the UTF-8 page")
        # Lines 1 to 6 to café.txt, typed.
        self.tmux.keys("Up", "Up", "Up", "F7", "Down", "Down", "Down", "Down", "Down", "F8", "F1")
        self.tmux.wait_for(lambda s: any("Enter Filename:" in l for l in s), "the name box")
        self.tmux.literal("café.txt")
        self.tmux.keys("Enter")
        path = os.path.join(self.workdir, "café.txt")
        self.tmux.wait_for(lambda s: os.path.exists(path), "café.txt")
        self.tmux.keys("M-x")
        self.tmux.wait_status()
        with open(path, "rb") as f:
            self.assertEqual(f.read(), "".join(l + "\n" for l in LINES).encode("utf-8"))

    def test_utf8_names_in_the_status_line_and_the_pick_list(self):
        self.write("中文.txt", "one\n")
        self.write("Ωmega.txt", "two\n")
        self.run_kivo("中文.txt Ωmega.txt")
        self.tmux.wait_for(lambda s: "中文.txt" in s[11], "the pick list")
        self.tmux.keys("Down")
        self.tmux.wait_for(lambda s: "Ωmega.txt" in s[11], "the second name")
        self.tmux.keys("Enter")
        lines = self.page()
        self.assertTrue(lines[0].rstrip().endswith("Ωmega.txt"), lines[0])
        self.tmux.keys("M-x")
        self.tmux.wait_status()

    def test_invalid_utf8_and_lang_c_show_the_pcs_characters(self):
        self.write("bad.txt", b"caf\xe9 \xc3\xa9\n", binary=True)
        self.run_kivo("bad.txt")
        lines = self.page()
        self.assertFalse(lines[0].rstrip().endswith("U8"), lines[0])
        self.assertEqual(lines[1][1:].rstrip(), "cafΘ ├⌐")
        self.tmux.keys("M-x")
        self.tmux.wait_status()
        self.tmux.clear()
        self.run_kivo("t.txt", env="LANG=C LC_ALL=C ")
        lines = self.page()
        self.assertFalse(lines[0].rstrip().endswith("U8"), lines[0])
        self.assertNotIn("Grüße", lines[1])
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")

    def test_a_stray_f8_byte_from_a_utf8_terminal_does_not_quit(self):
        self.run_kivo("t.txt")
        before = self.page()
        self.tmux.run("send-keys", "-t", "e2e", "-H", "f8")
        self.tmux.keys("Down")
        lines = self.tmux.wait_for(lambda s: s != before and "Current" in s[0], "the next line")
        self.assertFalse(any("status=" in l for l in lines))
        self.tmux.keys("M-x")
        self.assertEqual(self.tmux.status(), "status=0")


if __name__ == "__main__":
    KIVO = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
