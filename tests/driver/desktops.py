# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game natively on Wayland inside the real desktops a player meets: GNOME Shell and KDE
Plasma's compositor KWin, each headless and private to the test.

GnomeShell is gnome-shell on a virtual monitor with what a GNOME session runs beside it: a system
bus, the session bus with the accessibility bus, PipeWire and WirePlumber, and the desktop portal
(activated by the session bus), from which the toolkit learns the buttons of the title bar it draws
itself. Keys and the pointer are a player's: mutter's RemoteDesktop interface, held open by this
process for the whole test. Pictures come from the shell's own screenshot service; which windows it
shows, and where, from a small extension of the tests' own (driver/gnome-shell/).

KWin is kwin_wayland drawing its output into a window of a private Xvfb, where it is photographed;
its input is its fake-input protocol, spoken by driver.wayland's client; windows are listed and
closed by KWin scripts, which print what they find into KWin's log.

DesktopGame is the real program on either, natively (Qt's wayland platform). Everything started
is ended by its process id; every wait names what it waits for and has a deadline.
"""

import functools
import itertools
import json
import os
import re
import shutil
import subprocess

from driver.desktopbus import SessionBus, SystemBus
from driver.image import decode_file
from driver.layout import CLIENT_SIZE, scaled
from driver.proc import Failure, Started, check, wait_until
from driver.program import Program
from driver.wayland import BTN_LEFT, WaylandClient, key_code, key_repeat
from driver.xdisplay import XConnection, XServer

STARTUP_SECONDS = 30  # from the start of a desktop to its being ready for a game
EXTENSION = os.path.join(os.path.dirname(__file__), "gnome-shell")


def gio():
    """GLib's D-Bus client (python3-gi): a connection that lives as long as the test, which
    mutter's remote desktop session needs, and file descriptors passed along with calls."""
    import gi  # pylint: disable=import-outside-toplevel
    from gi.repository import Gio, GLib  # pylint: disable=import-outside-toplevel
    del gi
    return Gio, GLib


class Bus:
    """One connection of ours to a session bus, for calls with a deadline."""

    def __init__(self, address):
        self.Gio, self.GLib = gio()
        flags = (self.Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | self.Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.connection = self.Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def close(self):
        self.connection.close_sync(None)

    def call(self, destination, path, interface, method, signature=None, *args, timeout=10):
        """The method's reply, unpacked; fails with the bus's error."""
        parameters = self.GLib.Variant(signature, args) if signature else None
        try:
            reply = self.connection.call_sync(destination, path, interface, method, parameters,
                                              None, self.Gio.DBusCallFlags.NONE,
                                              int(timeout * 1000), None)
        except self.GLib.Error as error:
            raise Failure(f"{interface}.{method} on {destination} failed: {error.message}") \
                from None
        return reply.unpack() if reply else ()

    def has(self, name):
        """Whether a program has this name on the bus yet."""
        (owned,) = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "NameHasOwner", "(s)", name)
        return owned

    def own(self, name):
        """Takes a well-known name on the bus for this connection."""
        (reply,) = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "RequestName", "(su)", name, 4)
        check(reply == 1, f"could not take the bus name {name} (reply {reply})")

    def activation_environment(self, variables):
        """What the bus gives the services it starts, as a desktop session sets it."""
        self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment", "(a{ss})", variables)


def wait_until_or_none(predicate, timeout):
    """predicate()'s first true value within timeout seconds, or None."""
    try:
        return wait_until(predicate, timeout, "")
    except Failure:
        return None


def tools_present(*tools):
    for tool in tools:
        check(shutil.which(tool), f"{tool} is not installed (see tools/deps/desktops.txt)")


@functools.lru_cache(maxsize=None)
def major_version(command):
    """The major version a desktop's program gives of itself (--version), or None where it is not
    installed or does not start."""
    path = shutil.which(command)
    if not path:
        return None
    try:
        done = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=30,
                              stdin=subprocess.DEVNULL)
    except (OSError, subprocess.TimeoutExpired):
        return None
    found = re.search(r"\b(\d+)\.\d+", done.stdout)
    return int(found.group(1)) if done.returncode == 0 and found else None


