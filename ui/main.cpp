#include "finalmessage.h"
#include "fonts.h"
#include "form1.h"
#include "x11autorepeat.h"
#include "x11closerequest.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ui::installFontSubstitutes();
    ui::installX11AutoRepeatFilter(app);
    ui::installX11CloseRequestFilter(app);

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
