#pragma once

#include <string>

namespace ui {

// Where the D-Bus library looks for the session bus, in its order: the address in
// DBUS_SESSION_BUS_ADDRESS, the user's bus socket "bus" in XDG_RUNTIME_DIR, and, failing both,
// an "autolaunch" that runs dbus-launch from launcherDir or else from each folder on PATH.
struct SessionBusPlaces {
    std::string address;
    std::string runtimeDir;
    std::string path;
    std::string launcherDir = "/usr/bin";
};

// True when none of those places can give a bus: no address, no socket and no dbus-launch.
bool SessionBusUnreachable(const SessionBusPlaces& places);

// The accessibility bridge connects to the session bus as the window is built. Where there is
// none to reach, the D-Bus library would still fork and try to run dbus-launch from every folder
// on PATH, and the program would wait for that search before its first frame. Then this gives the
// library an address no transport accepts, so that the attempt fails at once, as it would have
// failed anyway. Where a bus can be reached, nothing changes. Returns whether it gave that
// address. Call before the application object is created.
bool DeclareNoSessionBus();

} // namespace ui
