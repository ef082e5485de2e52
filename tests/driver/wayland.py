# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The game natively on Wayland, in a private headless compositor.

The compositor is sway on its headless backend with software rendering; its windows are found
and measured through swaymsg and photographed with grim. The input comes from a virtual pointer
(zwlr_virtual_pointer_v1) and a virtual keyboard (zwp_virtual_keyboard_v1) of this module's own:
a small Wayland client that speaks the wire protocol over the compositor's socket, so only the
Python standard library is needed.

Everything here is bounded in time, and everything started is ended by its process id.
"""

import json
import os
import re
import shutil
import socket
import struct
import time

from driver.image import parse_ppm
from driver.proc import Failure, Started, check, run
from driver.program import Program

# The compositor's only output, at scale 1: the same screen as the X tests' Xvfb.
OUTPUT_SIZE = (1280, 1024)
BTN_LEFT = 0x110  # linux/input-event-codes.h
# The keys the tests type, by their names, and their codes (linux/input-event-codes.h).
KEY_CODES = {"Escape": 1, "1": 2, "2": 3, "3": 4, "4": 5, "Tab": 15, "Return": 28, "space": 57,
             "Control_L": 29, "Shift_L": 42, "Alt_L": 56, "F4": 62, "Up": 103, "Down": 108}


def key_code(name):
    """The code of the key of this name (see KEY_CODES)."""
    check(name in KEY_CODES, f"the tests' keyboard has no key {name!r}")
    return KEY_CODES[name]
# The virtual keyboard is a US keyboard: the same keymap for every key, all along. (A keyboard of
# its own for each key, with a keymap of its own, would let the toolkit, which matches shortcuts
# against the keymap of the moment it gets round to a key, read a key through the next one's.)
KEYMAP = """\
xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
"""

# sway refuses to run as root; as root, the compositor runs as this unprivileged user.
NOBODY = 65534

# Floating windows without borders or title bars: the compositor draws nothing of its own, so a
# window's rectangle in the tree is exactly its client area. The pointer moves only when the test
# moves it, and focus changes only when the test clicks.
SWAY_CONFIG = f"""\
xwayland disable
swaybg_command -
swaynag_command -
output HEADLESS-1 resolution {OUTPUT_SIZE[0]}x{OUTPUT_SIZE[1]} position 0 0 scale 1
default_border none
default_floating_border none
for_window [title=".*"] floating enable
focus_follows_mouse no
mouse_warping none
"""


# --- The Wayland wire protocol, as much of it as the test needs ---------------------------------


class WaylandClient:
    """One connection to the compositor, spoken in the wire format: each message is the object's
    id, then its size and opcode, then its arguments in 32-bit words, strings padded to 4 bytes.

    Events are read only during roundtrip(); those of no interest are passed over by their size,
    and file descriptors that come with them (keymaps) are closed at once.
    """

    DISPLAY_ID = 1

    def __init__(self, socket_path, timeout=5.0):
        self.timeout = timeout
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.connect(socket_path)
        self.next_id = 2
        self.interfaces = {self.DISPLAY_ID: "wl_display"}
        self.globals = {}  # interface -> (name, version)
        self.repeat_info = None  # (rate per second, delay in ms) of the seat's keyboard
        self.done = set()  # wl_callback ids that have fired
        self.buffer = b""
        self.registry = self.new_object("wl_registry")
        self.send(self.DISPLAY_ID, 1, ("n", self.registry))  # wl_display.get_registry
        self.roundtrip()

    def close(self):
        self.sock.close()

    def new_object(self, interface):
        object_id = self.next_id
        self.next_id += 1
        self.interfaces[object_id] = interface
        return object_id

    def send(self, object_id, opcode, *args, fds=()):
        """Sends a request; the file descriptors of its fd arguments go along beside it."""
        body = b""
        for kind, value in args:
            if kind == "s":
                data = value.encode() + b"\0"
                body += struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)
            elif kind == "i":
                body += struct.pack("=i", value)
            else:  # "u"nsigned, "o"bject, "n"ew id
                body += struct.pack("=I", value)
        message = struct.pack("=IHH", object_id, opcode, 8 + len(body)) + body
        if fds:
            check(socket.send_fds(self.sock, [message], list(fds)) == len(message),
                  "a request with a file descriptor was cut short")
        else:
            self.sock.sendall(message)

    def bind(self, interface, version):
        check(interface in self.globals,
              f"the compositor offers no {interface} (it offers {sorted(self.globals)})")
        name, offered = self.globals[interface]
        version = min(version, offered)
        object_id = self.new_object(interface)
        self.send(self.registry, 0, ("u", name), ("s", interface), ("u", version),
                  ("n", object_id))
        return object_id

    def roundtrip(self):
        """Returns once the compositor has handled every request sent so far (wl_display.sync)."""
        callback = self.new_object("wl_callback")
        self.send(self.DISPLAY_ID, 0, ("n", callback))
        deadline = time.monotonic() + self.timeout
        while callback not in self.done:
            check(time.monotonic() < deadline,
                  f"the compositor did not answer within {self.timeout} s")
            try:
                data, fds, _, _ = socket.recv_fds(self.sock, 65536, 16)
            except socket.timeout:
                continue
            for fd in fds:
                os.close(fd)
            check(data, "the compositor closed the connection")
            self.buffer += data
            self.dispatch()
        self.done.discard(callback)

    def dispatch(self):
        while len(self.buffer) >= 8:
            object_id, opcode, size = struct.unpack_from("=IHH", self.buffer)
            if len(self.buffer) < size:
                return
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            self.event(self.interfaces.get(object_id), object_id, opcode, body)

    def event(self, interface, object_id, opcode, body):
        if interface == "wl_display" and opcode == 0:  # error(object, code, message)
            culprit, code, length = struct.unpack_from("=III", body)
            message = body[12:12 + length - 1].decode(errors="replace")
            raise Failure(f"Wayland protocol error {code} on "
                          f"{self.interfaces.get(culprit)}@{culprit}: {message}")
        if interface == "wl_registry" and opcode == 0:  # global(name, interface, version)
            name, length = struct.unpack_from("=II", body)
            text = body[8:8 + length - 1].decode()
            (version,) = struct.unpack_from("=I", body, 8 + length + (-length % 4))
            self.globals[text] = (name, version)
        elif interface == "wl_callback" and opcode == 0:  # done(data)
            self.done.add(object_id)
        elif interface == "wl_keyboard" and opcode == 5:  # repeat_info(rate, delay)
            self.repeat_info = struct.unpack_from("=ii", body)


class Seat:
    """The test's own hands on the compositor's seat: a virtual pointer and a virtual keyboard
    that stay for the whole test, and a look at how the seat tells clients to repeat held keys.
    Each request is followed by a roundtrip: when a method returns, the compositor has acted."""

    def __init__(self, client):
        self.client = client
        self.seat = client.bind("wl_seat", 4)
        pointers = client.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = client.new_object("zwlr_virtual_pointer_v1")
        client.send(pointers, 0, ("o", self.seat), ("n", self.pointer))  # create_virtual_pointer
        keyboards = client.bind("zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = client.new_object("zwp_virtual_keyboard_v1")
        client.send(keyboards, 0, ("o", self.seat), ("n", self.keyboard))  # create_virtual_keyboard
        keymap = KEYMAP.encode() + b"\0"
        fd = os.memfd_create("keymap", os.MFD_CLOEXEC)
        try:
            os.write(fd, keymap)
            # keymap(format xkb_v1, fd, size)
            client.send(self.keyboard, 0, ("u", 1), ("u", len(keymap)), fds=[fd])
        finally:
            os.close(fd)
        client.send(self.keyboard, 2, ("u", 0), ("u", 0), ("u", 0), ("u", 0))  # modifiers: none
        client.roundtrip()

    @staticmethod
    def now():
        return int(time.monotonic() * 1000) & 0xFFFFFFFF

    def move(self, x, y):
        """Moves the pointer to (x, y) in output pixels."""
        width, height = OUTPUT_SIZE
        self.client.send(self.pointer, 1, ("u", self.now()), ("u", x), ("u", y),
                         ("u", width), ("u", height))  # motion_absolute
        self.client.send(self.pointer, 4)  # frame
        self.client.roundtrip()

    def park(self):
        """Moves the pointer to the output's top left corner, where no window is."""
        self.move(0, 0)

    def button(self, down, button=BTN_LEFT):
        """Presses or lets go of a pointer button where the pointer is."""
        self.client.send(self.pointer, 2, ("u", self.now()), ("u", button), ("u", int(down)))
        self.client.send(self.pointer, 4)  # frame
        self.client.roundtrip()

    def key(self, name, state):
        """Presses (state 1) or releases (0) the key of this name (see KEY_CODES)."""
        self.client.send(self.keyboard, 1, ("u", self.now()), ("u", key_code(name)),
                         ("u", state))
        self.client.roundtrip()

    def key_repeat(self):
        """(rate per second, delay in ms) that the seat sends with its keyboard to every client,
        which then repeats a held key itself (see key_repeat)."""
        return key_repeat(self.client, self.seat)


