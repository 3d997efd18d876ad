#!/usr/bin/env python3
"""The bash completion completes kivo's options and the names of files, a
name with blanks whole, and after "--" only names.

Usage: completion_test.py SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = None
SKIP = 77


def complete(directory, *words):
    """What the completion offers for the command line `kivo WORDS...`, the
    last word being completed, run in `directory`."""
    script = ('source "$1" || exit 1; shift; COMP_WORDS=(kivo "$@"); COMP_CWORD=$#; _kivo; '
              'printf "%s\\n" "${COMPREPLY[@]}"')
    result = subprocess.run(
        ["bash", "--norc", "--noprofile", "-c", script, "bash",
         os.path.join(SOURCE_DIR, "completion", "kivo.bash")] + list(words),
        cwd=directory, capture_output=True, text=True, check=True)
    return sorted(l for l in result.stdout.split("\n") if l)


class CompletionTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kivo-completion-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        for name in ("notes.txt", "nothing.log", "a report.txt", "-h"):
            open(os.path.join(self.dir, name), "w").close()
        os.mkdir(os.path.join(self.dir, "logs"))

    def test_options_and_names(self):
        for words, offered in (
                (["--h"], ["--help"]),
                (["-"], ["--", "--follow", "--help", "--lines=", "--version", "-f", "-h"]),
                (["--f"], ["--follow"]),
                (["--l"], ["--lines="]),
                (["no"], ["notes.txt", "nothing.log"]),
                (["a"], ["a report.txt"]),
                (["l"], ["logs"]),
                (["notes.txt", "not"], ["notes.txt", "nothing.log"]),
                (["--", "-"], ["-h"]),
                (["+12", "a"], ["a report.txt"]),
        ):
            with self.subTest(words=words):
                self.assertEqual(complete(self.dir, *words), offered)


if __name__ == "__main__":
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    if shutil.which("bash") is None:
        print("not installed: bash")
        sys.exit(SKIP)
    unittest.main(verbosity=2)
