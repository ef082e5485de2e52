# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The one way a test fails (Failure, and Faults where a test names every fault it finds), helper
commands and waits with deadlines, and what a test starts: each helper is a Started, which ends
everything it started, by process id, whatever happens."""

import contextlib
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class Failure(Exception):
    """A check that did not hold; the message says what was expected where."""


def check(condition, message):
    """Fails at once, with `message`, unless condition holds."""
    if not condition:
        raise Failure(message)


class Faults:
    """Checks that go on after a fault, so that one run names every fault it finds rather than the
    first; verdict() then fails with all of them. Each is printed as it is found, with its detail,
    and with `passes`, each check that held too."""

    def __init__(self, say=None, passes=False):
        self.found = []
        self.say, self.passes = say or (lambda text: print(text, flush=True)), passes

    def __bool__(self):
        return bool(self.found)

    def check(self, condition, message, detail=""):
        """Notes a fault unless condition holds; whether it held."""
        if condition:
            if self.passes:
                self.say(f"ok: {message}")
            return True
        self.found.append(message)
        self.say(f"FAULT: {message}" + (f"\n{detail}" if detail else ""))
        return False

    def require(self, condition, message, detail=""):
        """As check(), and a fault here ends the run: what follows depends on it."""
        if not self.check(condition, message, detail):
            raise Failure(message)

    def verdict(self, what="faults"):
        """Fails naming every fault noted, if there is any."""
        check(not self.found, f"{len(self.found)} {what}:\n  " + "\n  ".join(self.found))


def run(args, timeout=10, env=None, check_status=True, text=True):
    """Runs a short helper command (xdotool, xprop, grim ...) with a deadline; its output as text,
    or as bytes where text is False."""
    try:
        done = subprocess.run(args, capture_output=True, text=text, timeout=timeout, env=env,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        raise Failure(f"{args[0]} did not finish within {timeout} s: {' '.join(args)}") from None
    if check_status and done.returncode != 0:
        errors = done.stderr if text else done.stderr.decode(errors="replace")
        raise Failure(f"{' '.join(args)} failed ({done.returncode}): {errors.strip()}")
    return done.stdout


def wait_until(predicate, timeout, what, interval=0.05):
    """Asks predicate() until it gives something true and returns that; fails after timeout
    seconds with `what`, the thing that did not happen."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"{what} (not within {timeout} s)")
        time.sleep(interval)


def read_line(fd, process, what, timeout=10):
    """The first line a process writes to a pipe (a display number, a bus address)."""
    data, deadline = b"", time.monotonic() + timeout
    while not data.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
        check(ready, f"no {what} from {process.args[0]} within {timeout} s")
        piece = os.read(fd, 256)
        check(piece, f"{process.args[0]} exited (status {process.poll()}) before it gave {what}")
        data += piece
    return data.decode().strip()


