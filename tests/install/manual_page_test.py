#!/usr/bin/env python3
"""The manual page is lint-clean for groff and man, has its sections, and
describes every key of the viewer's command table.

Usage: manual_page_test.py SOURCE_DIR
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

SOURCE_DIR = None
SKIP = 77

SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "SETTINGS FILE",
            "DELETE-STRING FILE", "EXIT STATUS", "TERMINAL", "ENVIRONMENT", "FILES",
            "EXAMPLES"]
KEY_GROUPS = ["Moving", "Marking", "Finding", "Trimming", "Export", "Display", "Files",
              "Settings", "Leaving"]


def page():
    return os.path.join(SOURCE_DIR, "docs", "kivo.1")


def command_keys():
    """The names of the keys of the viewer's command table, as the manual
    page writes them too."""
    with open(os.path.join(SOURCE_DIR, "src", "app", "commands.cc")) as f:
        source = f.read()
    return set(re.findall(r'^\s*\{"((?:[^"\\]|\\.)+)", (?:chr|ext_code)\(', source, re.M))


def manual_keys():
    """The keys the KEYS section describes: the tags of its .TP paragraphs."""
    with open(page()) as f:
        lines = f.read().split("\n")
    start = lines.index(".SH KEYS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    keys = set()
    for i in range(start, end):
        if lines[i].startswith(".TP"):
            tag = re.sub(r"^\.B[IR]* ", "", lines[i + 1])
            tag = tag.replace("\\-", "-").replace('"', "")
            keys.update(k.strip() for k in tag.split(","))
    return keys


class ManualPageTest(unittest.TestCase):
    def test_groff_finds_nothing_to_warn_about(self):
        result = subprocess.run(["groff", "-man", "-ww", "-z", page()],
                                capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))

    def test_man_shows_every_section_without_warnings(self):
        env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="", LC_ALL="C.UTF-8")
        result = subprocess.run(["man", "--warnings", "-l", page()], capture_output=True,
                                text=True, env=env)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        lines = result.stdout.split("\n")
        headings = [l for l in lines if re.fullmatch(r"[A-Z][A-Z -]+", l)]
        self.assertEqual(headings, SECTIONS + ["SEE ALSO"])
        groups = [l.strip() for l in lines if re.fullmatch(r"   [A-Z][a-z]+", l)]
        self.assertEqual(groups, KEY_GROUPS)

    def test_every_key_with_a_command_is_described(self):
        keys = command_keys()
        self.assertIn("Alt-F5", keys)  # the table was read
        self.assertEqual(manual_keys(), keys)


if __name__ == "__main__":
    SOURCE_DIR = sys.argv.pop(1)
    missing = [p for p in ("groff", "man") if shutil.which(p) is None]
    if missing:
        print("not installed: %s (.ci/run installs them)" % ", ".join(missing))
        sys.exit(SKIP)
    unittest.main(verbosity=2)
