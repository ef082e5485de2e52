# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Drives the real game in a private Xvfb with real X input, and reads its pixels.

Everything here is bounded in time, and everything started is ended by its process id. Only the
Python standard library is used; the X side goes through Xvfb, xdotool, xwininfo, and libX11 and
libXtst through ctypes (for photographs of windows, the WM_DELETE_WINDOW message a window manager
would send, keys held down through XTEST, and the server's auto-repeat rate). ImageMagick's
convert decodes the picture files to compare with.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import shutil
import subprocess
import tempfile
import time
import zlib
import struct

MAIN_CAPTION = "The Quarvel Math Quiz"
BOX_CAPTION = "rorezeviredavir"


class Failure(Exception):
    """A check that did not hold; the message says what was expected where."""


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(args, timeout=10, env=None, check_status=True, text=True):
    """Runs a short helper command (xdotool, xwininfo, import) with a deadline; its output as
    text, or as bytes where text is False."""
    try:
        done = subprocess.run(args, capture_output=True, text=text, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        raise Failure(f"{args[0]} did not finish within {timeout} s: {' '.join(args)}") from None
    if check_status and done.returncode != 0:
        errors = done.stderr if text else done.stderr.decode(errors="replace")
        raise Failure(f"{' '.join(args)} failed ({done.returncode}): {errors.strip()}")
    return done.stdout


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


# --- Pictures -------------------------------------------------------------------------------------


class Image:
    """An RGB picture: width, height and rows of 3-byte pixels."""

    def __init__(self, width, height, data, path=None):
        self.width, self.height, self.data, self.path = width, height, data, path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def crop(self, x, y, w, h):
        rows = [self.data[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def clip(self, rect):
        x, y, w, h = rect
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        return x0, y0, max(0, x1 - x0), max(0, y1 - y0)

    def matches(self, rect, predicate):
        """(x, y) of every pixel of rect (clipped to the picture) for which predicate(rgb) holds.

        Each distinct colour is judged once, and rows of a single colour at once: the screen is
        mostly plain background and anti-aliased text has few shades.
        """
        x0, y0, w, h = self.clip(rect)
        verdicts = {}

        def judge(rgb):
            verdict = verdicts.get(rgb)
            if verdict is None:
                verdict = verdicts[rgb] = bool(predicate(tuple(rgb)))
            return verdict

        for y in range(y0, y0 + h):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x0 + w) * 3]
            if row == row[:3] * w:
                if judge(row[:3]):
                    yield from ((x0 + i, y) for i in range(w))
                continue
            for i in range(w):
                if judge(row[3 * i:3 * i + 3]):
                    yield x0 + i, y

    def count(self, rect, predicate):
        return sum(1 for _ in self.matches(rect, predicate))

    def bbox(self, rect, predicate):
        """(x, y, w, h) around the pixels of rect that match, or None."""
        xs, ys = [], []
        for x, y in self.matches(rect, predicate):
            xs.append(x)
            ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def save_png(self, path):
        raw = b"".join(b"\0" + self.data[y * self.width * 3:(y + 1) * self.width * 3]
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 3)))
            f.write(chunk(b"IEND", b""))
        self.path = path


