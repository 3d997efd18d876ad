#!/usr/bin/env python3
"""The viewer on long files, through a real pseudo-terminal, beside the
command-line tools that do the same work, in one run.

    long_files.py --kivo PATH --data DIR --lines N [--runs R] [--runs-kivo R]
    long_files.py --default-targets TTY_OUT TTY_DATA

DIR holds the files gen_long.py writes for N lines. The viewer runs with its
table lifted (--lines=0) in an 80x25 pty driven by ttybench.py's machinery
(KIVO_TOOLS); each time is taken from the key sent (or the start) to the
chunk of output that made the emulated screen show the expected text, or to
the last byte before the output went quiet. The tools run as processes
whose wall time is taken. Every row prints the viewer's figure, the tool's
figure from the same run, their ratio and the target. A viewer without
--lines is reported as "not available" (--force measures it anyway, with
its default table, which is only meaningful on files that fit it). The
report also goes to DIR/report.md. --default-targets checks the default
table's targets in the records bench/tty_peers.sh wrote.
"""
import argparse
import datetime
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

LINE_ID = "%08d"
EPSILON = 1e-9  # what rounding leaves of a figure exactly at its limit


def load_ttybench(tools):
    sys.path.insert(0, tools)
    import ttybench
    if ttybench.pyte is None:
        raise SystemExit("long_files: python3-pyte is needed for the screen checks")
    return ttybench


class Session:
    """One program on a pty, with waits on what its screen shows."""

    def __init__(self, tb, cmd, cwd, home, quiet_ms=100.0, timeout_s=300.0):
        args = argparse.Namespace(
            quiet_ms=quiet_ms, no_response_ms=1000.0, cols=80, rows=25, no_preload=True,
            answer_queries=False, step_timeout=timeout_s, start_timeout=timeout_s)
        self.tb = tb
        self.b = tb.Bench(args, cmd)
        self.timeout_s = timeout_s
        self.stall_s = min(timeout_s, 120.0)  # no output for this long: stuck
        env = {"PATH": os.environ.get("PATH", os.defpath), "TERM": "xterm-256color",
               "LANG": "C.UTF-8", "HOME": home}
        self.b.deadline = None
        self.b.child = tb.Child(cmd, cwd, env, 80, 25)
        self.t0 = self.b.child.t0

    def rows(self):
        return self.b.term.display()

    def wait_for(self, test, what):
        """Reads until test(rows) holds; returns the arrival time of the
        output that made it hold."""
        b = self.b
        end = time.perf_counter() + self.timeout_s
        if test(self.rows()):
            return b.last_read_t or time.perf_counter()
        last = time.perf_counter()
        while time.perf_counter() < end and time.perf_counter() - last < self.stall_s:
            data, t = b._read_once(0.05)
            if data:
                last = t
                if test(self.rows()):
                    return t
            elif not b.child.alive():
                break
        raise RuntimeError("the screen never showed %s; it shows:\n%s" %
                           (what, "\n".join(self.rows())))

    def send(self, key):
        self.b.term.process()
        self.b._mark()
        t = time.perf_counter()
        self.b._write(self.tb.encode_key(key, self.b.term.app_cursor))
        return t

    def settle(self, key):
        """Sends key; the time to the last byte before the output went quiet."""
        t = self.send(key)
        r = self.b.wait_quiet(t, 1.0, self.timeout_s)
        if r["last"] is None:
            raise RuntimeError("no response to %s" % key)
        return r["last"] - t

    def key_until(self, key, test, what):
        t = self.send(key)
        return self.wait_for(test, what) - t

    def key_settled(self, key, test, what):
        """Sends key; the time until the screen shows what test looks for
        and the output has gone quiet after it."""
        t = self.send(key)
        shown = self.wait_for(test, what)
        r = self.b.wait_quiet(time.perf_counter(), self.b.quiet, self.timeout_s)
        return max(shown, r["last"] or shown) - t

    def number_after(self, label):
        pattern = re.compile(re.escape(label) + r"\s*([\d,]+)")
        for row in self.rows():
            m = pattern.search(row)
            if m:
                return int(m.group(1).replace(",", ""))
        return None

    def type_text(self, text):
        self.send("text:" + text)
        self.b.wait_quiet(time.perf_counter(), 1.0, self.timeout_s)

    def quiet(self):
        self.b.wait_quiet(time.perf_counter(), 0.3, self.timeout_s)

    def peak_kb(self):
        return self.tb.proc_session_mem(self.b.child.pid).get("VmHWM_kB")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self.b.child.kill()
        self.b.child.sweep_session()
        self.b.child.close()


