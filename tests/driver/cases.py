# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The one entry point of the test scripts of the real program: a table of cases, one command
line, one way to fail, one signal handler.

A script keeps only its cases, as a table of Case, and ends with

    sys.exit(main(__doc__, "e2e_", "e2e", CASES))

Its command line is then

    SCRIPT --program PATH --shots DIR [--assets DIR] [--text-colour-tool PATH] CASE
    SCRIPT --list {normal,sanitized}

The first runs one case: a Session names its files after the case in the shots folder and starts
its displays and games; the case fails by raising Failure (driver.proc.check), or by noting faults
in session.faults, which the run names all at the end. It prints PASS or FAIL with the test's
name and exits with 0 or 1. A signal (SIGTERM, or the alarm set shortly before the case's
timeout) cuts the case short: it unwinds, ending what it started, and fails.

The second prints the cases that this build registers on this machine, one a line, for CMake
(tests/CMakeLists.txt, quiz_add_system_tests): the test's name, the case, its labels, its timeout
in seconds and whether it runs alone (1) or beside others (0). The table is the one list of the
cases; CMake asks for it when it configures the build.
"""

import argparse
import glob
import os
import signal
import sys
import time

from driver.image import decode_file
from driver.proc import Failure, Faults, left_running
from driver.program import clear_shots

# The labels of what a case needs, beside its script's own label: "x11" a private X server
# (Xvfb), "wayland" the private compositor (sway), "gnome" and "kwin" those desktops, "orca" the
# screen reader. Every need but a desktop is installed with the tests' packages, so its cases
# always register and fail where a tool is missing; a desktop is installed on some systems only,
# and its cases register where it is there at a version they are written for.
NEEDS = ("x11", "wayland", "gnome", "kwin", "orca")
# How long before the case's timeout the run cuts itself short, so that it still ends what it
# started before the test runner kills it.
CUT_SHORT_MARGIN = 20


class Case:
    """A row of a script's table: the case's name (its test is named with the script's prefix),
    the function that runs it, given the Session and the row's parameters, what it needs (NEEDS),
    its timeout in seconds, whether it must run alone (serial: it measures against the machine's
    timing) and whether it runs in the sanitizer build too."""

    def __init__(self, name, run, needs=("x11",), timeout=120, serial=False, sanitized=True,
                 **params):
        unknown = set(needs) - set(NEEDS)
        if unknown:
            raise ValueError(f"case {name}: unknown needs {sorted(unknown)}")
        self.name, self.run, self.needs = name, run, tuple(needs)
        self.timeout, self.serial, self.sanitized, self.params = timeout, serial, sanitized, params

    def available(self):
        """Whether this machine has what the case needs (see NEEDS)."""
        from driver.desktops import GnomeShell, KWin  # pylint: disable=import-outside-toplevel
        desktops = {"gnome": GnomeShell, "kwin": KWin}
        return all(desktops[need].installed() for need in self.needs if need in desktops)


class CutShort(BaseException):
    """The run was told to stop or ran out of time. Not an Exception: no handler of the test's
    takes it for a fault it expected; every `with` still ends what it started."""


_cut_short_by = None


def _cut_short(signum, _frame):
    global _cut_short_by  # pylint: disable=global-statement
    if _cut_short_by:  # once: what was started is being ended, and that runs to its end
        return
    _cut_short_by = signal.Signals(signum).name
    raise CutShort(_cut_short_by)


def raise_if_cut_short():
    """For an event loop that swallows what its callbacks raise (GLib's): goes on cutting the run
    short when the signal came inside a callback."""
    if _cut_short_by:
        raise CutShort(_cut_short_by)


class Session:
    """One run of one case as the test `name`: what the command line gave, the faults noted, and
    the displays and games it starts, whose files are named after the test in the shots folder
    (NAME-WHAT)."""

    def __init__(self, args, name):
        self.args, self.name = args, name
        self.program, self.assets, self.shots = args.program, args.assets, args.shots
        self.text_colour_tool = args.text_colour_tool
        self.faults = Faults()
        clear_shots(self.shots, name)
        self._assets = {}

    def logs(self, what=""):
        """The path of the test's file `what` (without it, the prefix of the test's files)."""
        return os.path.join(self.shots, f"{self.name}-{what}")

    def display(self, kind="x11", size=None, bus=None, x11=False):
        """Where the case's games run: "x11" a private X server (of size, by default 1280 x 1024),
        "wayland" the private compositor, "gnome" or "kwin" that desktop, headless, on the given
        session bus or its own (GNOME Shell with Xwayland where x11). Use it in a `with`."""
        # pylint: disable=import-outside-toplevel
        if kind == "x11":
            from driver.xdisplay import XServer
            return XServer(*(size or (1280, 1024)), log_path=self.logs("xvfb.log"))
        if kind == "wayland":
            from driver.wayland import Compositor
            return Compositor(self.logs("sway.log"))
        from driver.desktops import GnomeShell, KWin
        if kind == "gnome":
            return GnomeShell(self.logs(), bus, size, x11=x11)
        if kind == "kwin":
            return KWin(self.logs(), bus, size)
        raise ValueError(f"no display {kind!r}")

    def server(self, width=1280, height=1024):
        """A private X server for the case."""
        return self.display("x11", (width, height))

    def game(self, display, name=None, **options):
        """The real program on a display (see driver.program.Program for the options), its files
        named `name`, by default after the test. Use it in a `with`."""
        return display.game(self.program, self.shots, name or self.name, **options)

    def window_manager(self, server, name):
        from driver.xdisplay import WindowManager  # pylint: disable=import-outside-toplevel
        return WindowManager(name, server, self.logs(f"{name}.log"))

    def asset(self, name):
        """One of the game's pictures, from the assets folder, decoded."""
        if name not in self._assets:
            if not self.assets:
                raise Failure("this case needs --assets")
            self._assets[name] = decode_file(os.path.join(self.assets, name))
        return self._assets[name]


def _list(prefix, label, cases, build):
    for case in cases:
        if (case.sanitized or build == "normal") and case.available():
            labels = ",".join((label, *case.needs))
            print(f"{prefix}{case.name} {case.name} {labels} {case.timeout} {int(case.serial)}")
    return 0


def main(description, prefix, label, cases, options=None):
    """Runs the case the command line names, from this script's table `cases` (a list of Case),
    or lists the table (see the module). prefix: what the tests' names begin with, before the
    case's; label: the script's own label; options(parser): adds the script's own options."""
    table = {case.name: case for case in cases}
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", choices=("normal", "sanitized"),
                        help="print the cases this build registers, for CMake")
    parser.add_argument("--program", help="the game's executable")
    parser.add_argument("--shots", help="the folder for the case's screenshots and logs")
    parser.add_argument("--assets", help="the game's pictures, to compare with what it shows")
    parser.add_argument("--text-colour-tool",
                        help="the tests' textcolourtool: which colour the game gives a text")
    if options:
        options(parser)
    parser.add_argument("case", nargs="?", choices=list(table))
    args = parser.parse_args()
    if args.list:
        return _list(prefix, label, cases, args.list)
    if not (args.case and args.program and args.shots):
        parser.error("a case needs --program, --shots and its name")
    test = f"{prefix}{args.case}"
    return run(table[args.case], Session(args, test))