class Desktop(Started):
    """What both desktops have: a home and runtime folder of their own, a session bus (given, to
    share with a screen reader, or their own), the socket the game connects to, the pointer's
    resting place, and the windows they show, each {id, title, pid, frame, parent}, frame being
    the window with its title bar on the screen.

    The games inside a desktop are played where it is installed at a version the tests are
    written for: COMMAND of LEAST_VERSION or later (installed()). This is the one place that
    decides it; the cases that need a desktop register where it holds (driver.cases)."""

    name = "desktop"
    COMMAND, LEAST_VERSION = None, None
    SIZE = (1280, 1024)

    def __init__(self, logs, bus=None, size=None):
        self.logs = logs
        self.size = size or self.SIZE
        self.bus, self.dbus = bus, None
        self.home = None
        self.socket_path = None

    @classmethod
    def installed(cls):
        """Whether this desktop is installed at a version its tests are written for."""
        version = major_version(cls.COMMAND)
        return version is not None and version >= cls.LEAST_VERSION

    def start(self):
        self.home = self.folder(f"quiz-{self.name}-")
        if not self.bus:
            self.bus = self.enter(SessionBus(f"{self.logs}dbus-daemon.log"))
        self.dbus = Bus(self.bus.address)
        try:
            self.launch()
        finally:
            # Ended before the desktop's processes: a remote desktop session ends with its
            # caller's connection.
            self.on_exit(self.dbus.close)

    def launch(self):
        """Starts the desktop's processes (spawn()), on the bus self.dbus reaches."""
        raise NotImplementedError

    def game(self, program, shots_dir, name, **options):
        """The game in this desktop, on its session bus (see DesktopGame)."""
        return DesktopGame(program, self, shots_dir, name, **options)

    def base_env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "XDG_", "WAYLAND_", "QT_", "KDE_", "GTK_"))
               and k != "DISPLAY"}
        env.update(self.bus.env(), HOME=self.home)
        return env

    def env(self):
        """The environment of a program of ours in this desktop's session: a screen reader."""
        return {**self.base_env(), "WAYLAND_DISPLAY": self.socket_path}

    def game_env(self):
        """What the game takes of the desktop's session, besides its runtime folder and bus."""
        return {"WAYLAND_DISPLAY": self.socket_path}

    def windows(self):
        raise NotImplementedError

    def park(self):
        """The pointer rests in the screen's bottom right corner: over no window, and no hot
        corner (GNOME's is top left)."""
        self.move(self.size[0] - 1, self.size[1] - 1)


# --- GNOME Shell ----------------------------------------------------------------------------------

# The settings of the test's GNOME session (GSettings' keyfile backend, private to its home): the
# tests' extension on, no animations (windows appear and dim at once), and no welcome dialog. The
# shell loads the extension only where its metadata names the shell's version.
GNOME_SETTINGS = """\
[org/gnome/shell]
enabled-extensions=['quiz-tests@quarvel']
welcome-dialog-last-shown-version='999'
[org/gnome/desktop/interface]
enable-animations=false
"""


def check_extension_written_for(version):
    """The tests' extension names the versions of GNOME Shell it is tested with, and a shell of
    another version silently leaves it out: said here, before a test waits for it in vain."""
    with open(os.path.join(EXTENSION, "metadata.json")) as f:
        versions = json.load(f)["shell-version"]
    check(str(version) in versions,
          f"the tests' GNOME Shell extension is tested with GNOME Shell {', '.join(versions)}, "
          f"not {version}: try it there and add the version to {EXTENSION}/metadata.json")


