#include "fonts.h"

#include "environment.h"

#include <array>
#include <fontconfig/fontconfig.h>
#include <string>

#include <QFont>

namespace ui {
namespace {

// Where Debian installs the faces the window uses: Liberation Sans and Serif (fonts-liberation2,
// or the older fonts-liberation), and DejaVu Sans (fonts-dejavu-core), which the system's
// configuration makes the toolkit's default "Sans Serif": the final message box is set in it.
constexpr std::array kLiberationDirs{"/usr/share/fonts/truetype/liberation2",
                                     "/usr/share/fonts/truetype/liberation"};
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// True when nobody has changed how fonts are chosen or drawn on this machine: no font
// configuration of the user's, of the administrator's (local.conf) or from the environment, and
// Debian's default rendering (antialiased, slight hinting, default LCD filter, no sub-pixel
// order, no autohinter). Only then does the small configuration below draw exactly what the
// system's would.
bool SystemUsesDefaults() {
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (!EnvValue(name).empty())
            return false;
    const std::string home = EnvValue("HOME");
    std::string config = EnvValue("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty())
        config = home + "/.config";
    if (!config.empty() && PathExists(config + "/fontconfig"))
        return false;
    if (!home.empty() && (PathExists(home + "/.fonts.conf") || PathExists(home + "/.fonts.conf.d")))
        return false;
    if (PathExists("/etc/fonts/local.conf"))
        return false;
    const std::string d = "/etc/fonts/conf.d/";
    for (const char* present :
         {"10-hinting-slight.conf", "10-yes-antialias.conf", "11-lcdfilter-default.conf"})
        if (!PathExists(d + present))
            return false;
    for (const char* absent :
         {"10-sub-pixel-rgb.conf", "10-sub-pixel-bgr.conf", "10-sub-pixel-vrgb.conf",
          "10-sub-pixel-vbgr.conf", "10-autohint.conf", "10-unhinted.conf"})
        if (PathExists(d + absent))
            return false;
    return true;
}

// The rules of Debian's default configuration that bear on the faces above, as fontconfig reads
// them from /etc/fonts/conf.d, and the generic names the toolkit asks for.
constexpr const char* kRules = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="pattern"><edit name="antialias" mode="append"><bool>true</bool></edit></match>
  <match target="pattern"><edit name="hintstyle" mode="append"><const>hintslight</const></edit></match>
  <match target="pattern"><edit name="lcdfilter" mode="append"><const>lcddefault</const></edit></match>
  <alias binding="same"><family>Sans Serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>serif</family><prefer><family>Liberation Serif</family></prefer></alias>
</fontconfig>
)";

} // namespace

bool UseOwnFontConfiguration() {
    if (!SystemUsesDefaults() || !PathExists(kDejaVuSans))
        return false;
    std::string dir;
    for (const char* candidate : kLiberationDirs)
        if (PathExists(std::string(candidate) + "/LiberationSans-Regular.ttf") &&
            PathExists(std::string(candidate) + "/LiberationSerif-Regular.ttf")) {
            dir = candidate;
            break;
        }
    if (dir.empty())
        return false;

    FcConfig* config = FcConfigCreate();
    bool ok =
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kRules), FcFalse);
    for (const std::string& file : {dir + "/LiberationSans-Regular.ttf",
                                    dir + "/LiberationSerif-Regular.ttf", std::string(kDejaVuSans)})
        ok = ok && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
    if (!ok || !FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);
        return false;
    }
    return true; // the configuration stays current for the life of the program
}

void InstallFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
}

} // namespace ui
