# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real screen reader, Orca, in a private session of its own, and what it speaks.

Orca runs on a private X server, or inside a private GNOME Shell (driver.desktops.GnomeShell),
and a private session bus (driver.desktopbus.SessionBus), from which the accessibility bus is
started as on a desktop, with an empty home of its own and no speech server: what it would say
is read from its debug output, one line "SPEECH OUTPUT: '...'" for each utterance.

Orca writes its debug output through Python's open(), which buffers a file in large blocks but a
terminal line by line. So the file it is given is the far end of a pseudo-terminal, and a thread
here reads each line as Orca writes it. Everything started is ended by its process id.

Orca runs once for a user: a second one refuses to start while another of the same user runs
anywhere on the machine, found by its name in the process list. So Orca runs in a PID namespace of
its own, with its own /proc (unshare from util-linux), where it sees its own processes only: the
test runs beside the player's own Orca and beside other runs of the suite, and leaves them be. A
user other than root needs a user namespace for that, which maps the user to itself, so that the
session bus still knows the user.
"""

import os
import re
import shutil
import signal
import subprocess
import threading
import time
import tty

from driver.proc import Failure, Started, check, stop

SCREEN_READER_ON = "Screen reader on."
# Orca stops what it is saying (at a key press, at most focus moves): kept among the utterances,
# where it comes, as this line.
INTERRUPTED = "(speech stopped)"
_INTERRUPTS = "DEFAULT: Interrupting presentation"
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'(?: voice=\S+)? ?\{.*\}\s*$")


def plain(utterance):
    """An utterance without the full stop at its end. Orca 43 and 48 end nearly every utterance
    with one, Orca 51 far fewer ("Option 1 not selected radio button"): what Orca means is the
    same, and only that is compared."""
    return utterance.removesuffix(".")


def meaning(phrase):
    """A phrase to look for, compared as plain() compares utterances: without a full stop where
    it ends a line or the phrase itself; every other character as it stands."""
    return re.sub(r"\.(?=\n|$)", "", phrase)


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
                said = []
                for line in (l.decode(errors="replace") for l in lines):
                    spoken = _SPOKEN.search(line)
                    if spoken:
                        said.append(plain(spoken.group(1)))
                    elif _INTERRUPTS in line:
                        said.append(INTERRUPTED)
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
    are looked at as one text, one a line, so that a phrase "\nX\n" is a whole utterance; where
    Orca stopped its speech is left out."""
    text, at = "\n" + "\n".join(u for u in utterances if u != INTERRUPTED) + "\n", 0
    for phrase in map(meaning, phrases):
        found = text.find(phrase, at)
        if found < 0:
            return False
        at = found + len(phrase.rstrip("\n"))  # a line's end may begin the next phrase
    return True


class Orca(Started):
    """Orca on the given display (an XServer, or a desktop) and session bus, with its home in
    `home` (made here, and left empty by Orca's in-memory settings); its speech in `speech`. Its
    debug output and its own output are kept in the files whose names begin with `logs`
    (LOGS-orca-debug.log, LOGS-orca.log). Ended by its process id."""

    def __init__(self, display, bus, home, logs):
        self.display, self.bus, self.home = display, bus, home
        self.debug_log, self.output_log = f"{logs}orca-debug.log", f"{logs}orca.log"
        self.process = None
        self.speech = None

    def _stop(self):
        """Ends Orca, the first process of its namespace, by its id; unshare ends with it. Should
        Orca not end, unshare is ended, and the namespace's end takes Orca with it."""
        if self.process is None or self.process.poll() is not None:
            return
        try:
            with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children") as f:
                orca = [int(pid) for pid in f.read().split()]
        except OSError:
            orca = []
        for pid in orca:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            stop(self.process)

    def start(self):
        check(shutil.which("orca"), "orca is not installed (see tools/deps/a11y.txt)")
        check(shutil.which("unshare"), "unshare is not installed (util-linux)")
        os.mkdir(self.home)
        env = {k: v for k, v in self.display.env().items()
               if not k.startswith(("XDG_", "QT_", "GTK_"))}
        env.update(self.bus.env())
        env.update(self.display.session_env())
        env.update(HOME=self.home,
                   # Orca's settings stay in this process; nothing is written for a desktop.
                   GSETTINGS_BACKEND="memory",
                   # No speech server: its client would start one, and it must not.
                   SPEECHD_CMD="/bin/false")
        reading, writing = os.openpty()
        self.on_exit(os.close, reading)
        self.on_exit(os.close, writing)
        tty.setraw(writing)  # lines as Orca writes them, without an echo or carriage returns
        self.speech = Speech(reading, self.debug_log)
        with open(self.output_log, "wb") as output:
            self.process = subprocess.Popen(isolated(["orca", "--debug-file", os.ttyname(writing)]),
                                            env=env, stdin=subprocess.DEVNULL, stdout=output,
                                            stderr=subprocess.STDOUT)
        self.on_exit(self._stop)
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


def isolated(command):
    """The command in PID and mount namespaces of its own, with a /proc that shows the processes
    of that PID namespace only; it is its namespace's first process, and is sent TERM should
    unshare end before it.

    A user other than root gets a user namespace that maps the user to itself, and unshare mounts
    the new /proc. Root mounts it over a private copy of the old, so that it reaches no other
    mount namespace, and leaves the root's propagation as it is: it cannot be changed where the
    root is no mount point (in a chroot)."""
    if os.getuid() != 0:
        return ["unshare", "--user", "--map-current-user", "--pid", "--mount-proc",
                "--kill-child=SIGTERM", *command]
    mount_proc = 'mount --make-private /proc && mount -t proc proc /proc && exec "$@"'
    return ["unshare", "--pid", "--mount", "--propagation", "unchanged", "--kill-child=SIGTERM",
            "sh", "-c", mount_proc, "sh", *command]
