# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real screen reader, Orca, in a private session of its own, and what it speaks.

Orca runs on a private X server and a private session bus (driver.xdisplay.XServer and
driver.desktopbus.SessionBus), from which the accessibility bus is started as on a desktop, with
an empty home of its own and no speech server: what it would say is read from its debug output,
one line "SPEECH OUTPUT: '...'" for each utterance.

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

from driver.proc import Failure, check, stop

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


class Orca:
    """Orca on the given X server and session bus, with its home in `home` (made here, and left
    empty by Orca's in-memory settings); its speech in `speech`. Its debug output and its own
    output are kept in the files whose names begin with `logs` (LOGS-orca-debug.log,
    LOGS-orca.log). Ended by its process id."""

    def __init__(self, server, bus, home, logs):
        self.server, self.bus, self.home = server, bus, home
        self.debug_log, self.output_log = f"{logs}orca-debug.log", f"{logs}orca.log"
        self.process = None
        self.speech = None
        self._terminal = None
        self._turn = None

    def __enter__(self):
        check(shutil.which("orca"), "orca is not installed (see tools/deps/a11y.txt)")
        try:
            self._wait_for_turn()
            self._start()
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        stop(self.process)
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
                check(time.monotonic() < deadline,
                      f"another session with Orca still ran after {TURN_SECONDS} s "
                      f"(it holds {path})")
                time.sleep(0.1)

    def _start(self):
        os.mkdir(self.home)
        env = {k: v for k, v in self.server.env().items()
               if not k.startswith(("XDG_", "QT_", "GTK_"))}
        env.update(self.bus.env())
        env.update(HOME=self.home,
                   # Orca's settings stay in this process; nothing is written for a desktop.
                   GSETTINGS_BACKEND="memory",
                   # No speech server: its client would start one, and it must not.
                   SPEECHD_CMD="/bin/false")
        reading, writing = os.openpty()
        tty.setraw(writing)  # lines as Orca writes them, without an echo or carriage returns
        self._terminal = (reading, writing)
        self.speech = Speech(reading, self.debug_log)
        with open(self.output_log, "wb") as output:
            self.process = subprocess.Popen(["orca", "--debug-file", os.ttyname(writing)],
                                            env=env, stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while not self.speech.wait_for([SCREEN_READER_ON], seconds=0.2):
            if self.process.poll() is not None or time.monotonic() > deadline:
                with open(self.output_log, errors="replace") as f:
                    said = f.read().strip()
                raise Failure(
                    f"Orca did not say {SCREEN_READER_ON!r} "
                    + (f"but ended with status {self.process.returncode}"
                       if self.process.poll() is not None else "within 30 s")
                    + f"; its output: {said!r} (also {self.debug_log})")
