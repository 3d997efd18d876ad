#!/usr/bin/env python3
"""Writes the long files the long-file benchmarks run on, deterministically.

    gen_long.py OUTDIR LINES

OUTDIR/log_LINES.txt   LINES log-like lines of 20 to 200 characters (mean
                       about 100, so 10,000,000 lines make about 1 GB); each
                       begins with its 1-based number in eight digits, which
                       is how a benchmark sees which lines a screen shows
OUTDIR/empty_LINES.txt LINES empty lines
OUTDIR/strings100.del  100 strings, one a line: three occur (in about 0.5 %,
                       0.25 % and 0.15 % of the lines), the others nowhere
OUTDIR/needles.txt     the searched texts: NOWHERE (in no line) and ONE_IN_100
                       (in every line whose number is 38 modulo 100)

A file already there with the right size is kept, so runs reuse them.
"""
import os
import random
import sys

NOWHERE = "timeout retrying"
ONE_IN_100 = "zqfail"
PRESENT = [("kvmfault", 200, 3), ("oomkill", 400, 7), ("diskfull", 700, 11)]
WORDS = ("request served in ms user session cache miss hit connection opened closed "
         "timeout retry backend upstream worker pool queue depth bytes sent received "
         "status ok warn error GET POST /api/v1/items /health id token refresh db "
         "query rows scanned index lookup latency p99 gc pause heap young old tenured "
         "shard replica leader follower elected term vote granted commit applied").split()
LEVELS = ("INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR")
COMPONENTS = ("http", "db", "auth", "cache", "sched", "raft", "gc", "api")


def filler(rng, size):
    """A long run of words to cut the lines' messages from."""
    out = []
    n = 0
    while n < size:
        w = rng.choice(WORDS)
        out.append(w)
        n += len(w) + 1
    return " ".join(out)


def log_lines(lines, out):
    rng = random.Random(20270102)
    text = filler(rng, 1 << 20)
    span = len(text) - 256
    lengths = [20 + int(180 * rng.random() ** 1.25) for _ in range(4096)]
    offsets = [rng.randrange(span) for _ in range(4099)]
    heads = []
    for k in range(997):
        ms = k * 7919 % 86400000
        heads.append(" %02d:%02d:%02d.%03d %s %s: " % (
            ms // 3600000, ms // 60000 % 60, ms // 1000 % 60, ms % 1000,
            LEVELS[k % len(LEVELS)], COMPONENTS[k * 3 % len(COMPONENTS)]))
    buf = []
    for i in range(1, lines + 1):
        head = "%08d" % i
        if i % 100 == 38:
            head += " " + ONE_IN_100
        for word, every, at in PRESENT:
            if i % every == at:
                head += " " + word
        head += heads[i % 997]
        size = lengths[i % 4096]
        if len(head) < size:
            start = offsets[i % 4099]
            line = head + text[start:start + size - len(head)]
        else:
            line = head[:max(size, 8)]
        buf.append(line)
        if len(buf) == 65536:
            buf.append("")
            out.write("\n".join(buf))
            buf = []
    if buf:
        buf.append("")
        out.write("\n".join(buf))


def strings_file(path):
    rng = random.Random(100)
    strings = [w for w, _, _ in PRESENT]
    while len(strings) < 100:
        s = "%s %s-%d" % (rng.choice(WORDS), rng.choice(WORDS), rng.randrange(1000, 9999))
        strings.append(s)
    rng.shuffle(strings)
    with open(path, "w") as f:
        f.write("\n".join(strings) + "\n")


def write_if_missing(path, size_ok, writer):
    if os.path.exists(path) and size_ok(os.path.getsize(path)):
        return
    tmp = path + ".part"
    with open(tmp, "w", buffering=1 << 20) as f:
        writer(f)
    os.replace(tmp, path)


def main():
    outdir, lines = sys.argv[1], int(sys.argv[2])
    os.makedirs(outdir, exist_ok=True)
    log = os.path.join(outdir, "log_%d.txt" % lines)
    write_if_missing(log, lambda n: n > lines * 20, lambda f: log_lines(lines, f))
    empty = os.path.join(outdir, "empty_%d.txt" % lines)
    write_if_missing(empty, lambda n: n == lines, lambda f: f.write("\n" * lines))
    strings_file(os.path.join(outdir, "strings100.del"))
    with open(os.path.join(outdir, "needles.txt"), "w") as f:
        f.write("NOWHERE=%s\nONE_IN_100=%s\n" % (NOWHERE, ONE_IN_100))


if __name__ == "__main__":
    main()