def run(case, session):
    """Runs a case in its session: its outcome, 0 or 1."""
    outcome = report(session.name, lambda: case.run(session, **case.params), session.faults,
                     case.timeout)
    shots = sorted(glob.glob(session.logs("*.png")))
    if shots:
        print("screenshots:\n  " + "\n  ".join(shots))
    return outcome


def report(test, body, faults, timeout=None):
    """Runs body() as the test named `test`, noting its faults in `faults` (a Faults): prints
    PASS, or FAIL with every fault, and returns 0 or 1. SIGTERM, and the alarm set
    CUT_SHORT_MARGIN seconds before `timeout`, cut body() short (CutShort): it unwinds, ending
    what it started, and fails. So does a process of the test's left running at the end, which
    is then killed."""
    for signum in (signal.SIGTERM, signal.SIGALRM):
        signal.signal(signum, _cut_short)
    if timeout:
        signal.alarm(max(1, timeout - CUT_SHORT_MARGIN))
    started = time.monotonic()
    found = faults.found
    try:
        body()
    except Failure as failure:
        if str(failure) not in found:
            found.append(str(failure))
    except CutShort as signum:
        found.append(f"cut short by {signum} after {time.monotonic() - started:.1f} s")
    finally:
        signal.alarm(0)
    left = left_running()
    if left:
        found.append("left running: " + ", ".join(f"{name} ({pid})" for pid, name in left))
    for _ in range(10):  # what these started comes back to us as they end (adopt_orphans)
        for pid, _ in left:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except (ProcessLookupError, ChildProcessError):
                pass
        left = left_running()
    if not found:
        print(f"PASS {test} in {time.monotonic() - started:.1f} s")
    elif len(found) == 1:
        print(f"FAIL {test}: {found[0]}", file=sys.stderr)
    else:
        print(f"FAIL {test}: {len(found)} faults:\n  " + "\n  ".join(found), file=sys.stderr)
    return 1 if found else 0
