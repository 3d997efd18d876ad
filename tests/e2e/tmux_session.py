"""A private tmux server with one pane (80x25 unless told) running a plain shell, for the
end-to-end tests: keys are sent by tmux name, the pane is read back as text
(optionally with its colour escapes), and waits poll the screen with a
deadline instead of sleeping.

The server's socket lives in the test's working directory and the shell keeps
no history, so that nothing outside that directory is left behind; the
server and every process under it have ended when kill() returns. The
program under test is in the shell's environment as $PROGRAM, so that typed
command lines stay short wherever the build is."""

import os
import re
import shlex
import shutil
import subprocess
import time
import unittest

DEADLINE_S = 30.0
# What typed command lines write for the program under test.
PROGRAM = '"$PROGRAM"'
# The row a command line ending in "; echo status=$?" prints when the
# command has ended; the typed line itself holds "status=$?" instead.
STATUS_ROW = re.compile(r"status=\d+")


def poll(check, what, deadline_s=DEADLINE_S):
    """Calls check until it returns something true, and returns that; fails
    when the deadline passes first."""
    end = time.monotonic() + deadline_s
    while True:
        result = check()
        if result:
            return result
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.02)


def alive(pid):
    """Whether a process exists and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(") ", 1)[1][0] != "Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def process_table():
    """(pid, parent pid, command line) of every process."""
    table = subprocess.run(["ps", "-e", "-o", "pid=,ppid=,args="], capture_output=True,
                           text=True).stdout.splitlines()
    return [(int(f[0]), int(f[1]), f[2] if len(f) > 2 else "")
            for f in (l.split(None, 2) for l in table)]


class Tmux:
    """A private tmux server with one pane running a plain shell."""

    def __init__(self, workdir, home=None, cols=80, rows=25, program=None):
        self.cols, self.rows = cols, rows
        self.socket = os.path.join(workdir, "tmux.sock")
        self.conf = os.path.join(workdir, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write('set -g default-terminal "tmux-256color"\n'
                    "set -g status off\n"
                    "set -g escape-time 0\n")
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        shell_env = ["PS1='$ '", "HISTFILE="]
        if home:
            shell_env.append("HOME=" + shlex.quote(home))
        if program:
            shell_env.append("PROGRAM=" + shlex.quote(program))
        self.run("-f", self.conf, "new-session", "-d", "-s", "e2e", "-x", str(cols), "-y", str(rows),
                 "env %s bash --norc --noprofile -i" % " ".join(shell_env), env=env)
        self.server_pid = int(self.run("display", "-p", "#{pid}").strip())
        self.killed = False

    def run(self, *args, env=None):
        return subprocess.run(["tmux", "-S", self.socket] + list(args), env=env,
                              check=True, capture_output=True, text=True).stdout

    def keys(self, *names):
        self.run("send-keys", "-t", "e2e", *names)

    def literal(self, text):
        self.run("send-keys", "-t", "e2e", "-l", text)

    def screen(self, escapes=False):
        args = ["capture-pane", "-p", "-t", "e2e"]
        if escapes:
            args.append("-e")
        return self.run(*args).split("\n")[:self.rows]

    def resize(self, cols, rows):
        """Resizes the pane as a user resizing the terminal would."""
        self.run("resize-window", "-t", "e2e", "-x", str(cols), "-y", str(rows))
        self.cols, self.rows = cols, rows

    def type_line(self, text):
        """Types a command line, waits until the shell shows all of it (so that
        what the screen shows next comes after it), and presses Enter."""
        self.literal(text)
        self.wait_for(lambda _: any(
            l.rstrip().endswith(text.rstrip())
            for l in self.run("capture-pane", "-p", "-J", "-t", "e2e").split("\n")),
            "the typed line %r" % text)
        self.keys("Enter")

    def fresh_prompt(self, screen):
        """Whether the screen is cleared with the prompt alone on the top row."""
        return screen[0].rstrip() == "$" and not any(l.strip() for l in screen[1:])

    def clear(self):
        """Clears the screen from the shell."""
        self.type_line("clear")
        return self.wait_for(self.fresh_prompt, "a cleared screen")

    def shell_in(self, directory, setup=""):
        """Waits for the shell, runs `setup` (shell commands ending in ";")
        and moves to `directory`, leaving a cleared screen with the prompt."""
        self.wait_for(lambda s: s[0].startswith("$"), "the shell prompt")
        self.type_line("%scd %s; clear" % (setup, shlex.quote(directory)))
        self.wait_for(self.fresh_prompt, "a fresh prompt")

    def fmt(self, template):
        return self.run("display", "-p", "-t", "e2e", template).strip()

    def wait_for(self, check, what):
        """Polls the screen until check(rows) holds on two captures in a row
        that agree (so that a screen caught while the program is still
        drawing it does not count), and returns those rows."""
        previous = [None]

        def ready():
            lines = self.screen()
            settled, previous[0] = lines == previous[0], lines
            return lines if settled and check(lines) else None
        try:
            return poll(ready, what)
        except AssertionError as e:
            raise AssertionError("%s; screen:\n%s" % (e, "\n".join(self.screen()))) from None

    def wait_text(self, row, text):
        return self.wait_for(lambda s: s[row].startswith(text), repr(text))

    def stopped_then_fg(self, page):
        """Waits for the shell to report the job stopped, with its own screen
        shown (no alternate screen, the cursor on), brings the job back with
        fg and waits for `page` whole on the alternate screen, the cursor
        hidden."""
        self.wait_for(lambda s: any("Stopped" in l for l in s), "the job stopped")
        self.expect_modes("0 1")
        self.literal("fg")
        self.keys("Enter")
        self.wait_for(lambda s: s == page, "the whole page again")
        self.expect_modes("1 0")

    def expect_modes(self, modes):
        """Whether the alternate screen is on and the cursor shown, as "1 0"."""
        now = self.fmt("#{alternate_on} #{cursor_flag}")
        if now != modes:
            raise AssertionError("alternate screen and cursor %r, not %r" % (now, modes))

    def session_pids(self):
        """The server and every process under it."""
        procs = process_table()
        mine, found = {self.server_pid}, True
        while found:
            found = False
            for pid, ppid, _ in procs:
                if ppid in mine and pid not in mine:
                    mine.add(pid)
                    found = True
        return mine, procs

    def program_pids(self, path):
        """The processes running `path` anywhere under this server (other
        tests run their own servers at the same time)."""
        mine, procs = self.session_pids()
        return [pid for pid, _, args in procs if pid in mine and args.startswith(path)]

    def wait_status(self):
        """Waits for the "status=N" row that a command line ending in
        "; echo status=$?" prints when its command has ended."""
        return self.wait_for(lambda s: any(STATUS_ROW.fullmatch(l.rstrip()) for l in s),
                             "the exit status")

    def status(self):
        """The "status=N" row, once there."""
        return next(l.rstrip() for l in self.wait_status() if STATUS_ROW.fullmatch(l.rstrip()))

    def kill(self):
        """Ends the server and waits until it and every process it started
        have ended."""
        if self.killed:
            return
        self.killed = True
        pids, procs = self.session_pids()
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        poll(lambda: not any(alive(pid) for pid in pids),
             "the session to end: %s" % [p for p in procs if p[0] in pids])


class TmuxCase(unittest.TestCase):
    """A test that sets self.workdir and self.tmux; both go when it ends."""

    def tearDown(self):
        try:
            self.tmux.kill()
        finally:
            shutil.rmtree(self.workdir, ignore_errors=True)
