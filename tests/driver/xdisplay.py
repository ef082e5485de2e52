# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game on a private X display, driven by real X input.

XServer is a private Xvfb at 96 dpi without a window manager; WindowManager puts a real one on
it. XGame is the real program on it, found and measured with xdotool and xwininfo, photographed
through Xlib, and played through the server's XTEST extension (xdotool for pointer moves, clicks
and key taps; our own connection for keys held down) as a mouse and a keyboard would.
XConnection is that connection: libX11 and libXtst through ctypes, for photographs, the
WM_DELETE_WINDOW message a window manager sends when the player presses a window's close button,
keys held down, Num Lock, the server's auto-repeat rate, the windows it maps, and a plain window
of another program to take the focus.
"""

import ctypes
import ctypes.util
import os
import shutil

from driver.desktopbus import SessionBus
from driver.image import Image
from driver.layout import centre, scaled
from driver.proc import Started, check, read_line, run, wait_until
from driver.program import Program


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _MapNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("override_redirect", ctypes.c_int)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("map", _MapNotify),
                ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("pad", ctypes.c_char * 256)]


# Xlib's own handler ends the process on any X error; a window may vanish while it is being
# photographed, and the call that met the error then reports the failure itself.
_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_IGNORE_ERRORS = _ErrorHandler(lambda display, event: 0)

_CLIENT_MESSAGE, _MAP_NOTIFY = 33, 19
_Z_PIXMAP, _ALL_PLANES = 2, 0xFFFFFFFF
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_XKB_USE_CORE_KBD = 0x100


class XConnection:
    """A client connection of our own to the test's X server."""

    def __init__(self, display):
        self.lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.lib.XOpenDisplay.restype = ctypes.c_void_p
        self.lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.lib.XInternAtom.restype = ctypes.c_ulong
        self.lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_long, ctypes.POINTER(_XEvent)]
        self.lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.lib.XPending.argtypes = [ctypes.c_void_p]
        self.lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        self.lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib.XStringToKeysym.restype = ctypes.c_ulong
        self.lib.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.lib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.lib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XkbSetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                                  ctypes.c_uint]
        self.lib.XkbGetAutoRepeatRate.argtypes = [ctypes.c_void_p, ctypes.c_uint,
                                                  ctypes.POINTER(ctypes.c_uint),
                                                  ctypes.POINTER(ctypes.c_uint)]
        self.lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                                  ctypes.POINTER(_WindowAttributes)]
        self.lib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [
            ctypes.POINTER(ctypes.c_ulong)] * 2 + [ctypes.POINTER(ctypes.c_int)] * 4 + [
            ctypes.POINTER(ctypes.c_uint)]
        self.lib.XkbKeysymToModifiers.restype = ctypes.c_uint
        self.lib.XkbKeysymToModifiers.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [
            ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        self.lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.lib.XGetImage.restype = ctypes.POINTER(_XImage)
        self.lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.lib.XSetErrorHandler.restype = ctypes.c_void_p
        self.lib.XSetErrorHandler.argtypes = [_ErrorHandler]
        self.lib.XSetErrorHandler(_IGNORE_ERRORS)
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.dpy = self.lib.XOpenDisplay(display.encode())
        check(self.dpy, f"cannot open X display {display}")
        self.root = self.lib.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            self.lib.XCloseDisplay(self.dpy)
            self.dpy = None

    def atom(self, name):
        return self.lib.XInternAtom(self.dpy, name.encode(), 0)

    def send_delete_window(self, window):
        """What a window manager sends when the user presses a window's close button."""
        event = _XEvent()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = self.atom("WM_PROTOCOLS")
        event.client.format = 32
        event.client.data[0] = self.atom("WM_DELETE_WINDOW")
        event.client.data[1] = 0  # CurrentTime
        check(self.lib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event)),
              f"XSendEvent of WM_DELETE_WINDOW to 0x{window:x} failed")
        self.lib.XSync(self.dpy, 0)

    def grab(self, window):
        """The pixels of a window as the screen shows them, as an Image; None when the window is
        gone or not on the screen."""
        attributes = _WindowAttributes()
        if not self.lib.XGetWindowAttributes(self.dpy, window, ctypes.byref(attributes)):
            return None
        width, height = attributes.width, attributes.height
        image = self.lib.XGetImage(self.dpy, window, 0, 0, width, height, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            return None
        try:
            xi = image.contents
            check(xi.bits_per_pixel == 32 and xi.byte_order == 0 and
                  (xi.red_mask, xi.green_mask, xi.blue_mask) == (0xFF0000, 0xFF00, 0xFF),
                  "expected the screen's pixels as 32-bit little-endian BGRX words")
            stride = xi.bytes_per_line
            raw = ctypes.string_at(xi.data, stride * height)
        finally:
            self.lib.XDestroyImage(image)  # xi is gone with it
        rows = b"".join(raw[y * stride:y * stride + width * 4] for y in range(height))
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
        return Image(width, height, bytes(rgb))

    def other_window(self):
        """Maps a plain window of this connection beside the game's, as another program's window
        on the same desktop; its id. It takes the focus when given it and lives as long as the
        connection."""
        window = self.lib.XCreateSimpleWindow(self.dpy, self.root, 900, 600, 200, 150, 0, 0, 0)
        check(window, "could not make a window of our own")
        self.lib.XMapWindow(self.dpy, window)
        self.lib.XSync(self.dpy, 0)
        return window

    def keycode(self, name):
        """The keycode of a key named as X names its keysym ("Return", "space", "1", "Down")."""
        code = self.lib.XKeysymToKeycode(self.dpy, self.lib.XStringToKeysym(name.encode()))
        check(code, f"no key for the keysym {name}")
        return code

    def key_event(self, name, down):
        """A key goes down or comes up as the keyboard sends it (XTEST); the server then
        repeats a key held down at its own auto-repeat rate."""
        check(self.xtst.XTestFakeKeyEvent(self.dpy, self.keycode(name), int(down), 0),
              f"XTEST could not send {name}")
        self.lib.XSync(self.dpy, 0)

    def modifiers(self):
        """The modifiers that are on now, as the server would send them with a key."""
        window, child = ctypes.c_ulong(), ctypes.c_ulong()
        x, y, wx, wy, mask = (ctypes.c_int(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(),
                              ctypes.c_uint())
        self.lib.XQueryPointer(self.dpy, self.root, ctypes.byref(window), ctypes.byref(child),
                               ctypes.byref(x), ctypes.byref(y), ctypes.byref(wx), ctypes.byref(wy),
                               ctypes.byref(mask))
        return mask.value

    def num_lock(self):
        """Whether Num Lock is on: the keypad's keys then give digits."""
        mask = self.lib.XkbKeysymToModifiers(self.dpy, self.lib.XStringToKeysym(b"Num_Lock"))
        check(mask, "the keymap gives Num_Lock no modifier")
        return bool(self.modifiers() & mask)

    def set_auto_repeat(self, delay_ms, per_second):
        """Sets the server's auto-repeat: the first repeat after delay_ms, then per_second."""
        check(self.lib.XkbSetAutoRepeatRate(self.dpy, _XKB_USE_CORE_KBD, delay_ms,
                                            round(1000 / per_second)),
              "the server did not take the auto-repeat rate")
        self.lib.XSync(self.dpy, 0)

    def auto_repeat(self):
        """(delay in ms, repeats a second) of the server's auto-repeat."""
        delay, interval = ctypes.c_uint(), ctypes.c_uint()
        check(self.lib.XkbGetAutoRepeatRate(self.dpy, _XKB_USE_CORE_KBD, ctypes.byref(delay),
                                            ctypes.byref(interval)),
              "the server did not tell its auto-repeat rate")
        return delay.value, round(1000 / interval.value)

    def watch_maps(self):
        """From now on, notes every window mapped on the screen (see mapped_windows)."""
        self.lib.XSelectInput(self.dpy, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self.lib.XSync(self.dpy, 0)

    def mapped_windows(self):
        """The windows mapped since watch_maps(), by id."""
        self.lib.XSync(self.dpy, 0)
        mapped, event = [], _XEvent()
        while self.lib.XPending(self.dpy):
            self.lib.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type == _MAP_NOTIFY:
                mapped.append(event.map.window)
        return mapped


# --- The X server and the game --------------------------------------------------------------------


class XServer(Started):
    """A private Xvfb at 96 dpi on a display number it picks itself; ended by its process id.
    options: more of Xvfb's options, by default -noreset (the server stays as it is when its
    last client leaves)."""

    def __init__(self, width=1280, height=1024, log_path=None, options=("-noreset",)):
        self.size = (width, height)
        self.log_path, self.options = log_path, tuple(options)
        self.process = None
        self.display = None

    def start(self):
        for tool in ("Xvfb", "xdotool", "xwininfo", "xprop"):
            check(shutil.which(tool), f"{tool} is not installed (see tools/deps/e2e.txt)")
        read_end, write_end = os.pipe()
        try:
            self.process = self.spawn(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.size[0]}x{self.size[1]}x24", "-dpi", "96", "-nolisten", "tcp",
                 *self.options], self.log_path, pass_fds=(write_end,))
        finally:
            os.close(write_end)
        try:
            self.display = ":" + read_line(read_end, self.process, "display number")
        finally:
            os.close(read_end)

    def env(self):
        """The environment of a program of ours on this display: a tool, a screen reader."""
        return {**os.environ, "DISPLAY": self.display}

    def session_env(self):
        """What a desktop session would tell a program of itself: there is none."""
        return {}

    def game(self, program, shots_dir, name, **options):
        """The game on this server (see XGame)."""
        return XGame(program, self, shots_dir, name, **options)

    def xdotool(self, *args, timeout=10):
        return run(["xdotool", *map(str, args)], timeout=timeout, env=self.env())

    def windows(self, caption, pid=None):
        """Ids of the shown windows with exactly this caption, of the process `pid` if given."""
        owner = ["--pid", str(pid)] if pid else []
        out = run(["xdotool", "search", "--all", "--onlyvisible", *owner, "--name", f"^{caption}$"],
                  env=self.env(), check_status=False)
        return [int(w) for w in out.split()]


class WindowManager(Started):
    """A window manager on a test's X server, as a desktop runs one: openbox or xfwm4 with its
    default theme and key bindings. It frames each window with a title bar whose close button
    asks the window to close (WM_DELETE_WINDOW), and closes the active window on Alt+F4. It has
    a session bus of its own, over which xfwm4 reads its settings; what the bus starts ends with
    it. Ended by its process id."""

    COMMANDS = {"openbox": ["openbox", "--sm-disable"],
                "xfwm4": ["xfwm4", "--sm-client-disable", "--compositor=off"]}

    def __init__(self, name, server, log_path=None):
        self.name, self.server, self.log_path = name, server, log_path
        self.process = None

    def start(self):
        command = self.COMMANDS[self.name]
        check(shutil.which(command[0]), f"{command[0]} is not installed (see tools/deps/e2e.txt)")
        bus = self.enter(SessionBus())
        self.process = self.spawn(command, self.log_path, env={**self.server.env(), **bus.env()})

        def managing():
            check(self.process.poll() is None,
                  f"{self.name} ended with status {self.process.returncode}")
            return "window id" in run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                      env=self.server.env(), check_status=False)

        wait_until(managing, 30, f"{self.name} managing the screen")

    def close_button(self, game, window=None):
        """Where the close button of a window's frame is on the screen, (x, y): the right end of
        its title bar, where both window managers' default themes put it."""
        window = window or game.window
        out = run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], env=self.server.env())
        check("=" in out, f"{self.name} gives window {window} no frame: {out.strip()}")
        _, right, top, _ = (int(v) for v in out.partition("=")[2].split(","))
        x, y, width, _ = game.geometry(window)
        return x + width + right - top // 2, y - top // 2


