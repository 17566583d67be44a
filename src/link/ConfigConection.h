#pragma once
// The connection settings dialog: a serial port with its line settings, or an IP address
// and TCP port, plus the sensor's Modbus address. Created once at start-up and shown
// modally by the connect handler, which then reads the result fields.

#include <QComboBox>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "link/ConnectionSettings.h"

class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// The friendly name the port-list rules expect, "Description - Maker (COM7)"; a device
// without a description is named by its path under /dev.
QString FriendlyPortName(const QString& description, const QString& manufacturer,
                         const QString& device, int comNumber);
// The friendly names of the serial ports present now: the COM numbers of ListComPorts
// with the descriptions the serial-port layer knows for their devices.
QStringList SystemFriendlyPortNames();

// A drop-down list that reports the opening and the closing of its list.
class TPortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;
signals:
    void DropDown();
    void CloseUp();
};

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(QWidget* parent = nullptr);
    // The port list closes its popup while the dialog's children are destroyed; its
    // signal must not reach a dialog that is no longer whole.
    ~TForm5() override;

    // Result of the last button pressed: 1 serial link, 2 Ethernet link, 0 cancelled.
    uint8_t StatConnect = 0;
    // Set only by the "Ok" buttons.
    TComPort ComPort;
    QString IP;  // four groups of three digits, leading zeros kept
    uint16_t Port = 0;
    bool USB_PortSelect = false;

    QSpinBox* SE_Adr;
    QTabWidget* PC_Connect;
    QWidget* TS_Uart;
    QWidget* TS_Ethernet;
    QWidget* TS_Search;  // never shown
    QGroupBox* GB_Uart;
    TPortComboBox* SelComPort;
    QComboBox* SelSpeed;
    QComboBox* SelParitet;
    QComboBox* SelStopBits;
    QSpinBox* SE_TimeA;
    QPushButton* B_UART_Ok;
    QPushButton* B_Cancel_Uart;
    QGroupBox* GB_Ethernet;
    QLineEdit* ME_IP;
    QSpinBox* IP_Port;
    QPushButton* B_Ethernet_Ok;
    QPushButton* B_Cancel_Ethernet;

    // Where the port list comes from; tests give their own names.
    std::function<QStringList()> FriendlyNames = SystemFriendlyPortNames;

    // Handlers.
    void FormCreate();
    void FormShow();
    void SelComPortDropDown();
    void SelComPortCloseUp();
    void B_UART_OkClick();
    void B_Ethernet_OkClick();
    void B_CancelClick();
    void ME_IPChange();
    // True when the key is swallowed: Backspace and Delete, so digits are only overwritten.
    bool ME_IPKeyDown(const QKeyEvent* key);

    // Fills SelComPort with "COM<n> <name>" for each port found, smallest number first.
    void CreateComportList();
    // Whether port n is the program's own USB virtual port.
    bool IsVirtualPort(int n);

    // The IP text of ME_IP with every position shown, "192.168.001.103".
    QString IpEditText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // Writes the controls' settings to the file, setting ComPort on the way.
    bool SaveSettings();
    // Fills the controls from the file; a missing or damaged file gets the defaults.
    void LoadSettings();
    void WriteDefaults();
    void ShowWords(const TConnectionWords& words);
};
