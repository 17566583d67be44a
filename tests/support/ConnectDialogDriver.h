#pragma once
// Works the connection dialog by its control names, the way a user connects the main
// window to the emulator: press the connect button, choose the page, fill it in, Ok.

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>
#include <functional>

// Presses `connectButton`; once `dialog` is on screen, `answer` works it. Returns whether
// it was answered (the dialog is modal: this returns after it closed).
inline bool PressConnect(QAbstractButton* connectButton, QWidget* dialog,
                         const std::function<void(QWidget*)>& answer) {
    QTimer driver;
    bool answered = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (answered || !dialog->isVisible()) return;
        answered = true;
        answer(dialog);
    });
    driver.start(5);
    connectButton->click();
    return answered;
}

// The Ethernet page: the emulator on loopback at `port`, then Ok.
inline void AnswerTcp(QWidget* dialog, uint16_t port) {
    dialog->findChild<QTabWidget*>("PC_Connect")
        ->setCurrentWidget(dialog->findChild<QWidget*>("TS_Ethernet"));
    dialog->findChild<QLineEdit*>("ME_IP")->setText("127.000.000.001");
    dialog->findChild<QSpinBox*>("IP_Port")->setValue(port);
    dialog->findChild<QPushButton*>("B_Ethernet_Ok")->click();
}