def shows(*texts):
    return lambda rows: all(any(t in r for r in rows) for t in texts)


def first_page(rows):
    """The page shows the file's first lines (23 of them, whoever's status
    or prompt line takes a row)."""
    return shows(LINE_ID % 1, LINE_ID % 23)(rows)


def count_shown(n):
    """The status line shows the line count n: after "Lines", or as a number
    of its own on the top row (where the status line is by default)."""
    labelled = re.compile(r"Lines\s+([\d,]+)")
    alone = re.compile(r"(?<![\w,.])(%d|%s)(?![\w,.])" % (n, format(n, ",")))

    def test(rows):
        if any(m and int(m.group(1).replace(",", "")) == n
               for m in (labelled.search(r) for r in rows)):
            return True
        return bool(rows) and "Lines" not in rows[0] and alone.search(rows[0]) is not None
    return test


def shown_apart(rows, texts):
    """One of texts is on the screen other than in a line of the page, where
    it follows the line's number (the file is made so)."""
    for x in texts:
        own = re.compile(r"\d{8} " + re.escape(x))
        if any(x in r and r.count(x) > len(own.findall(r)) for r in rows):
            return True
    return False


def load_ended(n):
    """The load has ended: the status line shows the count n, or it shows a
    count of lines and no longer the loading text or a percentage (a build
    whose status line cannot show n yet; the count is checked apart)."""
    counted = count_shown(n)

    def test(rows):
        if counted(rows):
            return True
        top = rows[0] if rows else ""
        return "Lines" in top and "Loading" not in top and "%" not in top
    return test


def wall(cmd, runs, out=subprocess.DEVNULL):
    """Median wall time of a process, after one run to warm the caches."""
    times = []
    for i in range(runs + 1):
        t = time.perf_counter()
        subprocess.run(cmd, stdout=out, stderr=subprocess.DEVNULL, check=False)
        if i:
            times.append(time.perf_counter() - t)
    return statistics.median(times)


def wall_to_file(cmd, runs, path):
    with open(path, "wb") as out:
        def once():
            out.seek(0)
            out.truncate()
            t = time.perf_counter()
            subprocess.run(cmd, stdout=out, stderr=subprocess.DEVNULL, check=False)
            return time.perf_counter() - t
        once()
        result = statistics.median(once() for _ in range(runs))
    os.unlink(path)
    return result


