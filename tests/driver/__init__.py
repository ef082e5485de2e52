# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drives the real game from outside, as a player and the desktop around it would.

    cases       the one entry point of the test scripts: a table of cases, the command line, the
                way a run fails and reports, the signals that cut it short; the Session a case
                runs in
    proc        Failure and Faults, helper commands with deadlines, waiting with a deadline,
                Started (the base of everything a test starts and ends), ending processes and
                whole sessions by their ids
    program     the game as a process, and the one interface of every display system: its
                windows, photographs, a player's pointer and keys, its exit
    xdisplay    a private Xvfb, the game on it, real input through XTEST and xdotool
    wayland     a private headless compositor, the game natively on it, a virtual seat
    desktops    GNOME Shell and KWin, headless and private, the game natively in them, their
                own input as a player's; which versions the tests are played in
    desktopbus  a private D-Bus session bus, from which the accessibility bus is started, and a
                private system bus
    screenreader  the real screen reader, Orca, in a namespace of its own, and what it says
    games       the game played as a player plays it, step by step, on any display
    screen      what the window shows, judged from photographs
    image       pictures of windows: pixels, crops, colour tests, PNG files
    questions   the ten questions, their right answers and pictures, and the captions
    layout      where the window's controls are, and the colours of their texts

Everything started is ended by its process id; every wait has a deadline. Only Python's standard
library is used, GLib's D-Bus client for the desktops and the accessibility client for the
accessibility test, and the tools named in tools/deps/.
"""
