# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real screen reader, Orca, in a private session of its own, and what it speaks.

OrcaSession starts, for an X server that is already running:
- a private D-Bus session bus (the one atspi_game.py starts), from which the accessibility bus
  launcher and the registry are activated on first use, as on a desktop;
- Orca, with an empty home of its own and no speech server: what it would say is read from its
  debug output, one line "SPEECH OUTPUT: '...'" for each utterance.

Orca writes its debug output through Python's open(), which buffers a file in large blocks but a
terminal line by line. So the file it is given is the far end of a pseudo-terminal, and a thread
here reads each line as Orca writes it. Everything started is ended by its process id.

Orca runs once for a user: a second one refuses to start while the first is running, whatever
its session. So sessions of the same user take turns, through a lock that the system releases
when the process holding it ends.
"""

import fcntl
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import tty

import atspi_game

SCREEN_READER_ON = "Screen reader on."
TURN_SECONDS = 200  # the longest a session waits for the sessions before it
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{.*\}\s*$")


class Speech:
    """What Orca has spoken so far, in order, and a way to wait for more."""

    def __init__(self, debug_fd, log_path):
        self.utterances = []
        self._changed = threading.Condition()
        self._thread = threading.Thread(target=self._read, args=(debug_fd, log_path), daemon=True)
        self._thread.start()

    def _read(self, fd, log_path):
        pending = b""
        with open(log_path, "wb") as log:
            while True:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:  # the terminal is closed at the end of the session
                    return
                if not chunk:
                    return
                log.write(chunk)
                *lines, pending = (pending + chunk).split(b"\n")
                said = [m.group(1) for m in map(_SPOKEN.search,
                                                (l.decode(errors="replace") for l in lines)) if m]
                if said:
                    with self._changed:
                        self.utterances.extend(said)
                        self._changed.notify_all()

    def mark(self):
        """A place in what was spoken, to look for what comes after it."""
        with self._changed:
            return len(self.utterances)

    def since(self, mark):
        with self._changed:
            return self.utterances[mark:]

    def wait_for(self, phrases, mark=0, seconds=10):
        """Waits until the phrases have been spoken after `mark`, in this order (other speech may
        come between them); returns whether they were, with a deadline of `seconds`."""
        deadline = time.monotonic() + seconds
        with self._changed:
            while not in_order(phrases, self.utterances[mark:]):
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self._changed.wait(left)
            return True


def in_order(phrases, utterances):
    """Whether each phrase is found in the utterances after the one before it. The utterances
    are looked at as one text, one a line, so that a phrase "\nX\n" is a whole utterance."""
    text, at = "\n" + "\n".join(utterances) + "\n", 0
    for phrase in phrases:
        found = text.find(phrase, at)
        if found < 0:
            return False
        at = found + len(phrase)
    return True


class OrcaSession:
    """A private session bus with Orca on the given X display; program_env() gives what a
    program needs to join the session. Orca's debug output and its own output are kept in the
    files whose names begin with `logs` (LOGS-orca-debug.log, LOGS-orca.log)."""

    def __init__(self, display, workdir, logs):
        self.display, self.workdir = display, workdir
        self.debug_log, self.output_log = f"{logs}orca-debug.log", f"{logs}orca.log"
        self.session = atspi_game.Session(workdir)
        self.speech = None
        self._terminal = None
        self._turn = None

    def __enter__(self):
        missing = [tool for tool in ("dbus-daemon", "orca") if not shutil.which(tool)]
        if missing or not os.path.exists(atspi_game.BUS_SERVICE):
            raise atspi_game.Abort(f"missing: {missing or atspi_game.BUS_SERVICE}; "
                                   "tools/install-deps.sh installs them (tools/deps/a11y.txt)")
        try:
            self._wait_for_turn()
            self.session.start_bus()
            self._start_orca()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        self.session.end()
        for fd in self._terminal or ():
            os.close(fd)
        self._terminal = None
        if self._turn:
            self._turn.close()  # the next session's turn
            self._turn = None

    def _wait_for_turn(self):
        path = os.path.join(tempfile.gettempdir(), f"quarvel-quiz-orca-{os.getuid()}.lock")
        self._turn = open(path, "a")
        deadline = time.monotonic() + TURN_SECONDS
        while True:
            try:
                fcntl.flock(self._turn, fcntl.LOCK_EX | fcntl.LOCK_NB)
                return
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise atspi_game.Abort(f"another session with Orca still ran after "
                                           f"{TURN_SECONDS} s (it holds {path})") from None
                time.sleep(0.1)

    def _start_orca(self):
        home = os.path.join(self.workdir, "home")
        os.mkdir(home)
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_CONFIG", "XDG_DATA", "XDG_CACHE", "XDG_STATE", "QT_",
                                    "GTK_"))}
        env.update(HOME=home, DISPLAY=self.display,
                   # Orca's settings stay in this process; nothing is written for a desktop.
                   GSETTINGS_BACKEND="memory",
                   # No speech server: its client would start one, and it must not.
                   SPEECHD_CMD="/bin/false")
        reading, writing = os.openpty()
        tty.setraw(writing)  # lines as Orca writes them, without an echo or carriage returns
        self._terminal = (reading, writing)
        self.speech = Speech(reading, self.debug_log)
        with open(self.output_log, "wb") as output:
            self.session.spawn("orca", ["orca", "--debug-file", os.ttyname(writing)], env=env,
                               stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        orca = self.session.procs[-1][1]
        deadline = time.monotonic() + 30
        while not self.speech.wait_for([SCREEN_READER_ON], seconds=0.2):
            if orca.poll() is not None or time.monotonic() > deadline:
                with open(self.output_log, errors="replace") as f:
                    said = f.read().strip()
                raise atspi_game.Abort(
                    f"Orca did not say {SCREEN_READER_ON!r} "
                    + (f"but ended with status {orca.returncode}" if orca.poll() is not None
                       else "within 30 s")
                    + f"; its output: {said!r} (also {self.debug_log})")

    def program_env(self, env):
        """Puts a program on this session's bus, where it finds the accessibility bus."""
        env["DBUS_SESSION_BUS_ADDRESS"] = os.environ["DBUS_SESSION_BUS_ADDRESS"]
