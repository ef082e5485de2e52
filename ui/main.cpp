#include "finalmessage.h"
#include "fonts.h"
#include "form1.h"
#include "sessionbus.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The game takes no command line: only the program's own name reaches the toolkit.
    int toolkitArgc = argc > 0 ? 1 : 0;
    // Both before the toolkit starts: its font database is built from whichever configuration is
    // current when the first text is drawn, and its accessibility bridge looks for the session bus
    // while the window is built.
    ui::UseOwnFontConfiguration();
    ui::DeclareNoSessionBus();
    QApplication app(toolkitArgc, argv);
    ui::InstallFontSubstitutes();

    ui::Form1 window(ui::GameEnd{
        .showMessage = ui::ShowFinalMessageBox,
        .endProgram =
            [] {
                QApplication::closeAllWindows();
                QCoreApplication::exit(0);
            },
    });
    window.show();
    return QApplication::exec();
}
