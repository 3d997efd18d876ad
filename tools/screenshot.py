#!/usr/bin/env python3
"""The README's picture of the viewer: kivo started in tmux at 80x25 on
samples/sample.txt with the default settings, its screen captured with
colours, and the cells drawn into a PNG.

Usage:
  screenshot.py KIVO PNG        capture, write PNG and the capture beside it
                                (same name, .txt), which records what the
                                picture shows
  screenshot.py --check KIVO TXT
                                capture again and compare with TXT; status 1
                                and the differing rows when the screen changed

Drawing needs Pillow (python3-pil) and the DejaVu Sans Mono font
(fonts-dejavu-core); checking needs neither.
"""

import os
import re
import shutil
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
from tmux_session import PROGRAM, Tmux, poll  # noqa: E402

COLUMNS, ROWS = 80, 25
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
FONT_PX = 16
MARGIN_PX = 8
# The terminal's 16 colours, in ANSI order, as a PC's display shows them.
PALETTE = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG, DEFAULT_BG = 7, 0
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def capture(kivo):
    """The 25 rows of the viewer's first screen, with tmux's colour escapes."""
    workdir = tempfile.mkdtemp(prefix="kivo-shot-")
    home = os.path.join(workdir, "home")  # no settings file: the defaults
    os.mkdir(home)
    tmux = Tmux(workdir, home=home, program=os.path.abspath(kivo))
    try:
        tmux.shell_in(os.path.join(REPO, "samples"))
        tmux.literal("env -u KIVO %s sample.txt" % PROGRAM)
        tmux.keys("Enter")
        tmux.wait_for(lambda s: re.search(r"Lines +\d+ +sample\.txt", s[0]), "the first page")
        captures = [None]

        def settled():  # two captures in a row agree
            # -N keeps the blanks that end a row, coloured as they are.
            rows = tmux.run("capture-pane", "-p", "-e", "-N", "-t", "e2e").split("\n")[:ROWS]
            captures.append(rows)
            return rows == captures[-2]
        poll(settled, "a settled screen")
        return captures[-1]
    finally:
        try:
            tmux.kill()
        finally:
            shutil.rmtree(workdir, ignore_errors=True)


def grid(rows):
    """(character, foreground, background, bold) for each cell. tmux writes
    only the changes of colour, so the state runs on from row to row."""
    state = {"fg": DEFAULT_FG, "bg": DEFAULT_BG, "bold": False, "reverse": False}
    return [cells(row, state) for row in rows]


def cells(row, state):
    out = []
    pos = 0
    for m in list(SGR.finditer(row)) + [None]:
        for ch in row[pos:m.start() if m else len(row)]:
            fg, bg = state["fg"], state["bg"]
            out.append((ch,) + ((bg, fg) if state["reverse"] else (fg, bg)) + (state["bold"],))
        if m is None:
            break
        pos = m.end()
        codes = [int(c) if c else 0 for c in m.group(1).split(";")]
        i = 0
        while i < len(codes):
            c = codes[i]
            if c == 0:
                state.update(fg=DEFAULT_FG, bg=DEFAULT_BG, bold=False, reverse=False)
            elif c in (1, 22):
                state["bold"] = c == 1
            elif c in (7, 27):
                state["reverse"] = c == 7
            elif 30 <= c <= 37 or 90 <= c <= 97:
                state["fg"] = c - 30 if c < 90 else c - 90 + 8
            elif 40 <= c <= 47 or 100 <= c <= 107:
                state["bg"] = c - 40 if c < 100 else c - 100 + 8
            elif c in (39, 49):
                state["fg" if c == 39 else "bg"] = DEFAULT_FG if c == 39 else DEFAULT_BG
            elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                if codes[i + 2] < 16:
                    state["fg" if c == 38 else "bg"] = codes[i + 2]
                i += 2
            i += 1
    if len(out) != COLUMNS:
        raise ValueError("a row of %d cells, not %d: %r" % (len(out), COLUMNS, row))
    return out


def render(rows, png):
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(FONT, FONT_PX)
    bold_font = ImageFont.truetype(FONT_BOLD, FONT_PX)
    ascent, descent = font.getmetrics()
    cell_w = round(font.getlength("M"))
    cell_h = ascent + descent
    image = Image.new("RGB", (COLUMNS * cell_w + 2 * MARGIN_PX, ROWS * cell_h + 2 * MARGIN_PX),
                      PALETTE[DEFAULT_BG])
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(grid(rows)):
        for x, (ch, fg, bg, bold) in enumerate(row):
            left, top = MARGIN_PX + x * cell_w, MARGIN_PX + y * cell_h
            draw.rectangle([left, top, left + cell_w - 1, top + cell_h - 1], fill=PALETTE[bg])
            if ch != " ":
                if bold and fg < 8:
                    fg += 8
                draw.text((left, top), ch, font=bold_font if bold else font, fill=PALETTE[fg])
    image.save(png, optimize=True)


def main(argv):
    if len(argv) == 4 and argv[1] == "--check":
        rows = capture(argv[2])
        with open(argv[3], encoding="utf-8") as f:
            recorded = f.read().split("\n")[:ROWS]
        changed = [i for i in range(ROWS) if rows[i] != recorded[i]]
        for i in changed:
            print("row %d\n  recorded: %r\n  now:      %r" % (i, recorded[i], rows[i]))
        if changed:
            print("The picture is out of date: run `make screenshot`.")
        return 1 if changed else 0
    if len(argv) == 3:
        rows = capture(argv[1])
        render(rows, argv[2])
        with open(os.path.splitext(argv[2])[0] + ".txt", "w", encoding="utf-8") as f:
            f.write("\n".join(rows) + "\n")
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
