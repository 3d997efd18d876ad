#!/usr/bin/env python3
"""The README agrees with the program: its "Keys at a glance" table names
exactly the keys of the viewer's command table, its install line is the
package list `make deps` installs, and its links lead to files.

Usage: readme_test.py SOURCE_DIR
"""

import os
import re
import sys
import unittest

SOURCE_DIR = None


def source(*path):
    with open(os.path.join(SOURCE_DIR, *path), encoding="utf-8") as f:
        return f.read()


def command_keys():
    """The key names of the command table, as the manual page's test reads them."""
    return set(re.findall(r'^\s*\{"((?:[^"\\]|\\.)+)", (?:chr|ext_code)\(',
                          source("src", "app", "commands.cc"), re.M))


def glance_keys():
    """The keys of the README's "Keys at a glance" table: its first column."""
    text = source("README.md")
    table = text[text.index("## Keys at a glance"):].split("\n## ")[0]
    keys = set()
    for row in re.findall(r"^\| ([^|]+) \|", table, re.M)[1:]:  # the heading row left out
        if not row.startswith("---"):
            keys.update(k.strip() for k in row.split(", "))
    return keys


class ReadmeTest(unittest.TestCase):
    def test_the_keys_at_a_glance_are_the_command_tables(self):
        keys = command_keys()
        self.assertIn("Ctrl-Z", keys)  # the table was read
        self.assertEqual(glance_keys(), keys)

    def test_the_install_line_is_what_make_deps_installs(self):
        lines = [l.strip() for l in source("README.md").split("\n") if "apt-get install" in l]
        self.assertEqual(len(lines), 1, lines)
        readme = lines[0].split("apt-get install -y ")[1].split()
        makefile = re.search(r"^DEPS := ((?:.*\\\n)*.*)$", source("Makefile"), re.M).group(1)
        self.assertEqual(readme, makefile.replace("\\\n", " ").split())

    def test_every_link_leads_to_a_file(self):
        for link in re.findall(r"\]\(([^)#]+)\)", source("README.md")):
            if "://" not in link:
                with self.subTest(link=link):
                    self.assertTrue(os.path.isfile(os.path.join(SOURCE_DIR, link)), link)


if __name__ == "__main__":
    SOURCE_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
