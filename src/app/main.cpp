// Start-up of Sondrel: process settings, the application object, the main window,
// then the dialogs, then the message loop.

#include <QApplication>

#include "app/AboutBox.h"
#include "params/ChangePar.h"
#include "link/ConfigConection.h"
#include "app/Form1.h"
#include "app/MessageDialogs.h"
#include "app/StartUp.h"

int main(int argc, char** argv) {
    MaskFloatingPointExceptions();
    // The decimal "," of grid values and typed numbers is the fixed DecimalFormat
    // object; nothing depends on the process locale, so there is nothing to set here.

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sondrel"));
    InstallMessageDialogs();

    TForm1 Form1;
    Form1.showMaximized();

    // The dialogs come after the main window, whose creation must not use them.
    TAboutBox AboutBox(&Form1);
    Form1.AboutBox = &AboutBox;
    TForm5 Form5(&Form1);
    Form1.Form5 = &Form5;
    TForm4 Form4(&Form1);
    Form1.Form4 = &Form4;

    return app.exec();
}
