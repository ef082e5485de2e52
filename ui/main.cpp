// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "colourpreference.h"
#include "finalmessage.h"
#include "fonts.h"
#include "form1.h"
#include "platform/closerequest.h"
#include "platform/x11autorepeat.h"

#include <cstdio>

#include <QApplication>

namespace {

// Whether there is a display server for the window: without one the toolkit's X11 and Wayland
// platforms abort the program with a core dump and advice to reinstall it, where a player is
// better told what is missing. A desktop session names its display server in these variables;
// QT_QPA_PLATFORM names another platform of the toolkit's.
bool displayNamed() {
#ifdef Q_OS_LINUX
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
#else
    return true; // the platform is the system's own windowing
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    if (!displayNamed()) {
        std::fputs("quarvel-quiz: no display to open the window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    ui::installFontSubstitutes();
    platform::installX11AutoRepeatFilter(app);
    platform::installCloseRequestHandler();
    ui::followDarkPreference();

    ui::Form1 window(ui::GameEnd{
        .showMessage = ui::showFinalMessageBox,
        .endProgram =
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::exit(0);
            },
        .prepareMessage = ui::prepareFinalMessageBox,
    });
    window.show();
    return QApplication::exec();
}