def parse_ppm(blob):
    """Reads a binary PPM (P6, maxval 255)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        if blob[pos:pos + 1] == b"#":
            pos = blob.index(b"\n", pos) + 1
            continue
        end = pos
        while not blob[end:end + 1].isspace():
            end += 1
        fields.append(blob[pos:end])
        pos = end
    check(fields[0] == b"P6" and fields[3] == b"255", f"not an 8-bit P6 PPM: {fields}")
    width, height = int(fields[1]), int(fields[2])
    data = blob[pos + 1:pos + 1 + width * height * 3]
    check(len(data) == width * height * 3, "truncated PPM")
    return Image(width, height, data)


def decode_file(path):
    """Decodes a picture file (JPEG, BMP, ...) with ImageMagick into an Image."""
    blob = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                          timeout=20, check=True).stdout
    return parse_ppm(blob)


# --- Colours --------------------------------------------------------------------------------------


def blend_alpha(pixel, colour, background):
    """How much of colour over background the pixel is (0..1), or None when it is no such blend.

    Anti-aliased text is its colour laid over the background with some coverage; every channel
    in which the two differ must show the same coverage.
    """
    alphas = []
    for p, c, b in zip(pixel, colour, background):
        if abs(c - b) < 24:
            if abs(p - b) > 12:
                return None
            continue
        alphas.append((b - p) / (b - c))
    if not alphas or max(alphas) - min(alphas) > 0.12:
        return None
    return sum(alphas) / len(alphas)


def text_of(colour, background, least=0.85):
    """A predicate: the pixel is text of this colour with at least `least` coverage."""

    def predicate(pixel):
        alpha = blend_alpha(pixel, colour, background)
        return alpha is not None and alpha >= least

    return predicate


def differs_from(background, tolerance=6):
    return lambda p: max(abs(a - b) for a, b in zip(p, background)) > tolerance


def neutral_grey(background):
    """Greys other than the background: frames, gradients and black text of the buttons."""
    return lambda p: (max(p) - min(p) <= 3 and max(abs(a - b) for a, b in zip(p, background)) > 6)


# --- libX11 through ctypes ------------------------------------------------------------------------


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
            raw = ctypes.string_at(xi.data, xi.bytes_per_line * height)
        finally:
            self.lib.XDestroyImage(image)
        rows = b"".join(raw[y * xi.bytes_per_line:y * xi.bytes_per_line + width * 4]
                        for y in range(height))
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
        return Image(width, height, bytes(rgb))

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


class XServer:
    """A private Xvfb on a display number it picks itself; ended by its process id."""

    def __init__(self, width=1280, height=1024, log_path=None):
        self.size = (width, height)
        self.log_path = log_path
        self.process = None
        self.display = None

    def __enter__(self):
        for tool in ("Xvfb", "xdotool", "xwininfo", "convert"):
            check(shutil.which(tool), f"{tool} is not installed (see tools/deps/e2e.txt)")
        read_end, write_end = os.pipe()
        log = open(self.log_path or os.devnull, "wb")
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{self.size[0]}x{self.size[1]}x24", "-dpi", "96", "-nolisten", "tcp",
                 "-noreset"],
                pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT,
                stdin=subprocess.DEVNULL)
        finally:
            os.close(write_end)
            log.close()
        try:
            number, deadline = b"", time.monotonic() + 10
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(0, left))
                check(ready, "Xvfb did not report its display number within 10 s")
                piece = os.read(read_end, 16)
                check(piece, f"Xvfb exited (status {self.process.poll()}) before it was ready")
                number += piece
        except BaseException:
            stop(self.process)
            raise
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        stop(self.process)


class Program:
    """The real program with a runtime folder of its own and no session bus; ended by its id.

    What depends on the display system (the environment that picks the platform, finding,
    measuring and photographing windows) is left to the subclasses. Every window is named by
    the id the subclass gives it; geometry() gives (x, y, width, height): the client area's
    place on the screen and its size.
    """

    def __init__(self, program, shots_dir, name, scale=None):
        self.program, self.shots_dir, self.name = program, shots_dir, name
        self.scale = scale or 1
        self.process = None
        self.window = None
        self.runtime_dir = None
        self.log_path = os.path.join(shots_dir, f"{name}.log")
        self.shots = []

    def platform_env(self, env):
        """Adds to the program's environment what selects and reaches the display."""
        raise NotImplementedError

    def search(self, caption):
        """Ids of the shown windows with exactly this caption."""
        raise NotImplementedError

    def geometry(self, window=None):
        raise NotImplementedError

    def grab(self, window):
        """The client area of a window as an Image."""
        raise NotImplementedError

    def __enter__(self):
        self.runtime_dir = tempfile.mkdtemp(prefix="quiz-e2e-")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "XDG_", "WAYLAND_")) and k != "DISPLAY"}
        env.update(XDG_RUNTIME_DIR=self.runtime_dir,
                   # No session bus of the person running the tests: a path where none is.
                   DBUS_SESSION_BUS_ADDRESS=f"unix:path={self.runtime_dir}/no-bus")
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        self.platform_env(env)
        self.env = env
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([self.program], env=env, stdout=log,
                                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            self.window = self.find_window(MAIN_CAPTION, timeout=15)
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exc):
        stop(self.process)
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def find_window(self, caption, timeout):
        deadline = time.monotonic() + timeout
        while True:
            windows = self.search(caption)
            if windows:
                return windows[0]
            check(self.process.poll() is None,
                  f"the program exited with status {self.process.returncode} before a window "
                  f"\"{caption}\" appeared; its output: {self.log_path}")
            check(time.monotonic() < deadline,
                  f"no visible window \"{caption}\" within {timeout} s")
            time.sleep(0.05)

    def screenshot(self, label, window=None):
        """Photographs a window, keeps it as <shots>/<test>-<label>.png and returns it."""
        image = self.grab(window or self.window)
        image.save_png(os.path.join(self.shots_dir, f"{self.name}-{label}.png"))
        self.shots.append(image.path)
        return image

    def wait_shot(self, label, condition, what, timeout=5, window=None):
        """Photographs until condition(image) holds; fails with what was expected and the shot."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.screenshot(label, window)
            if condition(image):
                return image
            if time.monotonic() > deadline:
                raise Failure(f"{what} (not seen within {timeout} s; screenshot {image.path})")
            time.sleep(0.05)

    def wait_exit(self, timeout):
        """The exit status, or a failure when the program is still running after timeout."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running {timeout} s later") from None