class Results:
    def __init__(self):
        self.rows = []

    def add(self, what, kivo, peer_name, peer, target, limit):
        """kivo, peer: seconds or None; target: 'ratio' (kivo <= limit x peer),
        'plus' (kivo <= peer + limit seconds) or 'under' (kivo < limit)."""
        self.rows.append((what, kivo, peer_name, peer, target, limit))

    def add_memory(self, what, kivo_kb, basis_name, basis_bytes, limit, unit):
        self.rows.append((what, kivo_kb, basis_name, basis_bytes, "memory", (limit, unit)))

    @staticmethod
    def _ms(s):
        return "not available" if s is None else "%.1f ms" % (s * 1000) if s < 1 else \
            "%.2f s" % s

    def _row(self, what, kivo, peer_name, peer, target, limit):
        if target == "memory":
            lim, unit = limit
            basis = peer_name % format(peer, ",")
            if kivo is None:
                return [what, "not available", basis, "", "<= %s %s" % (lim, unit), ""]
            got = kivo * 1024.0 / peer
            kivo_text = "%s kB" % format(kivo, ",")
            verdict = "met" if got <= lim + EPSILON else "**missed**"
            return [what, kivo_text, basis, "%.2f %s" % (got, unit),
                    "<= %s %s" % (lim, unit), verdict]
        peer_text = "" if peer is None else "%s %s" % (peer_name, self._ms(peer))
        if kivo is None:
            return [what, "not available", peer_text, "", self._target(target, limit), ""]
        if target == "ratio":
            ratio = kivo / peer
            return [what, self._ms(kivo), peer_text, "%.2f x" % ratio,
                    self._target(target, limit), "met" if ratio <= limit + EPSILON else "**missed**"]
        if target == "plus":
            diff = kivo - peer
            return [what, self._ms(kivo), peer_text, "%+.2f ms" % (diff * 1000),
                    self._target(target, limit), "met" if diff <= limit + EPSILON else "**missed**"]
        return [what, self._ms(kivo), peer_text, "", self._target(target, limit),
                "met" if kivo < limit - EPSILON else "**missed**"]

    @staticmethod
    def _target(target, limit):
        if target == "ratio":
            return "<= %g x" % limit
        if target == "plus":
            return "<= +%g ms" % (limit * 1000)
        return "< %g ms" % (limit * 1000)

    def markdown(self):
        head = ["Measure", "kivo", "Against (same run)", "Ratio", "Target", "Result"]
        lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        for r in self.rows:
            lines.append("| " + " | ".join(self._row(*r)) + " |")
        return "\n".join(lines)


