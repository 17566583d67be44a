/*
 * Builds the connection dialog and moves its settings between the controls and the connection
 * file. Each non-spontaneous showing reloads the file, falling back to the defaults when the file
 * is missing or out of range. The port box holds only the stored "COM<n>" until it is opened;
 * opening rebuilds the list from FriendlyNames, and closing shortens each item back to "COM<n>".
 * The "Ok" buttons save every control, set StatConnect and the result fields, then accept;
 * cancelling sets StatConnect to 0.
 */
#include "link/ConfigConection.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Global.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "link/ComPorts.h"
#include "widgets/Named.h"

namespace {

// Shown when the stored port word is 0. ShortPortItem leaves it whole, and BuildConnectionWords
// then finds no number after its first three letters, so saving it stores port 0.
const QString SelectComItem = QStringLiteral("Select COM");

// The label is the control's buddy, so a screen reader names the control after its own
// label rather than after the group box around it.
QLabel* MakeLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakeButton(const char* name, const QString& text, QWidget* parent) {
    auto* b = Named(new QPushButton(text, parent), name);
    // Enter must not press an "Ok" that the user did not choose.
    b->setAutoDefault(false);
    return b;
}

// The range is set before the value because QSpinBox starts at 0..99, so setting 1000 first would
// clamp it to 99.
QSpinBox* MakeSpin(const char* name, int min, int max, int value, QWidget* parent) {
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// A tab page of the dialog: a group box of settings on top.
struct TConnectPage {
    QWidget* Page;
    QVBoxLayout* Layout;
    QGroupBox* Group;
};

TConnectPage MakeConnectPage(const char* pageName, const char* groupName, const QString& caption) {
    auto* page = Named(new QWidget, pageName);
    auto* layout = new QVBoxLayout(page);
    auto* group = Named(new QGroupBox(caption, page), groupName);
    layout->addWidget(group);
    return {page, layout, group};
}

// The page's "Ok" and "Отмена" buttons, at the bottom right.
void AddPageButtons(const TConnectPage& p, QPushButton*& ok, const char* okName,
                    QPushButton*& cancel, const char* cancelName) {
    auto* buttons = new QHBoxLayout;
    ok = MakeButton(okName, QStringLiteral("Ok"), p.Page);
    cancel = MakeButton(cancelName, QStringLiteral("Отмена"), p.Page);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    p.Layout->addLayout(buttons);
}

}  // namespace

// For ("USB-Serial", "Vendor", "/dev/ttyUSB0", 33) this gives "USB-Serial - Vendor (COM33)". A
// maker already found in the description, ignoring case, is not repeated, and with both texts
// empty the name is "ttyUSB0 (COM33)".
QString FriendlyPortName(const QString& description, const QString& manufacturer,
                         const QString& device, int comNumber) {
    QString name = description.trimmed();
    const QString maker = manufacturer.trimmed();
    if (!maker.isEmpty() && !name.contains(maker, Qt::CaseInsensitive))
        name = name.isEmpty() ? maker : name + QStringLiteral(" - ") + maker;
    if (name.isEmpty()) name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    return name + QStringLiteral(" (COM%1)").arg(comNumber);
}

// Each port is matched to the serial-port layer's entry by canonical device, so a link target
// under /dev/serial/by-id/ still finds its description; without a match the device path names it.
QStringList SystemFriendlyPortNames() {
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    QStringList names;
    for (const ComPortEntry& port : ListComPorts()) {
        const QString device = CanonicalDevicePath(port.Device);
        QString description, manufacturer;
        for (const QSerialPortInfo& info : infos) {
            if (CanonicalDevicePath(info.systemLocation()) != device) continue;
            description = info.description();
            manufacturer = info.manufacturer();
            break;
        }
        names << FriendlyPortName(description, manufacturer, port.Device, port.Number);
    }
    return names;
}

// DropDown is emitted before the base class opens the popup, so the handler rebuilds the items
// first and the popup shows the new list.
void TPortComboBox::showPopup() {
    emit DropDown();
    QComboBox::showPopup();
}

void TPortComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit CloseUp();
}

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    BuildControls();
    FormCreate();

    connect(SelComPort, &TPortComboBox::DropDown, this, [this] { SelComPortDropDown(); });
    connect(SelComPort, &TPortComboBox::CloseUp, this, [this] { SelComPortCloseUp(); });
    connect(B_UART_Ok, &QPushButton::clicked, this, [this] { B_UART_OkClick(); });
    connect(B_Ethernet_Ok, &QPushButton::clicked, this, [this] { B_Ethernet_OkClick(); });
    connect(B_Cancel_Uart, &QPushButton::clicked, this, [this] { B_CancelClick(); });
    connect(B_Cancel_Ethernet, &QPushButton::clicked, this, [this] { B_CancelClick(); });
    connect(ME_IP, &QLineEdit::textChanged, this, [this] { ME_IPChange(); });
    ME_IP->installEventFilter(this);
}