REMOTE_DESKTOP = ("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop")
SCREEN_CAST = ("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast")
SCREENSHOT = ("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
TESTS_EXTENSION = ("org.gnome.Shell", "/org/quarvel/QuizTests")
PORTAL = ("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")
# GNOME Shell dims a window while a dialog is attached to it: each channel to this share.
GNOME_DIMMED = 0.7  # 1 + DIM_BRIGHTNESS of its window manager


def x11_sockets():
    """The folder of X servers' sockets, as the system makes it at start-up: Xwayland puts its
    socket there, and mutter does not start it where the folder is missing (Xvfb makes it
    itself)."""
    folder = "/tmp/.X11-unix"
    if not os.path.isdir(folder):
        os.makedirs(folder, exist_ok=True)
        os.chmod(folder, 0o1777)


class GnomeShell(Desktop):
    """gnome-shell, headless on a virtual monitor, and the session around it (see the module).
    From GNOME Shell 45 on, which loads extensions that are modules, as the tests' is."""

    name = "gnome"
    COMMAND, LEAST_VERSION = "gnome-shell", 45

    def __init__(self, logs, bus=None, size=None, x11=False):
        """x11: with Xwayland, started when an X client first comes, as in a GNOME session
        (a screen reader reads the keyboard's map from it); without, Wayland alone."""
        super().__init__(logs, bus, size)
        self.x11 = x11
        self.system_bus = None
        self.session = None  # the remote desktop session
        self.stream = None  # its screen cast of the monitor: absolute pointer positions
        self.shots = itertools.count()

    def base_env(self):
        env = super().base_env()
        env.update(self.system_bus.env(), XDG_CURRENT_DESKTOP="GNOME",
                   XDG_SESSION_TYPE="wayland", GSETTINGS_BACKEND="keyfile",
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"))
        return env

    def game_env(self):
        return {**super().game_env(), "XDG_CURRENT_DESKTOP": "GNOME"}

    def session_env(self):
        """What a GNOME session tells its programs of itself: a screen reader among them."""
        env = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_TYPE": "wayland"}
        if self.x11:
            env["DISPLAY"] = self.state()["display"]
        return env

    def launch(self):
        tools_present("gnome-shell", "pipewire", "wireplumber", "dbus-daemon")
        check_extension_written_for(major_version(self.COMMAND))
        self.system_bus = self.enter(SystemBus(f"{self.logs}system-bus.log"))
        extensions = os.path.join(self.home, ".local", "share", "gnome-shell", "extensions")
        shutil.copytree(EXTENSION, os.path.join(extensions, "quiz-tests@quarvel"))
        settings = os.path.join(self.home, ".config", "glib-2.0", "settings")
        os.makedirs(settings)
        with open(os.path.join(settings, "keyfile"), "w") as f:
            f.write(GNOME_SETTINGS)
        if self.x11:
            x11_sockets()
        display = f"quiz-gnome-{os.getpid()}"
        self.socket_path = os.path.join(self.bus.runtime_dir, display)
        env = self.base_env()
        # What the session bus starts (the desktop portal and its GTK backend) shows on this
        # display, with this session's settings.
        self.dbus.activation_environment({k: env[k] for k in (
            "HOME", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "GSETTINGS_BACKEND",
            "XDG_CONFIG_HOME", "XDG_DATA_HOME", "DBUS_SYSTEM_BUS_ADDRESS")}
            | {"WAYLAND_DISPLAY": display})
        for name, command in (("pipewire", ["pipewire"]), ("wireplumber", ["wireplumber"]),
                              ("gnome-shell", ["gnome-shell", "--headless", "--wayland",
                                               *([] if self.x11 else ["--no-x11"]),
                                               "--virtual-monitor",
                                               f"{self.size[0]}x{self.size[1]}",
                                               "--wayland-display", display])):
            shell = self.spawn(command, f"{self.logs}{name}.log", own_session=True, env=env,
                               cwd=self.home)

        def ready():
            check(shell.poll() is None, f"gnome-shell exited with status {shell.returncode}; "
                                        f"its log: {self.logs}gnome-shell.log")
            try:
                return self.state()  # once the shell has started and loaded the extension
            except Failure:
                return None

        wait_until(ready, STARTUP_SECONDS, "gnome-shell started, with the tests' extension "
                                           f"(its log: {self.logs}gnome-shell.log)")
        # The shell gives pictures only to callers that own one of a few names. The media keys'
        # service of GNOME's settings daemon (its screenshot keys) is among them in GNOME Shell 48
        # and 50 alike; the screenshot tool's own name is no longer, from 50 on. No settings daemon
        # runs in the test's session, so the name is free.
        self.dbus.own("org.gnome.SettingsDaemon.MediaKeys")
        self.start_portal()
        self.start_remote_desktop()

    def start_portal(self):
        """The desktop portal is up in a session before any program asks it: the toolkit reads
        its title bar's buttons from the portal's settings as the window comes up."""

        def layout():
            try:
                return self.dbus.call(*PORTAL, "org.freedesktop.portal.Settings", "ReadOne",
                                      "(ss)", "org.gnome.desktop.wm.preferences",
                                      "button-layout")
            except Failure:
                return None

        print("title bar buttons from the portal:",
              wait_until(layout, STARTUP_SECONDS, "the desktop portal's settings, from its GTK "
                                                  f"backend (see {self.logs}dbus-daemon.log)"))

    def start_remote_desktop(self):
        (self.session,) = self.dbus.call(*REMOTE_DESKTOP, "org.gnome.Mutter.RemoteDesktop",
                                         "CreateSession")
        (session_id,) = self.dbus.call(
            REMOTE_DESKTOP[0], self.session, "org.freedesktop.DBus.Properties", "Get", "(ss)",
            "org.gnome.Mutter.RemoteDesktop.Session", "SessionId")
        (cast,) = self.dbus.call(*SCREEN_CAST, "org.gnome.Mutter.ScreenCast", "CreateSession",
                                 "(a{sv})",
                                 {"remote-desktop-session-id": self.dbus.GLib.Variant(
                                     "s", session_id)})
        (self.stream,) = self.dbus.call(SCREEN_CAST[0], cast,
                                        "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                                        "(sa{sv})", "", {})
        self.remote("Start")
        # Mutter makes the session's pointer and keyboard at their first event, and that event is
        # lost: the first of each goes where it does nothing.
        self.park()
        self.key_event("Shift_L", True)
        self.key_event("Shift_L", False)
        self.leave_overview()

    def leave_overview(self):
        """The shell comes up in the overview: the player leaves it with Escape, as often as it
        takes the shell to listen."""

        def left():
            if not self.state()["overview"]:
                return True
            self.key_event("Escape", True)
            self.key_event("Escape", False)
            return wait_until_or_none(lambda: not self.state()["overview"], 2)

        wait_until(left, 10, "the shell to leave the overview at Escape")

    def set_colour_scheme(self, value):
        """GNOME's style as a player switches it in the settings: "default" or "prefer-dark".
        The desktop portal passes it on to the programs (org.freedesktop.appearance)."""
        tools_present("gsettings")
        subprocess.run(["gsettings", "set", "org.gnome.desktop.interface", "color-scheme", value],
                       env=self.base_env(), check=True, timeout=10)

    def remote(self, method, signature=None, *args):
        self.dbus.call(REMOTE_DESKTOP[0], self.session, "org.gnome.Mutter.RemoteDesktop.Session",
                       method, signature, *args)

    # Input, as a player's.

    def move(self, x, y):
        self.remote("NotifyPointerMotionAbsolute", "(sdd)", self.stream, float(x), float(y))

    def button(self, down):
        self.remote("NotifyPointerButton", "(ib)", BTN_LEFT, down)

    def key_event(self, name, down):
        self.remote("NotifyKeyboardKeycode", "(ub)", key_code(name), down)

    # What the shell shows.

    def state(self):
        (text,) = self.dbus.call(*TESTS_EXTENSION, "org.quarvel.QuizTests", "Windows")
        return json.loads(text)

    def windows(self):
        return self.state()["windows"]

    def grab(self, rect):
        """The screen's pixels in rect, as the shell's screenshot service gives them."""
        x, y, w, h = rect
        path = os.path.join(self.home, f"shot-{next(self.shots)}.png")
        ok, _ = self.dbus.call(*SCREENSHOT, "org.gnome.Shell.Screenshot", "ScreenshotArea",
                               "(iiiibs)", x, y, w, h, False, path)
        check(ok, f"the shell took no screenshot of {rect}")
        try:
            return decode_file(path)
        finally:
            os.remove(path)


# --- KWin -----------------------------------------------------------------------------------------

FAKE_INPUT = "org_kde_kwin_fake_input"
# Its requests (fake-input.xml).
AUTHENTICATE, BUTTON, POINTER_MOTION_ABSOLUTE, KEYBOARD_KEY = 0, 2, 9, 10
# A window as a KWin script sees it, printed as JSON.
KWIN_WINDOW = """({id: w.internalId.toString(), title: w.caption, pid: w.pid,
    frame: [w.frameGeometry.x, w.frameGeometry.y, w.frameGeometry.width, w.frameGeometry.height],
    client: [w.clientGeometry.x, w.clientGeometry.y, w.clientGeometry.width,
             w.clientGeometry.height],
    parent: w.transientFor ? w.transientFor.internalId.toString() : null, focus: w.active})"""


class KWin(Desktop):
    """kwin_wayland drawing into a private Xvfb's window (see the module). From KWin 6 on, whose
    scripting the tests' scripts are written for (workspace.windowList(), a window's internalId),
    and whose Plasma gives Qt 6 programs its platform theme and Breeze style."""

    name = "kwin"
    COMMAND, LEAST_VERSION = "kwin_wayland", 6

    def __init__(self, logs, bus=None, size=None):
        super().__init__(logs, bus, size)
        self.server = None
        self.screen = None  # our connection to the Xvfb, for pictures
        self.client = None  # our Wayland connection, for fake input
        self.fake_input = None
        self.scripts = itertools.count()

    def launch(self):
        tools_present("kwin_wayland")
        self.server = self.enter(XServer(*self.size, log_path=f"{self.logs}xvfb.log"))
        display = f"quiz-kwin-{os.getpid()}"
        self.socket_path = os.path.join(self.bus.runtime_dir, display)
        env = self.base_env()
        # KWin stops at start-up inside a Plasma session's variables (KDE_FULL_SESSION, left out
        # above); it lets any client fake input when told to check no permissions; its scripts'
        # print() goes to its log, where the tests read it.
        env.update(DISPLAY=self.server.display, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   QT_LOGGING_RULES="js.debug=true")
        kwin = self.spawn(["kwin_wayland", "--x11-display", self.server.display, "--width",
                           str(self.size[0]), "--height", str(self.size[1]), "--no-lockscreen",
                           "--socket", display], f"{self.logs}kwin.log", own_session=True,
                          env=env, cwd=self.home)

        def ready():
            check(kwin.poll() is None, f"kwin_wayland exited with status {kwin.returncode}; "
                                       f"its log: {self.logs}kwin.log")
            return os.path.exists(self.socket_path) and self.dbus.has("org.kde.KWin")

        wait_until(ready, STARTUP_SECONDS, f"kwin_wayland's socket and scripting (its log: "
                                           f"{self.logs}kwin.log)")
        self.screen = XConnection(self.server.display)
        self.on_exit(self.screen.close)
        self.client = WaylandClient(self.socket_path)
        self.on_exit(self.client.close)
        self.fake_input = self.client.bind(FAKE_INPUT, 4)
        self.client.send(self.fake_input, AUTHENTICATE, ("s", "quiz tests"),
                         ("s", "plays the game as a player"))
        self.client.roundtrip()
        self.park()

    # Input, through fake input: each request is followed by a roundtrip, so when a method
    # returns, KWin has taken it.

    def move(self, x, y):
        self.client.send(self.fake_input, POINTER_MOTION_ABSOLUTE, ("i", x * 256), ("i", y * 256))
        self.client.roundtrip()

    def button(self, down):
        self.client.send(self.fake_input, BUTTON, ("u", BTN_LEFT), ("u", int(down)))
        self.client.roundtrip()

    def key_event(self, name, down):
        self.client.send(self.fake_input, KEYBOARD_KEY, ("u", key_code(name)), ("u", int(down)))
        self.client.roundtrip()

    # Scripts.

    def script(self, body):
        """Loads and runs a KWin script, then unloads it."""
        name = f"quiz-{os.getpid()}-{next(self.scripts)}"
        path = os.path.join(self.home, f"{name}.js")
        with open(path, "w") as f:
            f.write(body)
        (number,) = self.dbus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                   "loadScript", "(ss)", path, name)
        check(number >= 0, f"KWin did not load the script {path}")
        self.dbus.call("org.kde.KWin", f"/Scripting/Script{number}", "org.kde.kwin.Script", "run")
        self.dbus.call("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript",
                       "(s)", name)
        return name

    def windows(self):
        mark = f"quiz-windows-{next(self.scripts)}"
        self.script(f'print("{mark} " + JSON.stringify(workspace.windowList()'
                    f'.filter(w => w.pid > 0).map(w => {KWIN_WINDOW})));')

        def printed():
            with open(f"{self.logs}kwin.log", errors="replace") as log:
                for line in log:
                    if mark in line:
                        return line.split(mark, 1)[1]
            return None

        windows = json.loads(wait_until(printed, 10, f"KWin's script to print {mark}"))
        for w in windows:  # KWin places windows at fractions of a pixel; the output has none
            w["frame"], w["client"] = ([round(v) for v in w[k]] for k in ("frame", "client"))
        return windows

    def close(self, window):
        """What KWin does when the player closes a window from its title bar or task bar."""
        self.script("for (const w of workspace.windowList()) "
                    f"if (w.internalId.toString() == {json.dumps(window)}) w.closeWindow();")

    def grab(self, rect):
        """The output's pixels in rect, from the Xvfb window KWin draws into."""
        image = self.screen.grab(self.screen.root)
        check(image, "could not photograph KWin's output")
        return image.crop(*rect)


# --- The game -------------------------------------------------------------------------------------


class DesktopGame(Program):
    """The real program natively in a desktop (see Program for env, scale and leak_check), on
    its session bus. Window ids are the desktop's; geometry() is the client area, below the title
    bar: KWin tells it, and in GNOME Shell, where the toolkit draws its own title bar, it is the
    frame less the title bar and borders the main window shows around its known size."""

    def __init__(self, program, desktop, shots_dir, name, **options):
        super().__init__(program, shots_dir, name, **{**options, "bus": desktop.bus})
        self.desktop = desktop
        self.decoration = None  # (left, top, right, bottom) of the toolkit's title bar and borders

    def platform_env(self, env):
        env.update(QT_QPA_PLATFORM="wayland", **self.desktop.game_env())

    def shown(self):
        """The game's windows that the desktop shows."""
        return [w for w in self.desktop.windows() if w["pid"] == self.process.pid]

    def search(self, caption):
        return [w["id"] for w in self.shown() if w["title"] == caption]

    def node(self, window=None):
        window = window or self.window
        for w in self.shown():
            if w["id"] == window:
                return w
        raise Failure(f"the game shows no window {window} any more")

    def geometry(self, window=None):
        node = self.node(window)
        if "client" in node:
            return tuple(node["client"])
        if self.decoration is None:
            fx, fy, fw, fh = self.node(self.window)["frame"]
            cw, ch = scaled(CLIENT_SIZE, self.scale)
            border = (fw - cw) // 2
            self.decoration = (border, fh - ch - border, fw - cw - border, border)
        left, top, right, bottom = self.decoration
        x, y, w, h = node["frame"]
        return x + left, y + top, w - left - right, h - top - bottom

    def frame(self, window=None):
        return tuple(self.node(window)["frame"])

    def grab(self, window):
        """The client area as the desktop shows it; image.shade tells how much the desktop
        darkens it (GNOME Shell's dimming behind an attached dialog)."""
        def dimmed():
            return any(w["parent"] == window and w.get("attached") for w in self.shown())

        window = window or self.window
        for _ in range(5):  # a dialog came or went while the picture was taken: take it again
            before = dimmed()
            image = self.desktop.grab(self.geometry(window))
            if dimmed() == before:
                break
        else:
            raise Failure(f"the shell kept dimming and undimming window {window}")
        if before:
            image.shade = GNOME_DIMMED
        return image

    def parent_caption(self, window):
        parent = self.node(window)["parent"]
        return next((w["title"] for w in self.shown() if w["id"] == parent), None)

    def attached(self, window):
        """Whether the shell keeps this dialog attached to its window (GNOME Shell)."""
        return self.node(window).get("attached")

    def focus(self, window=None):
        """Waits for the desktop to give a new window the keyboard focus. GNOME Shell may hold
        it back from a window that no launcher asked for while the player was busy elsewhere
        (it tells the player the program is ready instead): the player then clicks the window's
        title bar."""
        window = window or self.window

        def focused():
            return self.node(window)["focus"]

        if wait_until_or_none(focused, 2):
            return
        x, y, _, h = self.title_bar(window)
        self.click_screen((x + 12, y + h // 2))
        wait_until(focused, 10, f"window {window} to take the keyboard focus when its title bar "
                                "is clicked")

    def title_bar(self, window=None):
        """The frame's band above the client area, (x, y, w, h) on the screen."""
        fx, fy, fw, _ = self.node(window)["frame"]
        _, y, _, _ = self.geometry(window)
        return fx, fy, fw, y - fy

    def close_button(self, window=None):
        """The centre of the title bar's close button, on the screen: the rightmost mark drawn
        in the title bar, as a player finds it."""
        band = self.title_bar(window)
        image = self.desktop.grab(band)
        ground = image.pixel(image.width // 2, 2)

        def mark(pixel):
            return max(abs(a - b) for a, b in zip(pixel, ground)) > 96

        # The right quarter, less the frame's rounded corner, where the desktop shows through.
        right = image.width // 4
        marks = list(image.matches((image.width - right, 3, right - 8, image.height - 6), mark))
        check(marks, f"the title bar at {band} shows no close button")
        rightmost = max(x for x, _ in marks)
        button = [(x, y) for x, y in marks if x > rightmost - 16]
        xs, ys = [x for x, _ in button], [y for _, y in button]
        return band[0] + (min(xs) + max(xs)) // 2, band[1] + (min(ys) + max(ys)) // 2

    def click_close_button(self, window=None):
        """The player clicks the × of the window's title bar."""
        self.click_screen(self.close_button(window))

    def request_close(self, window=None):
        """The player closes the window: its title bar's ×, which in GNOME Shell the toolkit
        draws, and in KWin KWin's close (a script)."""
        if isinstance(self.desktop, KWin):
            self.desktop.close(window or self.window)
        else:
            self.click_close_button(window)

    # The input: the desktop's own, as a player's.

    def move_to(self, x, y):
        self.desktop.move(x, y)

    def button(self, down):
        self.desktop.button(down)

    def park(self):
        self.desktop.park()

    def key_down(self, name):
        self.desktop.key_event(name, True)

    def key_up(self, name):
        self.desktop.key_event(name, False)

    def key_repeat(self):
        """The key repeat the desktop's seat gives its clients, the game among them."""
        client = WaylandClient(self.desktop.socket_path)
        try:
            rate, delay = key_repeat(client)
        finally:
            client.close()
        return delay, rate
