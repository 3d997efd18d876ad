#!/usr/bin/env python3
"""The folders of src/ are layers: a file includes headers of its own layer
and of the layers below it, never of one above. Only the layers that speak
to the host system (the PC, its test doubles, the terminal back end and the
command line) include C or POSIX headers; the rest is plain C++.

Usage: layers_test.py SRC_DIR
"""

import os
import re
import sys
import unittest

SRC_DIR = None

# Each layer and the layers it may include, lowest first.
BELOW_APP = {"text", "ui", "view", "config", "screen", "dos", "host"}
LAYERS = {
    "host": set(),
    "host/testing": {"host"},
    "term": {"host"},
    "dos": {"host"},
    "screen": {"dos", "host"},
    "config": {"dos", "host"},
    "text": {"dos", "host"},
    "view": {"screen", "config", "text", "dos", "host"},
    "ui": {"screen", "config", "dos", "host"},
    "app": BELOW_APP,
    "cli": {"app", "term"} | BELOW_APP,
}
SYSTEM_LAYERS = {"host", "host/testing", "term"}

LOCAL_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# A C or POSIX header (<string.h>, <sys/mman.h>): the C++ library's own
# headers have no ".h".
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s*<([^>]+\.h)>", re.M)


def layer_of(path):
    """The layer a path under src/ belongs to: its longest folder in LAYERS."""
    folder = os.path.dirname(path)
    while folder and folder not in LAYERS:
        folder = os.path.dirname(folder)
    return folder or None


def violations(sources, allowed=frozenset()):
    """What breaks the layering in {path under src/: text}, as messages."""
    found = []
    for path, text in sorted(sources.items()):
        layer = layer_of(path)
        if layer is None:
            found.append("%s: in no layer; add its folder to LAYERS" % path)
            continue
        for header in LOCAL_INCLUDE.findall(text):
            if "/" not in header:
                header = os.path.join(os.path.dirname(path), header)
            target = layer_of(header)
            if target != layer and target not in LAYERS[layer] and (path, header) not in allowed:
                found.append("%s (%s) includes %s (%s)" % (path, layer, header, target))
        if layer not in SYSTEM_LAYERS:
            for header in SYSTEM_INCLUDE.findall(text):
                found.append("%s (%s) includes the system header <%s>" % (path, layer, header))
    return found


def read_sources(src_dir):
    sources = {}
    for root, _, files in os.walk(src_dir):
        for name in files:
            if name.endswith((".cc", ".h")):
                full = os.path.join(root, name)
                with open(full, encoding="utf-8") as f:
                    sources[os.path.relpath(full, src_dir)] = f.read()
    return sources


class LayersTest(unittest.TestCase):
    def test_the_checker_finds_an_include_that_goes_up_or_out(self):
        cases = (
            ({"text/a.cc": '#include "dos/dos.h"\n#include "host/keys.h"\n'}, 0),
            ({"text/a.cc": '#include "text/b.h"\n#include "b.h"\n'}, 0),
            ({"text/a.cc": '#include "ui/dialogs.h"\n'}, 1),
            ({"host/a.cc": '#include "host/testing/headless.h"\n'}, 1),
            ({"host/testing/a.cc": '#include "host/keys.h"\n'}, 0),
            ({"view/a.h": '  #  include "app/kivo.h"\n'}, 1),
            ({"cli/a.cc": '#include "app/kivo.h"\n#include "term/terminal.h"\n'}, 0),
            ({"term/a.cc": '#include "cli/command_line.h"\n'}, 1),
            ({"newroom/a.cc": "\n"}, 1),
            ({"text/a.cc": "#include <cstring>\n#include <string.h>\n"}, 1),
            ({"text/a.cc": "#include <sys/mman.h>\n"}, 1),
            ({"term/a.cc": "#include <termios.h>\n#include <term.h>\n"}, 0),
        )
        for sources, count in cases:
            with self.subTest(sources=sources):
                self.assertEqual(len(violations(sources)), count, violations(sources))

    def test_every_include_in_src_stays_in_its_layer_or_below(self):
        sources = read_sources(SRC_DIR)
        self.assertIn("host/machine.h", sources)  # the tree was read
        self.assertEqual(violations(sources), [])


if __name__ == "__main__":
    SRC_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
