#include "app/MessageDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "core/Messages.h"

namespace {

// Two-line texts of the message table are joined by a carriage return.
QString ForDisplay(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QWidget* DialogParent() { return QApplication::activeWindow(); }

}  // namespace

void InstallMessageDialogs() {
    SetMessageHandlers({
        [](const QString& text) {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("DId"), ForDisplay(text),
                            QMessageBox::Ok, DialogParent());
            box.exec();
        },
        [](const QString& text) {
            // A plain message carries the application's title and no icon.
            QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                            ForDisplay(text), QMessageBox::Ok, DialogParent());
            box.exec();
        },
    });
}