class Run:
    """What one run measures; every figure is in seconds or kB."""

    def __init__(self, a, tb):
        self.a, self.tb = a, tb
        self.log = os.path.join(a.data, "log_%d.txt" % a.lines)
        self.empty = os.path.join(a.data, "empty_%d.txt" % a.lines)
        self.needles = dict(line.strip().split("=", 1)
                            for line in open(os.path.join(a.data, "needles.txt")))
        self.home = os.path.join(a.data, "home")
        os.makedirs(self.home, exist_ok=True)
        shutil.copy(os.path.join(a.data, "strings100.del"),
                    os.path.join(self.home, "strings.del"))
        self.kivo_args = [] if a.table_option == "" else [a.table_option]

    def session(self, cmd):
        return Session(self.tb, cmd, self.a.data, self.home, timeout_s=self.a.timeout)

    def kivo(self, path):
        return self.session([self.a.kivo] + self.kivo_args + [path])

    def less_first_page(self):
        if shutil.which("less") is None:
            return None
        times = []
        for _ in range(self.a.runs):
            with self.session(["less", "-S", "-#1", self.log]) as s:
                times.append(s.wait_for(first_page, "the first page") - s.t0)
        return statistics.median(times)

    @staticmethod
    def case_sense_on(s):
        s.send("s")
        s.wait_for(shows("Case sense is"), "the case-sense question")
        s.send("y")
        s.quiet()

    def find_prompt(self, s, key, text):
        s.send(key)
        s.wait_for(shows("Find:"), "the find prompt")
        s.send("home")
        s.send("ctrl-right")
        s.type_text(text)

    def start_log(self, s):
        """First page and load complete, from the start, on the log file."""
        out = {"first_page": s.wait_for(first_page, "the first page") - s.t0}
        out["load"] = s.wait_for(load_ended(self.a.lines), "the line count") - s.t0
        out["count"] = s.number_after("Lines")
        s.quiet()
        out["key_after_load"] = s.settle("down")
        out["peak_kb"] = s.peak_kb()
        return out

    def starts(self):
        """Starts only: the first page, the load and the memory it takes."""
        with self.kivo(self.log) as s:
            return self.start_log(s)

    def searches(self, case_sense=True):
        """A fruitless F and Alt-D of the string in 1 % of the lines, with
        case sense on (as grep -F compares) or off (as grep -i -F)."""
        with self.kivo(self.log) as s:
            out = self.start_log(s)
            if case_sense:
                self.case_sense_on(s)
            self.find_prompt(s, "f", self.needles["NOWHERE"])
            out["find"] = s.key_until("enter", shows("Could not find"), "the not-found box")
            s.send("space")
            s.quiet()
            self.find_prompt(s, "alt-d", self.needles["ONE_IN_100"])
            ask = s.key_until("enter", shows("Are you sure"), "the deletion question")
            out["alt_d"] = ask + s.key_until("y", shows("Lines Delete:"), "the count box")
            out["alt_d_count"] = s.number_after("Lines Delete:")
            return out

    def trims(self):
        """Alt-M with the 100 strings, then the keys on the long table."""
        with self.kivo(self.log) as s:
            out = self.start_log(s)
            self.case_sense_on(s)
            strings = [x for x in open(os.path.join(self.home, "strings.del")).read().split("\n")
                       if x]
            seen = []

            def done(rows):
                if not seen and shown_apart(rows, strings):
                    seen.append(True)
                return shows("Lines Delete:")(rows)
            out["alt_m"] = s.key_until("alt-m", done, "the count box")
            written = bytes(s.b.capture)  # also what went by between two reads
            out["alt_m_strings_shown"] = bool(seen) or any(x.encode() in written
                                                           for x in strings)
            out["alt_m_count"] = s.number_after("Lines Delete:")
            s.send("space")
            s.quiet()
            out["del"] = s.settle("delete")
            s.send("f7")
            for _ in range(4):
                s.settle("pgdn")
            s.send("f8")
            s.quiet()
            out["alt_b"] = s.settle("alt-b")
            out["alt_w"] = s.key_until("alt-w", shows("Lines Delete:"), "the count box")
            s.send("space")
            s.quiet()
            out["pgdn"] = statistics.median(s.settle("pgdn") for _ in range(5))
            out["end"] = s.key_settled("end", shows(LINE_ID % self.a.lines), "the last line")
            out["peak_kb_end"] = s.peak_kb()
            return out

    def empty_lines(self):
        with self.kivo(self.empty) as s:
            load = s.wait_for(load_ended(self.a.lines), "the line count") - s.t0
            count = s.number_after("Lines")
            s.quiet()
            return {"load": load, "peak_kb": s.peak_kb(), "count": count}


def median_of(runs, key):
    values = [r[key] for r in runs if r.get(key) is not None]
    return statistics.median(values) if values else None