def stop(process, grace=2.0):
    """Ends a process we started, by its id: TERM first, KILL after a grace period."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)


# --- Sessions -------------------------------------------------------------------------------------

# A process that starts others which outlive their parents (a bus activates a service, which
# starts a bus of its own) starts them in its own session (start_new_session=True): they keep its
# session id whoever their parent becomes, and are found and ended by it.


def _processes():
    """(id, name, state, parent's id, session id) of every process, from /proc."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        name, _, rest = text.partition("(")[2].rpartition(")")
        state, parent, _, session = rest.split()[:4]
        yield int(entry), name, state, int(parent), int(session)


def session_members(session_id, ended_too=False):
    """Ids of the processes of a session, from /proc: the live ones, and with ended_too also
    those that have ended and wait for their parent to reap them."""
    return [pid for pid, _, state, _, session in _processes()
            if session == session_id and (ended_too or state != "Z")]


def left_running(grace=2.0):
    """(id, name) of the processes of ours that still run: what a test has not ended. Those
    that outlived their parents are ours too (adopt_orphans). A process whose parent was ended
    may be on its way out by itself, as a watchdog is once what it watches is gone (fusermount3,
    which a desktop portal's file system leaves in a session of its own, unmounts it and ends):
    each has `grace` seconds to end before it counts as left running."""
    me = os.getpid()
    deadline = time.monotonic() + grace
    while True:
        left = [(pid, name) for pid, name, state, parent, _ in _processes()
                if parent == me and state != "Z"]
        if not left or time.monotonic() >= deadline:
            return left
        time.sleep(0.05)


PR_SET_CHILD_SUBREAPER = 36


def adopt_orphans():
    """Makes this process the parent of every descendant whose parent ends (a subreaper), so
    that what is ended here is also reaped here, not left to the system."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def end_session(session_id, grace=2.0):
    """Ends every process of a session: TERM, then KILL what is left after the grace period.
    Those that are our children (see adopt_orphans) are reaped."""
    seen = set()
    deadline = time.monotonic() + grace
    while True:
        seen.update(session_members(session_id, ended_too=True))
        members = session_members(session_id)
        if not members:
            break
        late = time.monotonic() > deadline
        for pid in members:
            try:
                os.kill(pid, signal.SIGKILL if late else signal.SIGTERM)
            except ProcessLookupError:
                pass
        if late and time.monotonic() > deadline + 5:
            raise Failure(f"processes {members} of session {session_id} did not end")
        time.sleep(0.05)
    for pid in seen:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass  # not ours: its own parent reaps it


# --- What a test starts -----------------------------------------------------------------------


class Started:
    """Something a test starts and must end again whatever happens: a server, a bus, a desktop, the
    game, a screen reader. `with Helper(...) as helper:` runs start(); leaving the block ends,
    in the reverse order, everything start() set up, also where start() failed half-way, and what
    the helper set up later while it ran. Each thing is set up through spawn(), enter(), folder()
    or on_exit(), which note how it is ended; nothing is ended that was not started."""

    _exits = None

    def __enter__(self):
        self._exits = contextlib.ExitStack()
        try:
            self.start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        exits, self._exits = self._exits, None
        if exits:
            exits.close()

    def start(self):
        raise NotImplementedError

    def on_exit(self, callback, *args):
        """callback(*args) when the helper ends."""
        self._exits.callback(callback, *args)

    def enter(self, helper):
        """Another helper, started now and ended with this one; the helper."""
        return self._exits.enter_context(helper)

    def folder(self, prefix):
        """A new private folder, removed at the end."""
        path = tempfile.mkdtemp(prefix=prefix)
        self.on_exit(shutil.rmtree, path, True)
        return path

    def spawn(self, command, log_path=None, own_session=False, stdout=None, grace=2.0, **popen):
        """Starts a process of the helper, with nothing on its standard input and its output in
        log_path (or nowhere); with stdout=subprocess.PIPE only its errors go there. It is ended
        at the end by its id, killed if it has not ended `grace` seconds after it was asked to;
        with own_session it starts in a session of its own, and whatever it started and left in
        that session is ended with it (see end_session)."""
        with open(log_path or os.devnull, "wb") as log:
            process = subprocess.Popen(command, stdin=subprocess.DEVNULL,
                                       stdout=log if stdout is None else stdout,
                                       stderr=log if stdout is not None else subprocess.STDOUT,
                                       start_new_session=own_session, **popen)
        self.on_exit(ended, process, own_session, grace)
        return process


def ended(process, own_session=False, grace=2.0):
    """Ends a process of ours (stop), with its session if it has one of its own."""
    stop(process, grace)
    if process.stdout:
        process.stdout.close()
    if own_session:
        end_session(process.pid)


class BusyLoops(Started):
    """Processes that keep a core each busy, as other programs on a loaded machine do: until the
    helper ends, or `seconds` have passed, whatever becomes of the test."""

    CODE = "import sys, time\nend = time.monotonic() + float(sys.argv[1])\n" \
           "while time.monotonic() < end: pass"

    def __init__(self, count, seconds):
        self.count, self.seconds = count, seconds

    def start(self):
        for _ in range(self.count):
            self.spawn([sys.executable, "-c", self.CODE, str(self.seconds)])
