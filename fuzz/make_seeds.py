#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/seeds/.

The targets read their inputs with FuzzedInput (fuzzed_input.h): strings
from the front (a backslash and any other byte end one; two backslashes are
one), numbers and flags from the back, last byte first. Run it again after an
input format changes.
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Input:
    """Builds an input: front strings in order, back values in the order the
    target consumes them."""

    def __init__(self):
        self.front = b""
        self.back = []

    def string(self, s, last=False):
        self.front += s.replace(b"\\", b"\\\\")
        if not last:
            self.front += b"\\n"
        return self

    def raw(self, s):
        self.front += s
        return self

    def byte(self, v):
        self.back.append(bytes([v & 0xFF]))
        return self

    def u16(self, v):
        # Consumed from the end, most significant byte first.
        self.back.append(bytes([v & 0xFF, (v >> 8) & 0xFF]))
        return self

    def bytes(self):
        return self.front + b"".join(reversed(self.back))


def write(target, name, data):
    d = os.path.join(HERE, "seeds", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def key_decoder():
    t = "key_decoder_fuzz"
    cases = {
        "cursor": [b"\x1b[A\x1b[B\x1bOC\x1bOD\x1b[1;5H\x1b[5;5~", b"\x1b[[A\x1b[15;3~"],
        "function": [b"\x1bOP\x1b[11~\x1b[21~\x1b[1;2P", b"\x1b[2$\x1b[5^\x1bOa"],
        "esc_alt": [b"\x1b", b"\x1bx\x1b\x1b[D\x1bO", b"\x1b["],
        "utf8": [b"\xc3\xa9\xe2\x96\xba\xf0\x9f\x98\x80", b"\xc3", b"x\xb1"],
        "cjk_and_stray": [b"\xe4\xb8\xad\xe6\x96\x87", b"\xf8", b"\xc3x\xb1\xe4\xb8"],
        "meta_bit": [b"\xf8\xe4\xb1", b"\xc3\xa9x"],
        "reports": [b"\x1b[M CB\x1b[<0;12;5M\x1b[I\x1b[?1;2c", b"\x1b[200~pasted\x1b[201~"],
        "text": [b"hello\r\n\t\x7f\x08\x00\x03", b"12345"],
    }
    for i, (name, chunks) in enumerate(cases.items()):
        inp = Input().byte(i % 2 == 0)  # UTF-8 terminal or not
        inp.byte(name == "meta_bit")  # Alt as the eighth bit
        added = 1 if name == "function" else 0
        inp.byte(added)
        if added:
            inp.string(b"[200x")
            inp.byte(0)
        for j, c in enumerate(chunks):
            inp.string(c, last=j == len(chunks) - 1)
            inp.byte(j % 2)  # a pause after it
        write(t, name, inp.bytes())


def line_store():
    t = "line_store_fuzz"
    files = {
        "plain": b"one\ntwo\nthree\n",
        "crlf_cr_ctrlz": b"a\r\nb\rc\r\n\r\nkept\x1alost\n",
        "zeros": b"a\x00b\n\x00abc\nend\x00\x00",
        "long_line": b"y" * 2500 + b"\nshort",
        "first_page": b"".join(b"line %d\n" % i for i in range(30)),
        "limit": b"\n" * 9999,
        # A CR as the last byte of the first 64 KB read, its LF in the next.
        "buffer_edge": b"x" * 65534 + b"\r\n" + b"after\r\n",
        "blank_runs": b"text\n\n\n   \n\t\ntext\n",
        # Lines that end exactly where a read of 1,031 characters ends.
        "piece_ends": b"p" * 1031 + b"\n" + b"q" * 2062 + b"\r\n" + b"r" * 1031,
        # Lines in the first block, then no second block to be had.
        "starved": b"".join(b"%05d%s\n" % (i, b"s" * 200) for i in range(400)),
        # Runs of empty lines about the length that makes a run, LF and CR LF
        # side by side, and a last line with no line end after one.
        "empty_runs": b"a\n" + b"\n" * 63 + b"b\n" + b"\n" * 64 + b"c\r\n" + b"\r\n" * 300
        + b"\n" * 100 + b"\r\r\n" + b"\n" * 70 + b"tail",
        # A run where a chunk of records ends, and one across reads.
        "run_over_chunk": b"".join(b"%d\n" % i for i in range(4090)) + b"\n" * 200 + b"end\n",
        "run_over_read": b"x\n" * 30 + b"\n" * 69000 + b"\r\n" * 100,
    }
    for i, (name, data) in enumerate(files.items()):
        heap = 0
        if name == "first_page":
            heap = (0 << 3) | 7  # no block for the first line
        if name == "starved":
            heap = (1 << 3) | 7  # one block, then none
        inp = Input().byte(heap).u16(i * 3).raw(data)
        write(t, name, inp.bytes())


def record(**fields):
    r = bytearray(164)
    r[0:8] = bytes([7, 0, 15, 0, 0, 7, 0, 7])
    r[9] = 1
    r[12:14] = struct.pack("<H", 0x19)
    r[14 : 14 + 8] = b"\\*.DEL\x00\x00"[:8]
    r[79 : 79 + 8] = b"\\*.RPY\x00\x00"[:8]
    r[144:151] = b"TARNIV\x00"
    for k, v in fields.items():
        off = {"status": 9, "numbers": 10, "case": 8}.get(k)
        if off is not None:
            r[off] = v
        elif k == "marker":
            r[12:14] = struct.pack("<H", v)
        elif k == "colours":
            r[0:8] = bytes(v)
        elif k == "fill":
            r[14:164] = v * 150
            r[144:150] = b"TARNIV"
    return bytes(r)


def settings():
    t = "settings_fuzz"
    # The F2 targets of settings_fuzz.cc's kTargets, by index, and the
    # faults: 0-5 a failing call, 6 and 7 none.
    cases = {
        "defaults": (record(), 80, 25, 0, 0, 6),
        "bottom_bar_numbers": (record(status=2, numbers=1, marker=0x3A), 80, 20, 0, 1, 0),
        "out_of_range": (record(status=9, marker=0xFFFF, colours=[255] * 8), 132, 50, 0, 4, 6),
        "no_terminators": (record(fill=b"A"), 100, 30, 2, 6, 4),
        "mono": (record(marker=0x10), 80, 25, 2, 10, 7),
        "device": (record(), 80, 25, 0, 5, 6),
        "dangling_link_rename_fails": (record(), 80, 25, 0, 7, 4),
        "shared_directory_close_fails": (record(), 80, 25, 0, 11, 2),
        "missing_directory": (record(), 80, 25, 0, 9, 6),
        "read_only_commit_fails": (record(), 80, 25, 0, 2, 3),
        "link_loop": (record(), 80, 25, 0, 8, 6),
        "directory_pipe_create_fails": (record(), 80, 25, 0, 3, 5),
        "named_pipe": (record(), 80, 25, 0, 4, 6),
    }
    for name, (rec, cols, rows, flags, target, fault) in cases.items():
        inp = Input().raw(rec)
        # flags, cols, rows, marks, top line, column offset, F2's target and
        # fault; then keys.
        inp.byte(flags).byte(cols - 80).byte(rows - 20)
        inp.byte(2).byte(5).byte(1).byte(0).byte(target).byte(fault)
        inp.raw(b"\x01\x00\x03\x04\x02")
        write(t, name, inp.bytes())


def key_names():
    """The key names by index, as program_fuzz.cc's key_names() lists them:
    the names of the viewer's command table, then kOtherKeys."""
    with open(os.path.join(HERE, "..", "src", "app", "commands.cc")) as f:
        commands = re.findall(r'^\s*\{"((?:[^"\\]|\\.)+)", (?:chr|ext_code)\(', f.read(),
                              re.M)
    with open(os.path.join(HERE, "program_fuzz.cc")) as f:
        source = f.read()
    table = source[source.index("kOtherKeys[] = {"):]
    table = table[: table.index("};")]
    return commands + re.findall(r'"([^"]+)"', table)


KEY_NAMES = key_names()


def keys(*names):
    out = b""
    for n in names:
        if len(n) == 1 and 0x40 <= ord(n) < 0x7F:
            out += n.encode()
        elif n == "RESIZE":
            out += b"\x7f"
        else:
            out += bytes([KEY_NAMES.index(n)])
    return out


def program():
    t = "program_fuzz"
    text = b"".join(b"line %d of the text\n" % i for i in range(40))
    text += b"\n\n\nneedle here\n" + b"z" * 1200 + b"\n\tend\r\n"
    deletes = b"needle\nline 1\n"
    sessions = {
        "browse": keys("Down", "Down", "PgDn", "End", "Home", "Right", "Ctrl-Right", "#",
                       "F5", "F6", "Tab", "8", "Up", "RESIZE", "PgUp", "Esc", "y"),
        "trim": keys("Down", "Del", "Alt-W", "Alt-D", "l", "i", "n", "e", "Enter", "y",
                     "Space", "Alt-M", "Enter", "y", "Space", "Alt-X"),
        "undo": keys("Down", "Del", "Alt-K", "l", "i", "n", "e", "Enter", "y", "Space",
                     "Alt-M", "Enter", "Space", "Alt-U", "Alt-U", "Alt-U", "Alt-U", "Space",
                     "F7", "Up", "F8", "F1", "Space", "Alt-X"),
        "block": keys("Down", "F7", "Down", "Down", "F8", "F1", "o", "u", "t", "Enter",
                      "Space", "Ctrl-Home", "Alt-B", "Alt-X"),
        "find_goto": keys("f", "n", "e", "e", "d", "l", "e", "Enter", "r", "Enter", "s",
                          "g", "1", "2", "Enter", "l", "Space", "d", "Space", "Alt-X"),
        "files": keys("a", "Enter", "c", "Down", "Enter", "m", "Enter", "F3", "Up", "Enter",
                      "Left", "Esc", "F2", "Alt-X"),
    }
    for i, (name, ks) in enumerate(sessions.items()):
        flags = i | (0x30 if name == "files" else 0)
        inp = Input().byte(flags).byte(0).byte(0).string(text).string(deletes).raw(ks)
        write(t, name, inp.bytes())
    # A UTF-8 display (flags 0x40) and a UTF-8 text: scrolled sideways over
    # wide characters, switched with U, found, a box over it.
    utf8_text = "".join("Grüße 中文字 ひらがな 😀 e\u0301 %d\n" % i for i in range(30)).encode()
    utf8_text += "\tκαλημέρα\n".encode() + "中" .encode() * 50 + b"\n"
    utf8_keys = keys("Right", "Right", "Right", "Ctrl-Right", "Ctrl-Left", "u", "Right", "u",
                     "f", "1", "Enter", "l", "Space", "#", "Tab", "PgDn", "d", "Space", "Alt-X")
    inp = Input().byte(0x40).byte(0).byte(0).string(utf8_text).string("中\n".encode())
    write(t, "utf8_page", inp.raw(utf8_keys).bytes())
    # Device faults answered at the critical-error box (extended keys do not
    # answer it): an ignored write of a new export, reported; an append
    # retried and then ignored, reported, the old bytes kept; an ignored
    # read of the first load, a partial load that says so.
    faulted = {
        "write_fault_ignored": (0x01, keys("Down", "F7", "Down", "F8", "F1", "o", "u", "t",
                                           "Enter", "Up", "Ctrl-PgDn", "i", "Space", "Alt-X")),
        "append_under_faults": (0x02, keys("F1", "t", ".", "t", "x", "t", "Enter", "a", "r",
                                           "Alt-F1", "i", "Space", "Alt-X")),
        "read_fault_partial": (0x04, keys("Down", "F4", "i", "Space", "Down", "Alt-X")),
        # F2's new file stands beside the settings while the box asks (a
        # false alarm of the target once, which took it for another file).
        "f2_box_beside_its_new_file": (0x01, keys("F2", "Up", "r", "Alt-X")),
        # No fault: an append with another program appending beside it.
        "append_beside_a_writer": (0x00, keys("F7", "End", "F8", "F1", "t", ".", "t", "x",
                                              "t", "Enter", "a", "Alt-X")),
    }
    for name, (faults, ks) in faulted.items():
        inp = Input().byte(0).byte(0).byte(faults).string(text).string(deletes).raw(ks)
        write(t, name, inp.bytes())
    # A configuration file without terminators in its names, then Alt-F
    # and Alt-M use the delete-string file name.
    cfg = record(fill=b"B", status=2, marker=0xFF)
    inp = Input().byte(0x08).byte(0).byte(0).string(text).string(deletes).string(cfg)
    write(t, "hostile_config", inp.raw(keys("Alt-F", "n", "Alt-M", "Esc", "F2", "Alt-X")).bytes())
    # F2 and F1 as the very first keys, read when the program already waits,
    # over an empty configuration file that F2 then fills.
    inp = Input().byte(0x08).byte(0).byte(0).string(text).string(deletes).string(b"")
    write(t, "save_first", inp.raw(keys("F2", "F2", "Down", "F1", "o", "Enter", "Alt-X")).bytes())
    # F2 read by the idle wait that had to wait for it (a false alarm of the
    # target once), on the 80x20 screen, over a text with zero bytes and a
    # delete-string file of control bytes.
    deletes = bytearray(256)
    deletes[0], deletes[44], deletes[72], deletes[105] = 44, 2, 91, 44
    deletes[168:181] = b"\x11" * 13
    deletes[181:] = b"\xd3" * 75
    inp = Input().byte(0x11).byte(0x11).byte(0).string(b"\x05\x00\x00\x00a\nb\n")
    inp.raw(bytes(deletes))
    inp.raw(keys(*["F2"] * 20, *["Backspace"] * 54, "Tab"))
    write(t, "f2_after_a_waiting_idle", inp.bytes())
    # A short session with the heap failing early.
    inp = Input().byte(0xC0).byte(3).byte(0).string(b"a\nb\n").string(b"")
    inp.raw(keys("Down", "Alt-X"))
    write(t, "no_memory", inp.bytes())


if __name__ == "__main__":
    key_decoder()
    line_store()
    settings()
    program()