def default_targets(out_dir, data_dir):
    """The default table's targets, from the records tty_peers.sh wrote in
    the same run: bytes per key against the fewest of the peers, first
    frames against the fastest, key to first byte, memory on file b."""
    import json
    summary = {}
    starts = {}  # first frames of the starts that took turns, by label
    for name in os.listdir(out_dir):
        if name.endswith(".jsonl"):
            for line in open(os.path.join(out_dir, name)):
                rec = json.loads(line)
                if rec.get("type") == "summary":
                    summary[rec["label"]] = rec
                elif rec.get("type") == "run" and rec.get("label", "").startswith("start-"):
                    ms = (rec.get("startup") or {}).get("first_frame_ms")
                    if ms is not None:
                        starts.setdefault(rec["label"][len("start-"):], []).append(ms)

    def step(label, name, field):
        for e in summary.get(label, {}).get("steps", []):
            if e["name"] == name and e.get(field):
                return e[field]["median"]
        return None

    def frame(label):
        if starts.get(label):
            return statistics.median(starts[label])
        f = summary.get(label, {}).get("first_frame_ms")
        return f["median"] if f else None

    def best(values):
        values = [(v, k) for v, k in values if v is not None]
        return min(values) if values else (None, "")

    rows = []
    peers = ("less", "most", "vim")
    for f in ("a", "b"):
        for name, field, text, skip in (("scroll", "bytes", "bytes of a one-line scroll", ()),
                                        ("pgdn*10", "bytes", "bytes of PgDn", ()),
                                        ("right*20", "bytes", "bytes of Right", ("vim",)),
                                        ("move", "latency_ms", "ms from Down to first byte", ()),
                                        ("scroll", "latency_ms", "ms from a scroll to first byte", ()),
                                        ("pgdn*10", "latency_ms", "ms from PgDn to first byte", ())):
            mine = step("kivo-" + f, name, field)
            peer, who = best((step(p + "-" + f, name, field), p) for p in peers if p not in skip)
            rows.append(_compare_row("%s, file %s" % (text, f), mine, who, peer, "<= fewest",
                                     lambda m, q: m <= q))
        mine = step("kivo-" + f, "move", "bytes")
        rows.append(_compare_row("bytes of a marker move, file %s" % f, mine, "", None,
                                 "<= 30", lambda m, q: m <= 30))
    for f in ("a", "c"):
        peer, who = best((frame(p + "-" + f), p) for p in peers)
        rows.append(_compare_row("first frame ms, file %s" % f, frame("kivo-" + f), who, peer,
                                 "<= fastest + 0.5", lambda m, q: m <= q + 0.5))
    less_a = frame("less-a")
    rows.append(_compare_row("first frame ms, file a, against less", frame("kivo-a"), "less",
                             less_a, "<= less + 0.5", lambda m, q: m <= q + 0.5))
    peer, who = best((frame(p + "-b"), p) for p in peers)
    rows.append(_compare_row("first frame ms, file b", frame("kivo-b"), who, peer,
                             "<= 1.5 x fastest", lambda m, q: m <= 1.5 * q, ratio=True))
    hwm = summary.get("kivo-b", {}).get("mem_final_VmHWM_kB")
    size_b = os.path.join(data_dir, "b_9998x1000.txt")
    if hwm and os.path.exists(size_b):
        limit_kb = os.path.getsize(size_b) / 1024.0 + 3 * 1024
        rows.append(_compare_row("peak memory kB, file b", hwm["median"], "size + 3 MB",
                                 round(limit_kb), "<= size + 3 MB", lambda m, q: m <= q))
    if starts:
        print("First frames: the median of %s starts each, taking turns with the peers." %
              "/".join(str(n) for n in sorted({len(v) for v in starts.values()})))
        print()
    head = ["Target (default table)", "kivo", "Against (same run)", "Difference", "Target",
            "Result"]
    print("| " + " | ".join(head) + " |\n|" + "---|" * len(head))
    for r in rows:
        print("| " + " | ".join(r) + " |")


def _compare_row(what, mine, who, peer, target, holds, ratio=False):
    if mine is None:
        return [what, "not available", "", "", target, ""]
    if peer is None and who:
        return [what, _num(mine), "not available", "", target, ""]
    against = "" if peer is None else "%s %s" % (who, _num(peer))
    if peer is None:
        extra = ""
    elif ratio:
        extra = "%.2f x" % (mine / peer)
    else:
        extra = ("+" if mine >= peer else "") + _num(mine - peer)
    return [what, _num(mine), against, extra, target,
            "met" if holds(mine, peer) else "**missed**"]


def _num(v):
    return format(int(v), ",") if float(v).is_integer() else format(round(v, 3), ",")