class XGame(Program):
    """The real program on a private X server (see Program), found and measured with xdotool
    and xwininfo, photographed and sent keys through a connection of our own (XConnection)."""

    def __init__(self, program, server, shots_dir, name, **options):
        super().__init__(program, shots_dir, name, **options)
        self.server = server
        self._connection = None  # for photographs, held keys and close requests

    def platform_env(self, env):
        env.update(DISPLAY=self.server.display, QT_QPA_PLATFORM="xcb")

    @property
    def x(self):
        """Our own connection to the game's X server, for as long as the game runs."""
        if self._connection is None:
            self._connection = XConnection(self.server.display)
            self.on_exit(self._close_connection)
        return self._connection

    def _close_connection(self):
        self._connection.close()
        self._connection = None

    def xdotool(self, *args, timeout=10):
        return self.server.xdotool(*args, timeout=timeout)

    # Windows.

    def search(self, caption):
        return self.server.windows(caption, self.process.pid)

    def geometry(self, window=None):
        out = run(["xwininfo", "-id", str(window or self.window)], env=self.server.env())
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def parent_caption(self, window):
        """The caption of the window this one is transient for (WM_TRANSIENT_FOR), or None."""
        out = run(["xprop", "-id", str(window), "-notype", "WM_TRANSIENT_FOR"],
                  env=self.server.env())
        _, _, parent = out.partition("window id # ")
        if not parent.strip():
            return None
        return run(["xdotool", "getwindowname", parent.strip()], env=self.server.env(),
                   check_status=False).rstrip("\n") or None

    def focus(self, window=None):
        """Gives a window the input focus, as a window manager would; there is none."""
        self.xdotool("windowfocus", "--sync", window or self.window)

    def grab(self, window):
        image = self.x.grab(window)
        check(image, f"could not photograph window {window}")
        return image

    def request_close(self, window=None):
        """What a window manager sends when the player presses a window's close button."""
        self.x.send_delete_window(window or self.window)

    # The pointer, moved and pressed through XTEST as a mouse would. Moves go without --sync:
    # that waits for the pointer to move, for ever when it is there already. Where a move and a
    # button go together, xdotool sends them on one connection, so the server takes them in
    # order. The pointer stays where it clicked: without a window manager the keyboard focus
    # follows it, so park() keeps it in the window, and the photographs do not show it.

    def park(self):
        """Rests the pointer over nothing: 10 px inside the client area's top right corner,
        where the window shows only its background."""
        _, _, width, _ = self.geometry()
        self.xdotool("mousemove", "--window", self.window, width - 10, 10)

    def _at(self, rect, window):
        x, y = centre(scaled(rect, self.scale))
        return ["mousemove", "--window", window or self.window, x, y]

    def move_to(self, x, y):
        self.xdotool("mousemove", x, y)

    def button(self, down):
        self.xdotool("mousedown" if down else "mouseup", "1")

    def click(self, rect, window=None):
        self.xdotool(*self._at(rect, window), "click", "1")

    def click_screen(self, point):
        self.xdotool("mousemove", point[0], point[1], "click", "1")

    def press(self, rect, window=None):
        self.xdotool(*self._at(rect, window), "mousedown", "1")

    def release(self):
        self.button(False)

    # Keys, as the keyboard sends them (XTEST): key() through xdotool, which spaces its keys
    # as the toolkit's auto-repeat detection needs; the others through our own connection.

    def key(self, *names):
        for name in names:
            self.xdotool("key", name)

    def key_down(self, name):
        self.x.key_event(name, True)

    def key_up(self, name):
        self.x.key_event(name, False)

    def key_repeat(self):
        return self.x.auto_repeat()

    def set_num_lock(self, on):
        """Turns Num Lock on or off by its key, as a player would (X alone: the keypad games)."""
        if self.x.num_lock() != on:
            self.tap("Num_Lock")
        check(self.x.num_lock() == on, f"Num Lock did not turn {'on' if on else 'off'}")
