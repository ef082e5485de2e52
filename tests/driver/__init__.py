# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drives the real game from outside, as a player and the desktop around it would.

    proc        helper commands with deadlines, waiting with a deadline, ending processes and
                whole sessions by their ids
    image       pictures of windows: pixels, crops, colour tests, PNG files
    program     the game as a process: its environment, its windows, photographs, its exit
    xdisplay    a private Xvfb, the game on it, real input through XTEST and xdotool
    wayland     a private headless compositor, the game natively on it, a virtual seat
    desktops    GNOME Shell and KWin, headless and private, the game natively in them, their
                own input as a player's
    desktopbus  a private D-Bus session bus, from which the accessibility bus is started, and a
                private system bus
    questions   the ten questions, their right answers and pictures, and the captions
    layout      where the window's controls are, and the colours of their texts

Everything started is ended by its process id; every wait has a deadline. Only Python's standard
library is used, GLib's D-Bus client for the desktops, and the tools named in tools/deps/.
"""