def peers(run, a):
    log, empty, n = run.log, run.empty, run.needles
    strings = os.path.join(a.data, "strings100.del")
    scratch = os.path.join(a.data, "grep.out")
    return {
        "wc_log": wall(["wc", "-l", log], a.runs, subprocess.PIPE),
        "wc_empty": wall(["wc", "-l", empty], a.runs, subprocess.PIPE),
        "grep_c": wall(["grep", "-c", "-F", n["NOWHERE"], log], a.runs, subprocess.PIPE),
        "grep_v": wall_to_file(["grep", "-v", "-F", n["ONE_IN_100"], log], a.runs, scratch),
        "grep_ci": wall(["grep", "-c", "-i", "-F", n["NOWHERE"], log], a.runs,
                        subprocess.PIPE),
        "grep_vi": wall_to_file(["grep", "-v", "-i", "-F", n["ONE_IN_100"], log], a.runs,
                                scratch),
        "grep_f": wall_to_file(["grep", "-v", "-F", "-f", strings, log], a.runs, scratch),
        "less": run.less_first_page(),
        "count_d": count(["grep", "-c", "-F", n["ONE_IN_100"], log]),
        "count_m": count(["grep", "-c", "-F", "-f", strings, log]),
    }


def count(cmd):
    return int(subprocess.run(cmd, capture_output=True, text=True).stdout)


def check_counts(runs, p, lines):
    """The status line shows the file's count, and the lines a mass deletion
    removed are the lines grep finds."""
    notes = []
    for r in runs:
        if r.get("count") not in (None, lines):
            notes.append("The status line showed %s lines for a file of %s: **wrong**." % (
                format(r["count"], ","), format(lines, ",")))
    for key, peer, what in (("alt_d_count", "count_d", "Alt-D"), ("alt_m_count", "count_m",
                                                                  "Alt-M")):
        for r in runs:
            if key in r:
                verdict = "the same" if r[key] == p[peer] else "**different**"
                notes.append("%s removed %s lines, grep -c counts %s: %s." % (
                    what, format(r[key] or 0, ","), format(p[peer], ","), verdict))
    for r in runs:
        if "alt_m_strings_shown" in r:
            notes.append("Alt-M showed its strings while it worked: %s." % (
                "yes" if r["alt_m_strings_shown"] else "**no**"))
    return notes


def measure(a, tb, available):
    run = Run(a, tb)
    p = peers(run, a)
    k = {"starts": [], "searches": [], "folded": [], "trims": [], "empty": []}
    failures = []
    if available:
        # The empty lines' load is over in milliseconds, as wc's is: it is
        # taken from as many starts as the tools' runs, as the log's is.
        sessions = [("starts", run.starts), ("empty", run.empty_lines)] * a.runs + [
            ("searches", run.searches), ("folded", lambda: run.searches(False)),
            ("trims", run.trims)] * a.runs_kivo
        for name, session in sessions:
            started = time.perf_counter()
            try:
                k[name].append(session())
            except (RuntimeError, OSError) as e:
                failures.append("A run of kivo failed (%s): %s" % (name, e))
            print("long_files: %s took %.1f s" % (name, time.perf_counter() - started),
                  file=sys.stderr)
    s, f, t, e = k["searches"], k["folded"], k["trims"], k["empty"]
    loads = k["starts"] + s + f + t
    peak = max([r["peak_kb"] for r in loads] + [r["peak_kb_end"] for r in t], default=None)
    res = Results()
    res.add("first page's lines on the terminal", median_of(loads, "first_page"), "less",
            p["less"], "ratio", 2.0)
    res.add("load complete, the count shown", median_of(loads, "load"), "wc -l", p["wc_log"],
            "ratio", 3.0)
    res.add("load complete, empty lines", median_of(e, "load"), "wc -l", p["wc_empty"],
            "ratio", 3.0)
    res.add_memory("peak memory", peak, "a file of %s bytes", os.path.getsize(run.log), 1.25,
                   "x the size")
    res.add_memory("peak memory, empty lines", max([r["peak_kb"] for r in e], default=None),
                   "%s lines", a.lines, 40, "bytes a line")
    res.add("fruitless F", median_of(s, "find"), "grep -c -F", p["grep_c"], "ratio", 1.5)
    res.add("Alt-D, a string in 1 % of the lines", median_of(s, "alt_d"), "grep -v -F",
            p["grep_v"], "ratio", 1.5)
    res.add("fruitless F, case sense off", median_of(f, "find"), "grep -c -i -F",
            p["grep_ci"], "ratio", 1.5)
    res.add("Alt-D, case sense off", median_of(f, "alt_d"), "grep -v -i -F", p["grep_vi"],
            "ratio", 1.5)
    res.add("Alt-M, 100 strings", median_of(t, "alt_m"), "grep -v -F -f", p["grep_f"],
            "ratio", 1.5)
    res.add("a key after the load (Down)", median_of(loads, "key_after_load"), "", None,
            "under", 0.010)
    for key, name in (("del", "Del"), ("alt_b", "Alt-B of about 100 lines at the top"),
                      ("alt_w", "Alt-W, to its count box"), ("pgdn", "PgDn"), ("end", "End")):
        res.add(name, median_of(t, key), "", None, "under", 0.010)
    spread = ["%s of kivo, each run: %s." % (what, ", ".join(Results._ms(r[key]) for r in rs))
              for what, key, rs in (("First page", "first_page", loads), ("Load", "load", loads),
                                    ("Load of the empty lines", "load", e))
              if len(rs) > 1]
    return res, spread + check_counts(loads + e, p, a.lines) + failures


