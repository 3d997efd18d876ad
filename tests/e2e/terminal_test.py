#!/usr/bin/env python3
"""The terminal machine on a real terminal.

Runs the machine probe inside a private tmux server at 80x25 and reads the
pane back: glyphs, colours, the cursor and its shape, every key of the
viewer's key map as PC codes, the DOS screen, the way the terminal is left
on every way out, and the refusal to run without a terminal.

Usage: terminal_test.py PATH_TO_PROBE
"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

from tmux_session import PROGRAM, Tmux, TmuxCase

PROBE = None

# Every key of the key map and a few without a command, as tmux names them,
# with the PC character and scan codes the probe must read.
KEYS = [
    ("Tab", 9, 0), ("Enter", 13, 0), ("Escape", 27, 0), ("!", 33, 0),
    ("#", 35, 0), ("8", 56, 0), ("?", 63, 0), ("a", 97, 0), ("c", 99, 0),
    ("d", 100, 0), ("f", 102, 0), ("g", 103, 0), ("h", 104, 0), ("l", 108, 0),
    ("m", 109, 0), ("r", 114, 0), ("s", 115, 0), ("v", 118, 0), ("A", 65, 0),
    ("C-c", 3, 0), ("BSpace", 8, 0),
    ("M-w", 0, 17), ("M-d", 0, 32), ("M-f", 0, 33), ("M-l", 0, 38),
    ("M-b", 0, 48), ("M-n", 0, 49), ("M-m", 0, 50),
    ("F1", 0, 59), ("F2", 0, 60), ("F3", 0, 61), ("F4", 0, 62), ("F5", 0, 63),
    ("F6", 0, 64), ("F7", 0, 65), ("F8", 0, 66), ("F9", 0, 67), ("F10", 0, 68),
    ("Home", 0, 71), ("Up", 0, 72), ("PPage", 0, 73), ("Left", 0, 75),
    ("Right", 0, 77), ("End", 0, 79), ("Down", 0, 80), ("NPage", 0, 81),
    ("IC", 0, 82), ("DC", 0, 83), ("M-F5", 0, 108), ("C-Left", 0, 115),
    ("C-Right", 0, 116), ("C-End", 0, 117), ("C-Home", 0, 119),
]


class TerminalTest(TmuxCase):
    def setUp(self):
        self.workdir = tempfile.mkdtemp(prefix="kivo-e2e-")
        self.tmux = Tmux(self.workdir, program=PROBE)
        self.tmux.wait_for(lambda s: s[0].startswith("$"), "the shell prompt")
        self.fresh_screen()

    def fresh_screen(self):
        """A cleared shell screen with one line of output and a prompt."""
        self.tmux.literal("clear; printf 'hello before\\n'")
        self.tmux.keys("Enter")
        self.before = self.tmux.wait_for(
            lambda s: s[0] == "hello before" and s[1].startswith("$"), "a fresh prompt")

    def start_probe(self, output_log=None):
        if output_log:
            self.tmux.run("pipe-pane", "-O", "-t", "e2e", "cat >> " + output_log)
        self.tmux.literal(PROGRAM)
        self.tmux.keys("Enter")
        return self.tmux.wait_text(5, "n=0 ")

    def probe_pid(self):
        shell = self.tmux.fmt("#{pane_pid}")
        out = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout
        return int(out.split()[0])

    def assert_terminal_as_found(self):
        """The shell's own screen with the probe's banner, the cursor shown."""
        lines = self.tmux.wait_for(lambda s: s[3].startswith("$"), "the prompt after the probe")
        expected = ["hello before", "$ " + PROGRAM, "probe banner", "$"]
        self.assertEqual([l.rstrip() for l in lines[:4]], expected)
        self.assertTrue(all(not l.strip() for l in lines[4:]), lines)
        self.assertEqual(self.tmux.fmt("#{alternate_on}"), "0")
        self.assertEqual(self.tmux.fmt("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 2 3")
        self.assertEqual(self.tmux.fmt("#{keypad_cursor_flag} #{keypad_flag}"), "0 0")

    def test_glyphs_colours_and_parked_cursor(self):
        lines = self.start_probe()
        self.assertEqual(lines[0].rstrip(), "╔══╗ probe")
        self.assertEqual(lines[1].rstrip(), "arrow ► back ◄")
        coloured = self.tmux.screen(escapes=True)[2]
        # Attribute 1Eh: yellow (bright brown) on blue.
        self.assertRegex(coloured, r"\x1b\[(93|38;5;11)m\x1b\[44mYB")
        self.assertEqual(self.tmux.fmt("#{cursor_flag}"), "0")
        self.tmux.keys("M-x")
        self.assert_terminal_as_found()

    def test_cursor_is_shown_in_its_shape(self):
        log = os.path.join(self.workdir, "out.log")
        self.start_probe(output_log=log)
        self.tmux.keys("1")
        self.tmux.wait_text(5, "n=1 ")
        self.assertEqual(self.tmux.fmt("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 5 10")
        self.tmux.keys("2")
        self.tmux.wait_text(5, "n=2 ")
        self.tmux.keys("3")
        self.tmux.wait_text(5, "n=3 ")
        self.assertEqual(self.tmux.fmt("#{cursor_flag}"), "0")
        self.tmux.keys("M-x")
        self.assert_terminal_as_found()
        with open(log, "rb") as f:
            out = f.read()
        underline, block, default = out.find(b"\x1b[3 q"), out.find(b"\x1b[1 q"), out.rfind(b"\x1b[0 q")
        self.assertTrue(0 <= underline < block < default, (underline, block, default))

    def test_every_key_arrives_as_its_pc_codes(self):
        self.start_probe()
        for n, (name, ascii, scan) in enumerate(KEYS, start=1):
            self.tmux.keys(name)
            if name == "!":  # the probe shows the DOS screen until a key
                self.tmux.wait_for(lambda s: s[2] == "probe banner", "the DOS screen")
                self.tmux.keys("z")
            lines = self.tmux.wait_text(5, "n=%d " % n)
            self.assertEqual(lines[5].rstrip(), "n=%d key=%d,%d" % (n, ascii, scan), name)
        self.tmux.keys("M-x")
        self.assert_terminal_as_found()

    def test_dos_screen_is_the_terminals_own(self):
        self.start_probe()
        self.tmux.keys("!")
        lines = self.tmux.wait_for(lambda s: s[2] == "probe banner", "the DOS screen")
        self.assertEqual(lines[:2], ["hello before", "$ " + PROGRAM])
        self.assertEqual(self.tmux.fmt("#{alternate_on}"), "0")
        self.tmux.keys("z")
        self.tmux.wait_text(0, "╔══╗ probe")
        self.assertEqual(self.tmux.fmt("#{alternate_on}"), "1")
        self.tmux.keys("M-x")
        self.assert_terminal_as_found()

    def test_a_smaller_terminal_shows_what_fits_and_resizing_redraws(self):
        self.start_probe()
        self.tmux.run("resize-window", "-t", "e2e", "-x", "12", "-y", "4")
        self.tmux.keys("Up")
        self.tmux.wait_for(lambda s: s[0].rstrip() == "╔══╗ probe", "the narrow screen")
        self.tmux.run("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        lines = self.tmux.wait_text(5, "n=1 key=0,72")
        self.assertEqual(lines[1].rstrip(), "arrow ► back ◄")
        self.tmux.keys("M-x")
        self.tmux.wait_for(lambda s: any(l.startswith("$") for l in s[3:]), "the prompt")
        self.assertEqual(self.tmux.fmt("#{alternate_on}"), "0")

    def test_signals_give_the_terminal_back(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            self.fresh_screen()
            self.start_probe()
            os.kill(self.probe_pid(), sig)
            lines = self.tmux.wait_for(lambda s: any(l.startswith("$") for l in s[3:]),
                                       "the prompt after " + sig.name)
            self.assertEqual(lines[:3], ["hello before", "$ " + PROGRAM, "probe banner"],
                             sig.name)
            self.assertEqual(self.tmux.fmt("#{alternate_on}"), "0", sig.name)
            self.assertEqual(self.tmux.fmt("#{cursor_flag}"), "1", sig.name)


class NoTerminalTest(unittest.TestCase):
    def test_without_a_terminal_the_take_over_fails_with_status_3(self):
        result = subprocess.run(["setsid", "-w", PROBE], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 3)
        self.assertEqual(result.stdout, "probe banner\n")
        self.assertIn("cannot take over the terminal", result.stderr)


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
