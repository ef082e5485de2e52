# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game as a process: started with the environment it needs, its windows found by their
captions and photographed, played with a player's pointer and keys, its end awaited. Program is
the one interface of every display system; what depends on the display system (choosing it,
finding, measuring and photographing windows, the input's primitives) is in xdisplay, wayland and
desktops."""

import glob
import os
import re
import subprocess
import time

from driver.desktopbus import SessionBus
from driver.layout import centre, scaled
from driver.proc import Failure, Started, check, wait_until
from driver.questions import MAIN_CAPTION

# Generous bounds, also for a sanitizer build on a busy machine: each wait ends as soon as what it
# waits for happens.
STARTUP_SECONDS = 30  # from the start to the game's window
EXIT_SECONDS = 60  # from the request to end to the end of the process (leak checking included)
SHOT_SECONDS = 10  # for something the window must show after an input


def sanitizer_options(env, leak_check=True):
    """Adjusts a sanitizer build's options in the game's environment.

    The X platform's keymap library (libxkbcommon-x11) strndup()s counted strings that have no
    terminating NUL, which is correct use of strndup but trips AddressSanitizer's strict string
    checks at start-up: those are off for the game. With leak_check False the leak check at exit
    is off too: where the game talks to an accessibility bus, the check races the bus threads as
    they end and now and then crashes its own tracer. Every other check stays."""
    options = env.get("ASAN_OPTIONS")
    if options is None:
        return
    dropped = ("strict_string_checks=",) + (() if leak_check else ("detect_leaks=",))
    kept = [o for o in options.split(":") if o and not o.startswith(dropped)]
    kept.append("strict_string_checks=0")
    if not leak_check:
        kept.append("detect_leaks=0")
    env["ASAN_OPTIONS"] = ":".join(kept)


# What the toolkit itself prints while a screen reader follows the game, whatever the game does:
# Qt 6.4 reports each key that the screen reader took longer than 100 ms to let through (on a busy
# machine), and the screen reader's late answer; Qt 6.8 each kind of event a screen reader asks
# for that the toolkit never sends (Orca 48 asks for windows' destruction), and on Wayland each
# time the compositor's word that a window lost the keyboard's text input comes after the window
# is gone (GNOME Shell, as the final message closes); Qt 6.11 that it has no private connection
# to offer when at-spi2-core 2.62's client library asks for one (it then keeps to the bus).
TOOLKIT_OUTPUT = re.compile(r"QSpiApplication::(keyEventError |notifyKeyboardListenerCallback )|"
                            r"qt\.accessibility\.atspi: Subscription string not handled: |"
                            r"qt\.qpa\.wayland\.textinput: .* Got leave event for surface 0x0 |"
                            r"qt\.accessibility\.atspi: AtSpiAdaptor::applicationInterface does "
                            r"not implement \"GetApplicationBusAddress\" ")


def own_output(path):
    """The lines the game printed to its log at `path`, but for what the toolkit prints of its
    own accord (TOOLKIT_OUTPUT)."""
    with open(path, errors="replace") as f:
        return [line for line in f.read().splitlines() if not TOOLKIT_OUTPUT.match(line)]


def clear_shots(shots_dir, name):
    """Makes the shots folder and removes the files an earlier run of `name` left there."""
    os.makedirs(shots_dir, exist_ok=True)
    for old in glob.glob(os.path.join(shots_dir, f"{name}-*")):
        os.remove(old)


class Program(Started):
    """The real program, started with a runtime folder of its own; ended by its process id.

    env: variables laid over the game's environment (a theme, a style, a scale factor).
    scale: the factor the game scales its window by (QT_SCALE_FACTOR); places given in design
        pixels (driver.layout) are scaled by it.
    bus: a desktopbus.SessionBus for the game to use; without one the game gets a private one of
        its own, as on a desktop, where a session bus is always there.
    leak_check: whether a sanitizer build checks for leaks at the end (see sanitizer_options).

    Every window is named by the id the display system gives it; geometry() gives (x, y, width,
    height): the client area's place on the screen and its size. Photographs and the game's
    output go to shots_dir, named after `name`.

    Each display system (xdisplay.XGame, wayland.WaylandGame, desktops.DesktopGame) gives the
    same interface: the windows (search, geometry, frame, grab, parent_caption, focus,
    request_close) and a player's input, below. A display system implements the primitives
    (move_to, button, park, key_down, key_up, key_repeat); the rest is built on them here, and a
    display system overrides it only where its own tools do it better.
    """

    def __init__(self, program, shots_dir, name, scale=None, env=None, bus=None,
                 leak_check=True):
        self.program, self.shots_dir, self.name = program, shots_dir, name
        self.scale = scale or 1
        self.extra_env, self.bus, self.leak_check = dict(env or {}), bus, leak_check
        self.process = None
        self.window = None
        self.runtime_dir = None
        self.log_path = os.path.join(shots_dir, f"{name}.log")

    # What each display system gives.

    def platform_env(self, env):
        """Adds to the program's environment what selects and reaches the display."""
        raise NotImplementedError

    def search(self, caption):
        """Ids of the shown windows of the game with exactly this caption."""
        raise NotImplementedError

    def geometry(self, window=None):
        raise NotImplementedError

    def grab(self, window):
        """The client area of a window as an Image."""
        raise NotImplementedError

    def frame(self, window=None):
        """The window on the screen with its title bar and borders, where it has any."""
        return self.geometry(window)

    def parent_caption(self, window):
        """The caption of the window that this one is a dialog of, or None."""
        raise NotImplementedError

    def focus(self, window=None):
        """Gives a window (by default the game's) the keyboard focus, as the desktop would."""
        raise NotImplementedError

    def request_close(self, window=None):
        """Closes a window (by default the game's) as the player closes it on this display."""
        raise NotImplementedError

    # The pointer. Places in a window are rectangles in design pixels of its client area (by
    # default the game's window), taken at their centre; places on the screen are (x, y).

    def move_to(self, x, y):
        """Moves the pointer to (x, y) on the screen."""
        raise NotImplementedError

    def button(self, down):
        """Presses (down) or lets go of the left button where the pointer is."""
        raise NotImplementedError

    def park(self):
        """Rests the pointer where it is over nothing the pictures show."""
        raise NotImplementedError

    def point(self, rect, window=None):
        """The screen's point at the centre of rect of the window."""
        x, y = centre(scaled(rect, self.scale))
        left, top, _, _ = self.geometry(window)
        return left + x, top + y

    def click(self, rect, window=None):
        """Clicks the centre of rect; the pointer then rests out of the way (park)."""
        self.move_to(*self.point(rect, window))
        self.button(True)
        self.button(False)
        self.park()

    def click_screen(self, point):
        """Clicks a point of the screen: a title bar, a window manager's frame."""
        self.move_to(*point)
        self.button(True)
        self.button(False)
        self.park()

    def press(self, rect, window=None):
        """Presses the button at the centre of rect and keeps it down."""
        self.move_to(*self.point(rect, window))
        self.button(True)

    def release(self):
        self.button(False)
        self.park()

    # Keys, named as X names their keysyms ("Return", "space", "1", "KP_1", "Tab"), with their
    # modifiers where a combination is asked for ("shift+Tab", "alt+F4").

    def key_down(self, name):
        """Presses the key that carries this keysym."""
        raise NotImplementedError

    def key_up(self, name):
        raise NotImplementedError

    def key_repeat(self):
        """(delay in ms, repeats a second) at which a key held down repeats on this display."""
        raise NotImplementedError

    _MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L"}

    def _keys(self, combination):
        *modifiers, name = combination.split("+")
        return [self._MODIFIERS[m.lower()] for m in modifiers] + [name]

    def key(self, *combinations):
        """Taps keys one after the other, each with its modifiers."""
        for combination in combinations:
            keys = self._keys(combination)
            for key in keys:
                self.key_down(key)
            for key in reversed(keys):
                self.key_up(key)

    def tap(self, name):
        """Presses and releases the key that carries this keysym, with the modifiers as they
        are: with Num Lock off, KP_1's key gives End."""
        self.key_down(name)
        self.key_up(name)

    # A person's key stays down some 100 ms (xdotool's own taps last a few), long enough for
    # whatever watches the keyboard beside the game, a screen reader, to take the press before the
    # game acts on the release; and no person presses a key in the millisecond another came up,
    # which X programs take for the key's auto-repeat.
    PERSON_KEY_SECONDS = 0.1
    PERSON_GAP_SECONDS = 0.05

    def type(self, combination):
        """Presses a key as a person does, with its modifiers ("shift+Tab"): the modifiers go down,
        then the key, which stays down PERSON_KEY_SECONDS before all come up in reverse order;
        the next key comes PERSON_GAP_SECONDS later at the soonest."""
        keys = self._keys(combination)
        for key in keys:
            self.key_down(key)
        time.sleep(self.PERSON_KEY_SECONDS)
        for key in reversed(keys):
            self.key_up(key)
        time.sleep(self.PERSON_GAP_SECONDS)

    def hold(self, name, seconds=None):
        """Keeps a key down, by default past the display's key repeat delay for ten repeats
        more; it repeats meanwhile at the display's rate. Returns how long it was held, in
        seconds."""
        if seconds is None:
            delay, rate = self.key_repeat()
            check(rate > 0, f"the display repeats no keys (delay {delay} ms, rate {rate})")
            seconds = (delay + 10 * 1000 / rate) / 1000
        self.key_down(name)
        time.sleep(seconds)
        self.key_up(name)
        return seconds

    # The program.

    def environment(self, bus):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "DBUS_", "XDG_", "WAYLAND_")) and k != "DISPLAY"}
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        self.platform_env(env)
        sanitizer_options(env, self.leak_check)
        env.update(self.extra_env)
        return env

    def start(self):
        os.makedirs(self.shots_dir, exist_ok=True)
        self.runtime_dir = self.folder("quiz-game-")
        bus = self.bus or self.enter(SessionBus())
        self.process = self.spawn([self.program], self.log_path, env=self.environment(bus))
        self.window = self.find_window(MAIN_CAPTION, timeout=STARTUP_SECONDS)

    def running(self):
        return self.process.poll() is None

    def find_window(self, caption, timeout=SHOT_SECONDS):
        """The id of the game's shown window with this caption, once there is one."""

        def found():
            windows = self.search(caption)
            check(windows or self.running(),
                  f"the program exited with status {self.process.returncode} before a window "
                  f"\"{caption}\" appeared; its output: {self.log_path}")
            return windows[0] if windows else None

        return wait_until(found, timeout, f"a shown window \"{caption}\"")

    def screenshot(self, label, window=None):
        """Photographs a window, keeps it as <shots>/<name>-<label>.png and returns it."""
        image = self.grab(window or self.window)
        image.save_png(os.path.join(self.shots_dir, f"{self.name}-{label}.png"))
        return image

    def wait_shot(self, label, condition, what, timeout=SHOT_SECONDS, window=None):
        """Photographs until condition(image) holds; fails with what was expected and the shot."""
        deadline = time.monotonic() + timeout
        while True:
            image = self.screenshot(label, window)
            if condition(image):
                return image
            if time.monotonic() > deadline:
                raise Failure(f"{what} (not seen within {timeout} s; screenshot {image.path})")
            time.sleep(0.05)

    def settled_shot(self, label, window=None, timeout=SHOT_SECONDS):
        """A photograph once two taken 0.2 s apart agree: a picture of the window at rest, to
        compare other pictures with. It proves nothing about what may still come."""
        image = self.screenshot(label, window)
        deadline = time.monotonic() + timeout
        while True:
            time.sleep(0.2)
            previous, image = image, self.screenshot(label, window)
            if image.data == previous.data:
                return image
            check(time.monotonic() < deadline,
                  f"the window did not come to rest within {timeout} s (screenshot {image.path})")

    def wait_exit(self, timeout=EXIT_SECONDS):
        """The exit status, once the program has ended."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running {timeout} s later") from None