def describe(a, available):
    size = os.path.getsize(os.path.join(a.data, "log_%d.txt" % a.lines))
    cpu = ""
    try:
        cpu = next(line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                   if line.startswith("model name"))
    except (OSError, StopIteration):
        pass
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M")
    option = " " + a.table_option if a.table_option else ""
    runs = ("%d runs of each session of kivo and %d more starts" % (a.runs_kivo, a.runs)
            if available else "no runs of kivo")
    lines = ["Run of %s UTC on %s (%s, %d cores), kivo %s%s: %s; median of %d runs of "
             "each tool." % (when, platform.node(), cpu or platform.machine(),
                             os.cpu_count() or 0, a.kivo, option, runs, a.runs),
             "Files: %s lines of 20 to 200 characters (%s bytes), and as many empty lines." % (
                 format(a.lines, ","), format(size, ","))]
    if a.lines < 10000000:
        lines.append("The targets are set for ten million lines; on smaller files the "
                     "start of each process weighs more.")
    if not available:
        lines.append("This kivo has no %s: its figures are not available." % a.table_option)
    return "\n".join(lines)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--kivo")
    p.add_argument("--data")
    p.add_argument("--lines", type=int)
    p.add_argument("--runs", type=int, default=3, help="runs of each tool (median)")
    p.add_argument("--runs-kivo", type=int, default=1, help="runs of each kivo session")
    p.add_argument("--table-option", default="--lines=0")
    p.add_argument("--force", action="store_true", help="measure a kivo without the option")
    p.add_argument("--timeout", type=float, default=300.0, help="seconds for any one wait")
    p.add_argument("--tools", default=os.environ.get("KIVO_TOOLS", ""))
    p.add_argument("--default-targets", nargs=2, metavar=("TTY_OUT", "TTY_DATA"),
                   help="only check the default table's targets in tty_peers.sh's records")
    a = p.parse_args()
    if a.default_targets:
        default_targets(*a.default_targets)
        return
    if not (a.kivo and a.data and a.lines):
        p.error("--kivo, --data and --lines are needed")
    a.kivo = os.path.realpath(a.kivo)
    a.data = os.path.realpath(a.data)
    tb = load_ttybench(a.tools)
    helps = subprocess.run([a.kivo, "--help"], capture_output=True, text=True).stdout
    option = a.table_option.split("=")[0]
    available = a.force or option == "" or option in helps
    if a.force and option not in helps:
        a.table_option = ""
    started = time.perf_counter()
    res, notes = measure(a, tb, available)
    notes.append("The run took %.0f s." % (time.perf_counter() - started))
    report = describe(a, available) + "\n\n" + res.markdown() + "\n"
    notes = list(dict.fromkeys(notes))  # one of each, in order
    if notes:
        report += "\n" + "\n".join(notes) + "\n"
    print(report, end="")
    with open(os.path.join(a.data, "report.md"), "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
