// SPDX-FileCopyrightText: 2026 The Quarvel Math Quiz developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "closerequest.h"
#include "finalmessage.h"
#include "fonts.h"
#include "form1.h"
#include "x11autorepeat.h"

#include <cstdio>
#include <cstring>

#include <QApplication>

namespace {

// Whether the toolkit has a display to open the window on. Without one it would abort with a
// core dump and advice to reinstall; a player is better told what is missing.
bool displayChosen(int argc, char* argv[]) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    // In a Wayland session the toolkit also tries the compositor's usual socket.
    if (qgetenv("XDG_SESSION_TYPE") == "wayland")
        return true;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "-platform") || !std::strcmp(argv[i], "--platform"))
            return true;
    return false;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!displayChosen(argc, argv)) {
        std::fputs("quarvel-quiz: no display to open the window on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set)\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    ui::installFontSubstitutes();
    ui::installX11AutoRepeatFilter(app);
    ui::installCloseRequestHandler();

    ui::Form1 window(ui::GameEnd{
        .showMessage = ui::showFinalMessageBox,
        .endProgram =
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::exit(0);
            },
    });
    window.show();
    return QApplication::exec();
}