class Game(Program):
    """The real program, started on a test's X server."""

    def __init__(self, program, server, shots_dir, name, scale=None):
        super().__init__(program, shots_dir, name, scale)
        self.server = server
        self.connection = None  # for photographs and close requests, opened on the first

    def __exit__(self, *exc):
        super().__exit__(*exc)
        if self.connection:
            self.connection.close()

    def platform_env(self, env):
        env.update(DISPLAY=self.server.display, QT_QPA_PLATFORM="xcb")
        # In a sanitizer build: the X platform's keymap library (libxkbcommon-x11) strndup()s
        # counted strings that have no terminating NUL, which is correct use of strndup but
        # trips AddressSanitizer's strict string checks at start-up. Every other check stays.
        if "strict_string_checks=1" in env.get("ASAN_OPTIONS", ""):
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1",
                                                              "strict_string_checks=0")

    def tool_env(self):
        return {**os.environ, "DISPLAY": self.server.display}

    def x(self, *args, timeout=10):
        return run(["xdotool", *args], timeout=timeout, env=self.tool_env())

    def search(self, caption):
        out = run(["xdotool", "search", "--onlyvisible", "--name", f"^{caption}$"],
                  env=self.tool_env(), check_status=False)
        return [int(w) for w in out.split()]

    def geometry(self, window=None):
        out = run(["xwininfo", "-id", str(window or self.window)], env=self.tool_env())
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def check_belongs(self, box):
        """A message of the game's is transient for the game's window."""
        transient = run(["xprop", "-id", str(box), "WM_TRANSIENT_FOR"], env=self.tool_env())
        check(f"0x{self.window:x}" in transient,
              f"the final message should be transient for the game window 0x{self.window:x}: "
              f"{transient.strip()}")

    # Real input: the pointer is moved and the button pressed through XTEST, as a mouse would.
    def park(self):
        """Rests the pointer over nothing: 10 px inside the client area's top right corner,
        where the window shows only its background. Without a window manager the keyboard
        focus follows the pointer, so it stays in the window; import's pictures do not show it."""
        _, _, width, _ = self.geometry()
        self.x("mousemove", "--window", str(self.window), str(width - 10), "10")

    # Moves without --sync: that waits for the pointer to move, for ever when it is there already.
    # xdotool sends the move and the click on one connection, so the server takes them in order.
    def click(self, rect):
        """Clicks the centre of a rectangle given in design pixels of the client area."""
        x, y, w, h = (round(v * self.scale) for v in rect)
        self.x("mousemove", "--window", str(self.window), str(x + w // 2), str(y + h // 2),
               "click", "1")

    def key(self, *names):
        for name in names:
            self.x("key", name)

    def own_connection(self):
        if self.connection is None:
            self.connection = XConnection(self.server.display)
        return self.connection

    def grab(self, window):
        image = self.own_connection().grab(window)
        check(image, f"could not photograph window {window}")
        return image

    def request_close(self, window=None):
        """What a window manager sends when the player presses a window's close button."""
        self.own_connection().send_delete_window(window or self.window)
