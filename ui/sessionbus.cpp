#include "sessionbus.h"

#include "environment.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace ui {
namespace {

bool CanRun(const std::string& dir, std::string_view program) {
    // An empty PATH entry stands for the working folder.
    const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + std::string(program);
    return ::access(file.c_str(), X_OK) == 0;
}

} // namespace

bool SessionBusUnreachable(const SessionBusPlaces& places) {
    if (!places.address.empty())
        return false;
    // Anything at all where the user's socket would be counts as a bus: the library judges it.
    if (!places.runtimeDir.empty() && PathExists(places.runtimeDir + "/bus"))
        return false;
    constexpr std::string_view kLauncher = "dbus-launch";
    if (CanRun(places.launcherDir, kLauncher))
        return false;
    std::string_view rest = places.path;
    while (true) {
        const std::size_t colon = rest.find(':');
        if (CanRun(std::string(rest.substr(0, colon)), kLauncher))
            return false;
        if (colon == std::string_view::npos)
            return true;
        rest.remove_prefix(colon + 1);
    }
}

bool DeclareNoSessionBus() {
    const SessionBusPlaces places{
        .address = EnvValue("DBUS_SESSION_BUS_ADDRESS"),
        .runtimeDir = EnvValue("XDG_RUNTIME_DIR"),
        // Without PATH the library's search falls back on the C library's default folders.
        .path = EnvValue("PATH", "/bin:/usr/bin"),
    };
    if (!SessionBusUnreachable(places))
        return false;
    return ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0;
}

} // namespace ui
