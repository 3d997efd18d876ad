#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix puts exactly the program, its
manual page and its README in place, and the installed program runs.

Usage: install_test.py CMAKE BUILD_DIR SOURCE_DIR VERSION
"""

import filecmp
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

CMAKE = BUILD_DIR = SOURCE_DIR = VERSION = None


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="kivo-install-")
        self.addCleanup(shutil.rmtree, self.prefix, ignore_errors=True)
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", self.prefix],
                       check=True, capture_output=True, text=True)

    def installed(self):
        found = set()
        for root, _, files in os.walk(self.prefix):
            for name in files:
                found.add(os.path.relpath(os.path.join(root, name), self.prefix))
        return found

    def test_the_tree_holds_the_program_its_manual_page_and_its_readme(self):
        self.assertEqual(self.installed(), {"bin/kivo", "share/man/man1/kivo.1",
                                            "share/doc/kivo/README.md"})
        for installed, source in (("share/man/man1/kivo.1", "docs/kivo.1"),
                                  ("share/doc/kivo/README.md", "README.md")):
            with self.subTest(file=installed):
                self.assertTrue(filecmp.cmp(os.path.join(self.prefix, installed),
                                            os.path.join(SOURCE_DIR, source), shallow=False))

    def test_the_installed_program_runs(self):
        program = os.path.join(self.prefix, "bin", "kivo")
        self.assertTrue(os.stat(program).st_mode & stat.S_IXOTH)
        result = subprocess.run([program, "--version"], capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=30)
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, "kivo %s\n" % VERSION, ""))


if __name__ == "__main__":
    CMAKE, BUILD_DIR, SOURCE_DIR, VERSION = sys.argv[1:5]
    del sys.argv[1:5]
    unittest.main(verbosity=2)
