#!/usr/bin/env python3
"""`cmake --install` into a temporary prefix puts exactly the program, its
manual page, its bash completion and its README with the documents it links
to in place, the README's links lead to files there, `--strip` strips the
program, and the installed program runs.

Usage: install_test.py CMAKE BUILD_DIR SOURCE_DIR VERSION
"""

import filecmp
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

CMAKE = BUILD_DIR = SOURCE_DIR = VERSION = None


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = self.install()

    def install(self, *options):
        prefix = tempfile.mkdtemp(prefix="kivo-install-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix] + list(options),
                       check=True, capture_output=True, text=True)
        return prefix

    def installed(self):
        found = set()
        for root, _, files in os.walk(self.prefix):
            for name in files:
                found.add(os.path.relpath(os.path.join(root, name), self.prefix))
        return found

    def test_the_tree_holds_the_program_its_manual_page_completion_and_documents(self):
        documents = {"share/doc/kivo/" + d: d for d in (
            "README.md", "docs/architecture.md", "docs/host.md", "docs/performance.md", "docs/reliability.md",
            "docs/kivo.1", "docs/screenshot.png")}
        files = dict(documents, **{"share/man/man1/kivo.1": "docs/kivo.1",
                                   "share/bash-completion/completions/kivo":
                                       "completion/kivo.bash"})
        self.assertEqual(self.installed(), set(files) | {"bin/kivo"})
        for installed, source in files.items():
            with self.subTest(file=installed):
                self.assertTrue(filecmp.cmp(os.path.join(self.prefix, installed),
                                            os.path.join(SOURCE_DIR, source), shallow=False))

    def test_the_installed_readmes_links_lead_to_installed_files(self):
        doc = os.path.join(self.prefix, "share", "doc", "kivo")
        with open(os.path.join(doc, "README.md"), encoding="utf-8") as f:
            links = [l for l in re.findall(r"\]\(([^)#]+)\)", f.read()) if "://" not in l]
        self.assertIn("docs/host.md", links)
        for link in links:
            with self.subTest(link=link):
                self.assertTrue(os.path.isfile(os.path.join(doc, link)), link)

    def test_strip_installs_the_program_without_its_symbols(self):
        if shutil.which("readelf") is None:
            self.skipTest("readelf is not installed")
        def symbols(prefix):
            sections = subprocess.run(["readelf", "-S", os.path.join(prefix, "bin", "kivo")],
                                      capture_output=True, text=True, check=True).stdout
            return ".symtab" in sections
        self.assertTrue(symbols(self.prefix))
        self.assertFalse(symbols(self.install("--strip")))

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
