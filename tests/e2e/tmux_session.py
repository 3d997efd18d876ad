"""A private tmux server with one pane (80x25 unless told) running a plain shell, for the
end-to-end tests: keys are sent by tmux name, the pane is read back as text
(optionally with its colour escapes), and waits poll the screen with a
deadline instead of sleeping."""

import os
import shutil
import subprocess
import time
import unittest

DEADLINE_S = 10.0


class Tmux:
    """A private tmux server with one pane running a plain shell."""

    count = 0

    def __init__(self, workdir, home=None, cols=80, rows=25):
        self.cols, self.rows = cols, rows
        Tmux.count += 1
        self.socket = "kivo-e2e-%d-%d" % (os.getpid(), Tmux.count)
        self.conf = os.path.join(workdir, "tmux.conf")
        with open(self.conf, "w") as f:
            f.write('set -g default-terminal "tmux-256color"\n'
                    "set -g status off\n"
                    "set -g escape-time 0\n")
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("TMUX", None)
        home_var = " HOME='%s'" % home if home else ""
        self.run("-f", self.conf, "new-session", "-d", "-s", "e2e", "-x", str(cols), "-y", str(rows),
                 "env PS1='$ '%s bash --norc --noprofile -i" % home_var, env=env)

    def run(self, *args, env=None):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), env=env,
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

    def shell_in(self, directory, setup=""):
        """Waits for the shell, runs `setup` (shell commands ending in ";")
        and moves to `directory`, leaving a cleared screen with the prompt."""
        self.wait_for(lambda s: s[0].startswith("$"), "the shell prompt")
        self.literal("%scd '%s'; clear" % (setup, directory))
        self.keys("Enter")
        self.wait_for(lambda s: s[0].startswith("$") and not s[1].strip(), "a fresh prompt")

    def fmt(self, template):
        return self.run("display", "-p", "-t", "e2e", template).strip()

    def wait_for(self, check, what):
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            lines = self.screen()
            if check(lines):
                return lines
            time.sleep(0.02)
        raise AssertionError("timed out waiting for %s; screen:\n%s" %
                             (what, "\n".join(self.screen())))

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

    def program_pids(self, path):
        """The processes running `path` anywhere under this server (other
        tests run their own servers at the same time)."""
        table = subprocess.run(["ps", "-e", "-o", "pid=,ppid=,args="], capture_output=True,
                               text=True).stdout.splitlines()
        procs = [(int(f[0]), int(f[1]), f[2] if len(f) > 2 else "")
                 for f in (l.split(None, 2) for l in table)]
        mine, found = {int(self.run("display", "-p", "#{pid}").strip())}, True
        while found:
            found = False
            for pid, ppid, _ in procs:
                if ppid in mine and pid not in mine:
                    mine.add(pid)
                    found = True
        return [pid for pid, _, args in procs if pid in mine and args.startswith(path)]

    def wait_status(self):
        """Waits for the "status=N" line a test's command line echoes at the end."""
        return self.wait_for(lambda s: any(l.startswith("status=") for l in s),
                             "the exit status")

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


class TmuxCase(unittest.TestCase):
    """A test that sets self.workdir and self.tmux; both go when it ends."""

    def tearDown(self):
        self.tmux.kill()
        shutil.rmtree(self.workdir, ignore_errors=True)