def key_repeat(client, seat=None):
    """(rate per second, delay in ms) that the compositor's seat sends with its keyboard to
    every client, which then repeats a held key itself. Asked through a wl_keyboard of the
    client's own, released once the answer is in."""
    seat = seat or client.bind("wl_seat", 4)
    keyboard = client.new_object("wl_keyboard")
    client.send(seat, 1, ("n", keyboard))  # wl_seat.get_keyboard
    client.roundtrip()
    client.send(keyboard, 0)  # wl_keyboard.release
    client.roundtrip()
    check(client.repeat_info is not None, "the compositor sent no key repeat rate and delay")
    return client.repeat_info


# --- The compositor -----------------------------------------------------------------------------


class Compositor(Started):
    """A private sway on its headless backend, with its own runtime folder and the test's seat
    (the headless seat has no input devices of its own); ended, with whatever it started, by
    process id."""

    def __init__(self, log_path):
        self.log_path = log_path
        self.process = None
        self.seat = None
        self.repeat = None
        self.runtime_dir = None
        self.socket_path = None
        self.swaysock = None

    def start(self):
        for tool in ("sway", "swaymsg", "grim", "setpriv"):
            check(shutil.which(tool), f"{tool} is not installed (see tools/deps/wayland.txt)")
        self.runtime_dir = self.folder("quiz-wayland-")  # 0700
        with open(os.path.join(self.runtime_dir, "config"), "w") as f:
            f.write(SWAY_CONFIG)
        command = ["sway", "--config", os.path.join(self.runtime_dir, "config")]
        if os.geteuid() == 0:
            # The folder becomes the compositor's; the game and the tools, run as root, still
            # reach its socket.
            os.chown(self.runtime_dir, NOBODY, NOBODY)
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                       *command]
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime_dir,
               "XDG_RUNTIME_DIR": self.runtime_dir, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        # Whatever the compositor started in its session goes with it; as set up here it starts
        # no helper (no background, bar, swaynag or Xwayland).
        self.process = self.spawn(command, self.log_path, own_session=True, env=env,
                                  cwd=self.runtime_dir)
        self.wait_ready(timeout=10)
        client = WaylandClient(self.socket_path)
        self.on_exit(client.close)
        self.seat = Seat(client)
        self.seat.park()
        self.repeat = self.seat.key_repeat()

    def game(self, program, shots_dir, name, **options):
        """The game on this compositor (see WaylandGame)."""
        return WaylandGame(program, self, shots_dir, name, **options)

    def wait_ready(self, timeout):
        """Waits for the compositor's Wayland and IPC sockets and for its output."""
        deadline = time.monotonic() + timeout
        while True:
            check(self.process.poll() is None,
                  f"sway exited with status {self.process.returncode}; its log: {self.log_path}")
            check(time.monotonic() < deadline,
                  f"sway was not ready within {timeout} s; its log: {self.log_path}")
            names = os.listdir(self.runtime_dir)
            sockets = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
            ipc = [n for n in names if n.startswith("sway-ipc.") and n.endswith(".sock")]
            if sockets and ipc:
                self.socket_path = os.path.join(self.runtime_dir, sockets[0])
                self.swaysock = os.path.join(self.runtime_dir, ipc[0])
                outputs = self.msg("get_outputs", check_status=False)
                if outputs:
                    break
            time.sleep(0.05)
        check(len(outputs) == 1, f"the compositor has {len(outputs)} outputs, expected one")
        output = outputs[0]
        mode = output["current_mode"]
        check((mode["width"], mode["height"], output["scale"]) == (*OUTPUT_SIZE, 1.0),
              f"the compositor's output is {mode['width']} x {mode['height']} at scale "
              f"{output['scale']}, expected {OUTPUT_SIZE[0]} x {OUTPUT_SIZE[1]} at 1")

    def tool_env(self):
        """For swaymsg and grim: the compositor's sockets and nothing else of a display."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("WAYLAND_", "XDG_", "SWAYSOCK")) and k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.socket_path, SWAYSOCK=self.swaysock,
                   XDG_RUNTIME_DIR=self.runtime_dir)
        return env

    def msg(self, kind, check_status=True):
        out = run(["swaymsg", "--raw", "-t", kind], env=self.tool_env(),
                  check_status=check_status)
        return json.loads(out) if out.strip() else None

    def windows(self):
        """Every window in the tree: its title, process id and client area on the screen."""
        found = []

        def walk(node):
            if node.get("pid") is not None and node.get("window_rect"):
                rect, inner = node["rect"], node["window_rect"]
                found.append({"id": node["id"], "title": node.get("name"), "pid": node["pid"],
                              "rect": (rect["x"] + inner["x"], rect["y"] + inner["y"],
                                       inner["width"], inner["height"])})
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)

        walk(self.msg("get_tree"))
        return found


class WaylandGame(Program):
    """The real program on the compositor, natively (Qt's wayland platform); see Program. The
    game's side of the protocol is written to its log (WAYLAND_DEBUG)."""

    def __init__(self, program, compositor, shots_dir, name, **options):
        super().__init__(program, shots_dir, name, **options)
        self.compositor = compositor

    def platform_env(self, env):
        # The window must be exactly its client area, as on X where the pictures are taken of
        # the client window alone. The compositor draws no border or title bar (SWAY_CONFIG),
        # and QT_WAYLAND_DISABLE_WINDOWDECORATION=1 keeps Qt from drawing a title bar and frame
        # of its own inside the window, as it does wherever the compositor does not take
        # decorating over (xdg-decoration): sway does, but the sizes and pictures must not hang
        # on that negotiation.
        env.update(QT_QPA_PLATFORM="wayland", WAYLAND_DISPLAY=self.compositor.socket_path,
                   QT_WAYLAND_DISABLE_WINDOWDECORATION="1", WAYLAND_DEBUG="client")

    def search(self, caption):
        return [w["id"] for w in self.compositor.windows()
                if w["title"] == caption and w["pid"] == self.process.pid]

    def _node(self, window):
        for w in self.compositor.windows():
            if w["id"] == window:
                return w
        raise Failure(f"window {window} is no longer in the compositor's tree")

    def geometry(self, window=None):
        return self._node(window or self.window)["rect"]

    def grab(self, window):
        x, y, w, h = self.geometry(window)
        blob = run(["grim", "-t", "ppm", "-g", f"{x},{y} {w}x{h}", "-"],
                   env=self.compositor.tool_env(), text=False)
        check(blob, f"grim could not photograph window {window} at {(x, y, w, h)}")
        return parse_ppm(blob)

    def parent_caption(self, window):
        """The title of the toplevel that the game made this window's parent (set_parent), as
        its requests to the compositor in the protocol log say; None when it named none."""
        title = self._node(window)["title"]
        titles, parents = {}, {}
        # libwayland 1.21 (Debian 12) writes an object as interface@id, 1.23 (Debian 13) as
        # interface#id.
        request = re.compile(
            r"-> xdg_toplevel[@#](\d+)\.(set_title|set_parent|destroy)\((.*)\)$")
        parent = re.compile(r"xdg_toplevel[@#](\d+)")
        with open(self.log_path, errors="replace") as log:
            for line in log:
                found = request.search(line.rstrip("\n"))
                if not found:
                    continue
                toplevel, what, argument = found.groups()
                if what == "destroy":  # the id may be given to a new toplevel later
                    titles.pop(toplevel, None)
                    parents.pop(toplevel, None)
                elif what == "set_title":
                    titles[toplevel] = json.loads(argument)
                else:
                    named = parent.fullmatch(argument)
                    parents[toplevel] = named.group(1) if named else None
        for toplevel, name in titles.items():
            if name == title:
                return titles.get(parents.get(toplevel))
        raise Failure(f"the protocol log {self.log_path} names no toplevel \"{title}\"")

    def request_close(self, window=None):
        """What the compositor sends when the player closes a window (xdg_toplevel.close)."""
        run(["swaymsg", f"[con_id={window or self.window}]", "kill"],
            env=self.compositor.tool_env())

    def focus(self, window=None):
        """Gives a window the keyboard focus."""
        run(["swaymsg", f"[con_id={window or self.window}]", "focus"],
            env=self.compositor.tool_env())

    # The input: the test's seat. The pointer rests outside the windows between clicks: unlike
    # the X server's pictures, grim's show the pointer; keyboard focus does not follow it.

    def move_to(self, x, y):
        self.compositor.seat.move(x, y)

    def button(self, down):
        self.compositor.seat.button(down)

    def park(self):
        """Rests the pointer over nothing: in the output's corner, outside every window."""
        self.compositor.seat.park()

    def key_down(self, name):
        self.compositor.seat.key(name, 1)

    def key_up(self, name):
        self.compositor.seat.key(name, 0)

    def key_repeat(self):
        """The compositor's key repeat, with which the game repeats a held key itself."""
        rate, delay = self.compositor.repeat
        return delay, rate
