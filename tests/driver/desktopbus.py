# SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""A private D-Bus session bus, from which the accessibility bus starts as on a desktop."""

import os
import re
import shutil
import subprocess

from driver.proc import Started, adopt_orphans, check, read_line, run, wait_until

# The session bus starts the accessibility bus launcher from this description on first use.
ACCESSIBILITY_SERVICE = "/usr/share/dbus-1/services/org.a11y.Bus.service"


class SessionBus(Started):
    """dbus-daemon --session, with a runtime folder of its own, in a session of its own.

    What it starts on request (the accessibility bus launcher at-spi-bus-launcher, which starts
    the accessibility bus and its registry) stays in that session and is ended with the bus, by
    process id. Give the game the bus with XGame(..., bus=bus); give a program of ours (a screen
    reader, the test itself) the variables of env().
    """

    def __init__(self, log_path=None):
        self.log_path = log_path
        self.process = None
        self.address = None
        self.runtime_dir = None

    def start(self):
        for tool in ("dbus-daemon", "dbus-send"):
            check(shutil.which(tool), f"{tool} is not installed (see tools/deps/a11y.txt)")
        check(os.path.exists(ACCESSIBILITY_SERVICE),
              f"no {ACCESSIBILITY_SERVICE} (at-spi2-core, see tools/deps/a11y.txt)")
        adopt_orphans()  # what the bus starts and leaves behind is reaped here
        self.runtime_dir = self.folder("quiz-bus-")  # the accessibility bus's socket
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DBUS_", "XDG_", "WAYLAND_")) and k != "DISPLAY"}
        env["XDG_RUNTIME_DIR"] = self.runtime_dir
        self.process = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  self.log_path, own_session=True, stdout=subprocess.PIPE,
                                  env=env)
        self.address = read_line(self.process.stdout.fileno(), self.process, "bus address")

    def env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "XDG_RUNTIME_DIR": self.runtime_dir}

    def call(self, *args):
        """dbus-send on this bus, with a reply: its output."""
        return run(["dbus-send", "--session", "--print-reply", *args],
                   env={**os.environ, **self.env()})

    def applications(self):
        """The names of the programs that have joined the accessibility bus, as its registry
        lists them."""
        a11y = self.accessibility_bus()

        def ask(*args):
            return run(["dbus-send", f"--bus={a11y}", "--print-reply", *args],
                       env={**os.environ, **self.env()}, check_status=False)

        listed = ask("--dest=org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                     "org.a11y.atspi.Accessible.GetChildren")
        names = []
        for peer, path in re.findall(r'string "([^"]+)"\s+object path "([^"]+)"', listed):
            named = ask(f"--dest={peer}", path, "org.freedesktop.DBus.Properties.Get",
                        "string:org.a11y.atspi.Accessible", "string:Name")
            names += re.findall(r'variant\s+string "([^"]*)"', named)
        return names

    def wait_for_application(self, name, timeout=30):
        """Waits until a program of this name has joined the accessibility bus: only then does a
        screen reader hear of its windows."""
        wait_until(lambda: name in self.applications(), timeout,
                   f"{name} on the accessibility bus", interval=0.1)

    def accessibility_bus(self):
        """Starts the accessibility bus if it is not up yet; its address."""
        out = self.call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
        return out.split('"')[1]

    def enable_screen_reader(self):
        """Says on the bus what a screen reader says when it starts: programs that ask then open
        up to the accessibility bus. The flag a screen reader sets is ScreenReaderEnabled where
        the bus has it (at-spi2-core before 2.62) and IsEnabled, the general one, where it has
        not; programs listen to either."""
        status = self.call("--dest=org.a11y.Bus", "/org/a11y/bus",
                           "org.freedesktop.DBus.Properties.GetAll", "string:org.a11y.Status")
        flag = "ScreenReaderEnabled" if '"ScreenReaderEnabled"' in status else "IsEnabled"
        self.call("--dest=org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                  "string:org.a11y.Status", f"string:{flag}", "variant:boolean:true")


class SystemBus(Started):
    """A private system bus: dbus-daemon in the system bus's role, on a socket in a folder of its
    own, for a desktop shell that will not start without one (it asks it for logins, accounts,
    network and power, and takes no for an answer). Reached through DBUS_SYSTEM_BUS_ADDRESS (see
    env()); ended by process id with what it started."""

    CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
"""

    def __init__(self, log_path=None):
        self.log_path = log_path
        self.process = None
        self.address = None

    def start(self):
        check(shutil.which("dbus-daemon"), "dbus-daemon is not installed (see tools/deps/a11y.txt)")
        config = os.path.join(self.folder("quiz-system-bus-"), "system.conf")
        with open(config, "w") as f:
            f.write(self.CONFIG.format(folder=os.path.dirname(config)))
        self.process = self.spawn(["dbus-daemon", "--config-file", config, "--nofork",
                                   "--print-address=1"], self.log_path, own_session=True,
                                  stdout=subprocess.PIPE)
        self.address = read_line(self.process.stdout.fileno(), self.process, "bus address")

    def env(self):
        return {"DBUS_SYSTEM_BUS_ADDRESS": self.address}