void TForm5::BuildControls() {
    setWindowTitle(QStringLiteral("Настройка подключения:"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* strip = new QHBoxLayout;
    SE_Adr = MakeSpin("SE_Adr", 1, 255, 1, this);
    strip->addWidget(MakeLabel(QStringLiteral("Адрес устройства:"), SE_Adr, this));
    strip->addWidget(SE_Adr);
    strip->addStretch(1);
    layout->addLayout(strip);

    PC_Connect = Named(new QTabWidget(this), "PC_Connect");
    layout->addWidget(PC_Connect);

    const TConnectPage uartPage =
        MakeConnectPage("TS_Uart", "GB_Uart", QStringLiteral("Настройка COM порта:"));
    TS_Uart = uartPage.Page;
    GB_Uart = uartPage.Group;
    auto* uart = new QGridLayout(GB_Uart);
    SelComPort = Named(new TPortComboBox(GB_Uart), "SelComPort");
    SelComPort->addItem(SelectComItem);
    SelComPort->setCurrentIndex(0);
    SelSpeed = Named(new QComboBox(GB_Uart), "SelSpeed");
    SelSpeed->addItems(SpeedList);
    SelSpeed->setMaxVisibleItems(14);
    SelParitet = Named(new QComboBox(GB_Uart), "SelParitet");
    SelParitet->addItems(ParityList);
    SelStopBits = Named(new QComboBox(GB_Uart), "SelStopBits");
    SelStopBits->addItems(StopBitsList);
    SE_TimeA = MakeSpin("SE_TimeA", 1, 65535, 1000, GB_Uart);
    const QList<QPair<QString, QWidget*>> uartRows = {
        {QStringLiteral("COM-Порт:"), SelComPort},
        {QStringLiteral("Скорость:"), SelSpeed},
        {QStringLiteral("Паритет:"), SelParitet},
        {QStringLiteral("Число стоп битов:"), SelStopBits},
        {QStringLiteral("ТаймАут (мсек):"), SE_TimeA},
    };
    for (int row = 0; row < uartRows.size(); ++row) {
        uart->addWidget(MakeLabel(uartRows[row].first, uartRows[row].second, GB_Uart), row, 0);
        uart->addWidget(uartRows[row].second, row, 1);
    }
    AddPageButtons(uartPage, B_UART_Ok, "B_UART_Ok", B_Cancel_Uart, "B_Cancel_Uart");
    PC_Connect->addTab(TS_Uart, QStringLiteral("RS232/RS485/USB"));

    const TConnectPage ethernetPage =
        MakeConnectPage("TS_Ethernet", "GB_Ethernet", QStringLiteral("Настройка Ethernet:"));
    TS_Ethernet = ethernetPage.Page;
    GB_Ethernet = ethernetPage.Group;
    auto* ethernet = new QGridLayout(GB_Ethernet);
    ME_IP = Named(new QLineEdit(GB_Ethernet), "ME_IP");
    // Blank positions show as "0", so the address always has its four full groups.
    ME_IP->setInputMask(QStringLiteral("999.999.999.999;0"));
    ME_IP->setText(QStringLiteral("192.168.001.103"));
    IP_Port = MakeSpin("IP_Port", 502, 65535, 502, GB_Ethernet);
    ethernet->addWidget(MakeLabel(QStringLiteral("IP адрес"), ME_IP, GB_Ethernet), 0, 0);
    ethernet->addWidget(ME_IP, 0, 1);
    ethernet->addWidget(MakeLabel(QStringLiteral("Порт:"), IP_Port, GB_Ethernet), 1, 0);
    ethernet->addWidget(IP_Port, 1, 1);
    AddPageButtons(ethernetPage, B_Ethernet_Ok, "B_Ethernet_Ok", B_Cancel_Ethernet,
                   "B_Cancel_Ethernet");
    ethernetPage.Layout->addStretch(1);
    PC_Connect->addTab(TS_Ethernet, QStringLiteral("Ethernet"));

    TS_Search = Named(new QWidget, "TS_Search");
    PC_Connect->addTab(TS_Search, QStringLiteral("Поиск"));
}

void TForm5::FormCreate() {
    PC_Connect->setTabVisible(PC_Connect->indexOf(TS_Search), false);
    // Without a Config folder the default file is written, which creates the folder, and the
    // controls show the defaults.
    if (!QDir(ConfigDir()).exists()) WriteDefaults();
}

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Un-minimising is not a new showing.
    if (!event->spontaneous()) FormShow();
}

// Reloading on every showing discards edits left in the controls by an earlier cancelled showing.
void TForm5::FormShow() { LoadSettings(); }

void TForm5::keyPressEvent(QKeyEvent* event) {
    // Escape goes through B_CancelClick so StatConnect is reset to 0, which the base class's own
    // reject on Escape would not do.
    if (event->key() == Qt::Key_Escape) {
        B_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key before ME_IP sees it; other events and widgets go on to the
    // base filter.
    if (watched == ME_IP && event->type() == QEvent::KeyPress &&
        ME_IPKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TForm5::ME_IPKeyDown(const QKeyEvent* key) {
    return key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
}

// displayText keeps every masked position, with blanks shown as "0", so the groups sit at offsets
// 0, 4, 8 and 12 as IpOctets and ClampIpText expect.
QString TForm5::IpEditText() const { return ME_IP->displayText(); }

void TForm5::ME_IPChange() {
    const QString text = IpEditText();
    int caret = ME_IP->cursorPosition();
    const QString clamped = ClampIpText(text, caret);
    if (clamped == text) return;
    // Without the blocker, setText would emit textChanged and call this handler again.
    const QSignalBlocker quiet(ME_IP);
    ME_IP->setText(clamped);
    ME_IP->setCursorPosition(caret);
}

TForm5::~TForm5() { SelComPort->disconnect(this); }

void TForm5::SelComPortDropDown() { CreateComportList(); }

// An item "COM7 USB-Serial" becomes "COM7", so the closed box shows only the number that
// SaveSettings reads.
void TForm5::SelComPortCloseUp() {
    for (int i = 0; i < SelComPort->count(); ++i)
        SelComPort->setItemText(i, ShortPortItem(SelComPort->itemText(i)));
}

// Items read "COM<n> <name>", sorted by ParseFriendlyNames. With no ports found the current index
// ends at -1, which B_UART_OkClick rejects with a warning.
void TForm5::CreateComportList() {
    SelComPort->clear();
    SelComPort->addItem(MsgStr[7]);
    SelComPort->setCurrentIndex(0);
    QList<TComList> ports;
    try {
        // An unset FriendlyNames gives an empty list rather than a call on an empty std::function.
        if (FriendlyNames) ports = ParseFriendlyNames(FriendlyNames());
    } catch (...) {
        // A port layer that fails leaves the list empty.
    }
    SelComPort->addItems(ComportItems(ports));
    SelComPort->removeItem(0);
    SelComPort->setCurrentIndex(ports.isEmpty() ? -1 : 0);
}

// The names are fetched and parsed again rather than taken from the box, and an unset or throwing
// source counts as not virtual.
bool TForm5::IsVirtualPort(int n) {
    try {
        return FriendlyNames && IsVirtualPortName(ParseFriendlyNames(FriendlyNames()), n);
    } catch (...) {
        return false;
    }
}

void TForm5::B_UART_OkClick() {
    if (SelComPort->currentIndex() < 0) {
        ShowWarningBox(MsgText[1]);
        return;
    }
    // SaveSettings fills ComPort, so IsVirtualPort below checks the number just saved; StatConnect
    // is set only once the file is written.
    if (!SaveSettings()) {
        ShowWarningBox(MsgText[27]);
        return;
    }
    StatConnect = 1;
    USB_PortSelect = IsVirtualPort(ComPort.Port);
    accept();
}

void TForm5::B_Ethernet_OkClick() {
    IP = IpEditText();
    Port = uint16_t(IP_Port->value());
    // Failing silently would leave the user pressing "Ok" with nothing happening.
    if (!SaveSettings()) {
        ShowWarningBox(MsgText[27]);
        return;
    }
    StatConnect = 2;
    accept();
}

// Only StatConnect changes; ComPort, IP and Port keep the values of the last "Ok".
void TForm5::B_CancelClick() {
    StatConnect = 0;
    reject();
}

bool TForm5::SaveSettings() {
    // The controls of both pages are saved whichever tab is open; Page only records that tab so
    // ShowWords reopens it.
    TConnectionChoice c;
    // The item may still carry its display name if the list was not closed by hand.
    c.PortItem = ShortPortItem(SelComPort->currentText());
    c.SpeedIndex = SelSpeed->currentIndex();
    // qMax maps no selection, -1, to the first entry. SpeedIndex is left as is, and -1 there makes
    // BuildConnectionWords fail.
    c.ParityIndex = qMax(0, SelParitet->currentIndex());
    c.StopBitsIndex = qMax(0, SelStopBits->currentIndex());
    c.TimeOut = SE_TimeA->value();
    c.SlaveAddr = SE_Adr->value();
    c.IP = IpEditText();
    c.TcpPort = IP_Port->value();
    c.Page = PC_Connect->currentWidget() == TS_Ethernet ? 1 : 0;
    TConnectionWords words{};
    if (!BuildConnectionWords(c, words, ComPort)) return false;
    return WriteConnectionFile(ConnectionFilePath(), words);
}

void TForm5::LoadSettings() {
    TConnectionWords words{};
    // A file whose words the controls cannot show is as good as damaged.
    if (!ReadConnectionFile(ConnectionFilePath(), words) || !ConnectionWordsUsable(words)) {
        WriteDefaults();
        return;
    }
    ShowWords(words);
}

// The controls show the defaults even when the write fails; the warning only follows.
void TForm5::WriteDefaults() {
    const bool written = WriteDefaultConnectionFile(ConnectionFilePath());
    ShowWords(DefaultConnectionWords);
    if (!written) ShowWarningBox(MsgText[27]);
}

void TForm5::ShowWords(const TConnectionWords& w) {
    SelComPort->clear();
    // The box holds just the stored number, so word 7 gives "COM7"; the full list appears only
    // when the user opens it.
    SelComPort->addItem(w[cwComPort] == 0 ? SelectComItem
                                          : QStringLiteral("COM%1").arg(w[cwComPort]));
    SelComPort->setCurrentIndex(0);
    SelSpeed->setCurrentIndex(w[cwSpeedIndex]);
    SelParitet->setCurrentIndex(w[cwParity]);
    SelStopBits->setCurrentIndex(w[cwStopBits]);
    SE_TimeA->setValue(w[cwTimeOut]);
    SE_Adr->setValue(w[cwSlaveAddr]);
    ME_IP->setText(IpText(w));
    IP_Port->setValue(w[cwTcpPort]);
    PC_Connect->setCurrentWidget(w[cwPage] != 0 ? TS_Ethernet : TS_Uart);
}
