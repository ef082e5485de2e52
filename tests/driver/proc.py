# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Helper commands with deadlines, waits with deadlines, and ending what a test started."""

import ctypes
import os
import select
import signal
import subprocess
import time


class Failure(Exception):
    """A check that did not hold; the message says what was expected where."""


def check(condition, message):
    if not condition:
        raise Failure(message)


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


def session_members(session_id, ended_too=False):
    """Ids of the processes of a session, from /proc: the live ones, and with ended_too also
    those that have ended and wait for their parent to reap them."""
    members = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rpartition(")")[2].split()
        except OSError:
            continue
        # fields: state, ppid, pgrp, sid
        if int(fields[3]) == session_id and (ended_too or fields[0] != "Z"):
            members.append(int(entry))
    return members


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
