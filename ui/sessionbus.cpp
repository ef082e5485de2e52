#include "sessionbus.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ui {
namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool CanRun(const std::string& dir, std::string_view program) {
    // An empty PATH entry stands for the working folder.
    const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + std::string(program);
    return ::access(file.c_str(), X_OK) == 0;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

bool SessionBusUnreachable(const SessionBusPlaces& places) {
    if (!places.address.empty())
        return false;
    // Anything at all where the user's socket would be counts as a bus: the library judges it.
    if (!places.runtimeDir.empty() && Exists(places.runtimeDir + "/bus"))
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
        .address = Env("DBUS_SESSION_BUS_ADDRESS"),
        .runtimeDir = Env("XDG_RUNTIME_DIR"),
        // Without PATH the library's search falls back on the C library's default folders.
        .path = std::getenv("PATH") ? Env("PATH") : "/bin:/usr/bin",
    };
    if (!SessionBusUnreachable(places))
        return false;
    return ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1) == 0;
}

} // namespace ui
