// The connection settings dialog on a real X server: its controls, the settings file it
// keeps, its buttons and messages, the port list and the address field.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "link/ComPorts.h"
#include "link/ConfigConection.h"
#include "core/Global.h"
#include "support/MessageRecorder.h"
#include "core/Paths.h"

namespace {

// Collects every item text of a combo box in order, for whole-list comparisons.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Each test gets its own temporary folder as the program folder through SetExeDirOverride.
// ConfigDir and ConnectionFilePath therefore point inside it, and tests never share a settings
// file.
class LinkDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(exeDir.isValid());
        SetExeDirOverride(exeDir.path());
    }
    void TearDown() override {
        // The form is destroyed before the override is cleared, while the paths still point at
        // this test's folder.
        form.reset();
        SetExeDirOverride({});
    }

    // Constructing TForm5 already creates a missing settings file with the defaults, so a test
    // that needs another file must write it afterwards and then show the dialog.
    TForm5& Make() {
        form = std::make_unique<TForm5>();
        return *form;
    }
    // Each showing reloads the file into the controls; the assertion waits until the window is
    // exposed on the X server.
    void Show() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // Writes raw bytes without going through WriteConnectionFile, so short or over-long files can
    // be produced.
    static void WriteBytes(const QByteArray& bytes) {
        QDir().mkpath(ConfigDir());
        QFile f(ConnectionFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static void WriteWords(const TConnectionWords& words) {
        QDir().mkpath(ConfigDir());
        ASSERT_TRUE(WriteConnectionFile(ConnectionFilePath(), words));
    }
    // Uses EXPECT rather than ASSERT because it returns a value. An unreadable file records a
    // failure and yields zeroed words.
    static TConnectionWords FileWords() {
        TConnectionWords words{};
        EXPECT_TRUE(ReadConnectionFile(ConnectionFilePath(), words));
        return words;
    }
    // The controls as the defaults leave them.
    void ExpectDefaultControls() const {
        const TForm5& f = *form;
        EXPECT_EQ(Items(f.SelComPort), QStringList{"Select COM"});
        EXPECT_EQ(f.SelComPort->currentText(), "Select COM");
        EXPECT_EQ(f.SelSpeed->currentText(), "115200");
        EXPECT_EQ(f.SelParitet->currentText(), "Нет");
        EXPECT_EQ(f.SelStopBits->currentText(), "1");
        EXPECT_EQ(f.SE_TimeA->value(), 1000);
        EXPECT_EQ(f.SE_Adr->value(), 1);
        EXPECT_EQ(f.IpEditText(), "192.168.001.103");
        EXPECT_EQ(f.IP_Port->value(), 502);
        EXPECT_EQ(f.PC_Connect->currentWidget(), f.TS_Uart);
    }

    // exeDir is created fresh for each test. messages collects the warnings the dialog raises, and
    // most tests expect it to stay empty.
    QTemporaryDir exeDir;
    MessageRecorder messages;
    std::unique_ptr<TForm5> form;
};

// On a first start with no Config folder, construction writes the 26-byte default file before the
// dialog is ever shown, and showing it raises no warning.
TEST_F(LinkDialog, FirstStartCreatesTheDefaultFileAndShowsIt) {
    ASSERT_FALSE(QDir(ConfigDir()).exists());
    TForm5& f = Make();
    QFile file(ConnectionFilePath());
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(file.size(), 26);
    EXPECT_EQ(FileWords(), DefaultConnectionWords);

    Show();
    ExpectDefaultControls();
    EXPECT_TRUE(messages.Entries().isEmpty());

    EXPECT_EQ(f.windowTitle(), "Настройка подключения:");
    ASSERT_EQ(f.PC_Connect->count(), 3);
    EXPECT_EQ(f.PC_Connect->tabText(0), "RS232/RS485/USB");
    EXPECT_EQ(f.PC_Connect->tabText(1), "Ethernet");
    EXPECT_EQ(f.PC_Connect->tabText(2), "Поиск");
    // The third tab exists but is hidden.
    EXPECT_FALSE(f.PC_Connect->isTabVisible(2));
    EXPECT_EQ(f.GB_Uart->title(), "Настройка COM порта:");
    EXPECT_EQ(f.GB_Ethernet->title(), "Настройка Ethernet:");
    EXPECT_EQ(Items(f.SelSpeed), SpeedList);
    EXPECT_EQ(f.SelSpeed->maxVisibleItems(), 14);
    EXPECT_EQ(Items(f.SelParitet), QStringList({"Нет", "Нечетный", "Четный"}));
    EXPECT_EQ(Items(f.SelStopBits), QStringList({"1", "1.5", "2"}));
    const struct {
        const QSpinBox* Spin;
        int Min, Max;
    } spins[] = {{f.SE_Adr, 1, 255}, {f.SE_TimeA, 1, 65535}, {f.IP_Port, 502, 65535}};
    for (const auto& s : spins) {
        EXPECT_EQ(s.Spin->minimum(), s.Min) << s.Spin->objectName().toStdString();
        EXPECT_EQ(s.Spin->maximum(), s.Max) << s.Spin->objectName().toStdString();
    }
    for (const char* name : {"B_UART_Ok", "B_Cancel_Uart", "B_Ethernet_Ok", "B_Cancel_Ethernet",
                             "SelComPort", "SelSpeed", "SelParitet", "SelStopBits", "SE_TimeA",
                             "SE_Adr", "ME_IP", "IP_Port", "PC_Connect"})
        EXPECT_NE(f.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(f.B_UART_Ok->text(), "Ok");
    EXPECT_EQ(f.B_Ethernet_Ok->text(), "Ok");
    EXPECT_EQ(f.B_Cancel_Uart->text(), "Отмена");
    EXPECT_EQ(f.B_Cancel_Ethernet->text(), "Отмена");
}

// Showing the dialog fills the controls from the file. Port 5 becomes the single item "COM5",
// speed index 10 is 921600, stop-bits index 1 is "1.5", and page word 1 opens the Ethernet tab.
TEST_F(LinkDialog, EveryShowingReloadsTheFileAndLeavesTheResultsAlone) {
    WriteWords({5, 10, 2, 2, 1, 250, 17, 10, 0, 0, 1, 1502, 1});
    TForm5& f = Make();
    Show();
    EXPECT_EQ(Items(f.SelComPort), QStringList{"COM5"});
    EXPECT_EQ(f.SelSpeed->currentText(), "921600");
    EXPECT_EQ(f.SelParitet->currentText(), "Четный");
    EXPECT_EQ(f.SelStopBits->currentText(), "1.5");
    EXPECT_EQ(f.SE_TimeA->value(), 250);
    EXPECT_EQ(f.SE_Adr->value(), 17);
    EXPECT_EQ(f.IpEditText(), "010.000.000.001");
    EXPECT_EQ(f.IP_Port->value(), 1502);
    EXPECT_EQ(f.PC_Connect->currentWidget(), f.TS_Ethernet);
    // Only the "Ok" buttons set the results.
    EXPECT_EQ(f.ComPort.Port, 0);
    EXPECT_TRUE(f.IP.isEmpty());
    EXPECT_EQ(f.StatConnect, 0);

    f.hide();
    // This file holds the edges of each range. Port 0 gives "Select COM", speed index 0 gives
    // "1200", and page word 7 still selects Ethernet.
    WriteWords({0, 0, 1, 1, 2, 65535, 255, 255, 255, 255, 255, 65535, 7});
    Show();
    EXPECT_EQ(Items(f.SelComPort), QStringList{"Select COM"});
    EXPECT_EQ(f.SelSpeed->currentText(), "1200");
    EXPECT_EQ(f.SelParitet->currentText(), "Нечетный");
    EXPECT_EQ(f.SelStopBits->currentText(), "2");
    EXPECT_EQ(f.SE_TimeA->value(), 65535);
    EXPECT_EQ(f.SE_Adr->value(), 255);
    EXPECT_EQ(f.IpEditText(), "255.255.255.255");
    EXPECT_EQ(f.PC_Connect->currentWidget(), f.TS_Ethernet);  // any non-zero page word
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// Each damage is followed by a showing. A missing, short or out-of-range file is silently
// overwritten with the 26 default bytes, and the controls show the defaults.
TEST_F(LinkDialog, MissingOrDamagedFilesAreReplacedByTheDefaults) {
    TConnectionWords speedBeyond = DefaultConnectionWords, parityBeyond = DefaultConnectionWords,
                     stopBeyond = DefaultConnectionWords, octetBeyond = DefaultConnectionWords,
                     portBeyond = DefaultConnectionWords;
    speedBeyond[cwSpeedIndex] = 11;
    parityBeyond[cwParity] = 3;
    stopBeyond[cwStopBits] = 3;
    octetBeyond[cwIp1 + 2] = 256;
    portBeyond[cwComPort] = 300;
    const QByteArray longer = QByteArray(26, '\0') + QByteArray("tail");
    const struct {
        const char* Name;
        std::function<void()> Damage;
        bool Replaced;
    } cases[] = {
        {"missing", [] { QFile::remove(ConnectionFilePath()); }, true},
        {"short", [] { WriteBytes(QByteArray(25, '\1')); }, true},
        {"speed index beyond the list", [&] { WriteWords(speedBeyond); }, true},
        {"parity index beyond the list", [&] { WriteWords(parityBeyond); }, true},
        {"stop-bits index beyond the list", [&] { WriteWords(stopBeyond); }, true},
        {"octet above 255", [&] { WriteWords(octetBeyond); }, true},
        {"COM number above 255", [&] { WriteWords(portBeyond); }, true},
        // Only the first 26 bytes count; a longer file is read, not replaced.
        {"longer than 26 bytes", [&] { WriteBytes(longer); }, false},
    };
    // One form serves every case, since each Show rereads the file.
    TForm5& f = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Damage();
        Show();
        if (c.Replaced) {
            EXPECT_EQ(FileWords(), DefaultConnectionWords);
            EXPECT_EQ(QFile(ConnectionFilePath()).size(), 26);
            ExpectDefaultControls();
        } else {
            // The longer file's first 26 bytes are zero, so speed index 0 shows "1200" and the
            // file keeps its 30 bytes.
            EXPECT_EQ(QFile(ConnectionFilePath()).size(), longer.size());
            EXPECT_EQ(f.SelSpeed->currentText(), "1200");
        }
        f.hide();
    }
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(LinkDialog, SerialOkSavesTheChoiceAndClosesTheDialog) {
    TForm5& f = Make();
    // FriendlyNames is replaced so the port list comes from this lambda instead of the machine;
    // the entry without a COM number is left out.
    f.FriendlyNames = [] {
        return QStringList{"USB Serial Port - FTDI (COM34)", "NORDA Virtual COM Port (COM5)",
                           "Bluetooth link", "Communications Port (COM1)"};
    };
    Show();
    // "Select COM" is an item too: it saves port 0.
    QTest::mouseClick(f.B_UART_Ok, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.StatConnect, 1);
    EXPECT_EQ(f.ComPort.Port, 0);
    EXPECT_EQ(f.ComPort.Speed, 115200);
    EXPECT_EQ(FileWords()[cwComPort], 0);

    Show();
    // While the popup is open, items carry their descriptions and are sorted by number. Closing
    // the popup shortens them to "COMn" and keeps the selection.
    f.SelComPort->showPopup();
    EXPECT_EQ(Items(f.SelComPort),
              QStringList({"COM1 Communications Port", "COM5 NORDA Virtual COM Port",
                           "COM34 USB Serial Port - FTDI"}));
    EXPECT_EQ(f.SelComPort->currentIndex(), 0);
    f.SelComPort->hidePopup();
    EXPECT_EQ(Items(f.SelComPort), QStringList({"COM1", "COM5", "COM34"}));
    EXPECT_EQ(f.SelComPort->currentIndex(), 0);

    const struct {
        int Item;
        uint8_t Port;
        bool Usb;
    } choices[] = {{1, 5, true}, {2, 34, false}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.Port);
        if (!f.isVisible()) Show();
        f.SelComPort->showPopup();
        f.SelComPort->setCurrentIndex(c.Item);
        f.SelComPort->hidePopup();
        // Speed index 3 is 9600 baud; index 2 is the last item for both parity and stop bits.
        f.SelSpeed->setCurrentIndex(3);
        f.SelParitet->setCurrentIndex(2);
        f.SelStopBits->setCurrentIndex(2);
        f.SE_TimeA->setValue(250);
        f.SE_Adr->setValue(17);
        QTest::mouseClick(f.B_UART_Ok, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.StatConnect, 1);
        EXPECT_EQ(f.USB_PortSelect, c.Usb);
        EXPECT_EQ(f.ComPort.Port, c.Port);
        EXPECT_EQ(f.ComPort.Speed, 9600);
        EXPECT_EQ(f.ComPort.ByteSize, 8);
        EXPECT_EQ(f.ComPort.Parity, 2);
        EXPECT_EQ(f.ComPort.StopBits, 2);
        EXPECT_EQ(f.ComPort.TimeOut, 250);
        EXPECT_EQ(f.ComPort.SlaveAddr, 17);
        // The saved words are the chosen port, speed index 3, parity 2 twice, stop bits 2, the
        // timeout, the slave, the untouched default address and TCP port, and page 0 for the
        // serial tab.
        const TConnectionWords saved = {c.Port, 3, 2, 2, 2, 250, 17, 192, 168, 1, 103, 502, 0};
        EXPECT_EQ(FileWords(), saved);
        // The next showing offers the saved port alone.
        Show();
        EXPECT_EQ(Items(f.SelComPort), QStringList{QStringLiteral("COM%1").arg(c.Port)});
        f.hide();
    }
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// Two port sources are tried: a list without COM numbers and a source that throws. Either one
// leaves the list empty, and Ok then warns "Ошибка порта", keeps the dialog open and leaves
// StatConnect 0. The exception is caught inside the dialog, since the test carries on.
TEST_F(LinkDialog, NoPortInTheListIsAPortError) {
    TForm5& f = Make();
    const struct {
        const char* Name;
        std::function<QStringList()> Source;
    } sources[] = {
        {"no ports",
         [] {
             return QStringList{"Bluetooth link", "Modem (COM)"};
         }},
        {"port layer fails", []() -> QStringList { throw std::runtime_error("no layer"); }},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.Name);
        messages.Clear();
        f.FriendlyNames = s.Source;
        Show();
        f.SelComPort->showPopup();
        EXPECT_EQ(f.SelComPort->count(), 0);
        EXPECT_EQ(f.SelComPort->currentIndex(), -1);
        f.SelComPort->hidePopup();
        QTest::mouseClick(f.B_UART_Ok, Qt::LeftButton);
        EXPECT_EQ(messages.Warnings(), QStringList{"Ошибка порта"});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.StatConnect, 0);
        f.hide();
    }
}

TEST_F(LinkDialog, EthernetOkTakesTheAddressAsTyped) {
    TForm5& f = Make();
    Show();
    f.PC_Connect->setCurrentWidget(f.TS_Ethernet);
    f.ME_IP->setFocus();
    f.ME_IP->setCursorPosition(0);
    // Twelve digits fill the four octets; the caret passes over the dots as typing reaches them.
    QTest::keyClicks(f.ME_IP, "010000000001");
    EXPECT_EQ(f.IpEditText(), "010.000.000.001");
    f.IP_Port->setValue(1502);
    QTest::mouseClick(f.B_Ethernet_Ok, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.StatConnect, 2);
    EXPECT_EQ(f.IP, "010.000.000.001");
    EXPECT_EQ(f.Port, 1502);
    // The Ethernet Ok saves the serial controls too, here at their defaults, together with the
    // typed address, port 1502 and page 1.
    const TConnectionWords saved = {0, 7, 0, 0, 0, 1000, 1, 10, 0, 0, 1, 1502, 1};
    EXPECT_EQ(FileWords(), saved);
    // The next showing opens on the Ethernet page.
    Show();
    EXPECT_EQ(f.PC_Connect->currentWidget(), f.TS_Ethernet);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// Typed digits are clamped as in ClampIpText. Without a clamp the caret ends after the last digit,
// skipping a dot. After a clamp it stays on the digit that broke the limit, as when "259" typed at
// position 12 ends at 14.
TEST_F(LinkDialog, AddressDigitsAreClampedAndNeverErased) {
    TForm5& f = Make();
    Show();
    f.PC_Connect->setCurrentWidget(f.TS_Ethernet);
    f.ME_IP->setFocus();
    const struct {
        int Caret;
        const char* Typed;
        const char* Expected;
        int CaretAfter;
    } cases[] = {
        {0, "3", "255.168.001.103", 0},      // first digit above 2
        {4, "2", "192.255.001.103", 5},      // 2 then a second digit above 5
        {8, "26", "192.168.255.103", 9},     // typed digit by digit
        {12, "259", "192.168.001.255", 14},  // 25 then a third digit above 5
        {4, "250", "192.250.001.103", 8},    // nothing to correct; the caret skips the dot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        f.ME_IP->setText("192.168.001.103");
        f.ME_IP->setCursorPosition(c.Caret);
        QTest::keyClicks(f.ME_IP, c.Typed);
        EXPECT_EQ(f.IpEditText(), c.Expected);
        EXPECT_EQ(f.ME_IP->cursorPosition(), c.CaretAfter);
    }
    f.ME_IP->setText("192.168.001.103");
    // Backspace and Delete, pressed both on one digit and on the whole selection, leave the
    // address unchanged.
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        f.ME_IP->setCursorPosition(6);
        QTest::keyClick(f.ME_IP, key);
        f.ME_IP->selectAll();
        QTest::keyClick(f.ME_IP, key);
        EXPECT_EQ(f.IpEditText(), "192.168.001.103");
    }
}

// The close box rejects the dialog but keeps StatConnect from the last Ok, here 2 from the
// Ethernet page.
TEST_F(LinkDialog, CancelAndEscapeReturnZeroButTheCloseBoxKeepsTheLastResult) {
    TForm5& f = Make();
    Show();
    f.PC_Connect->setCurrentWidget(f.TS_Ethernet);
    QTest::mouseClick(f.B_Ethernet_Ok, Qt::LeftButton);
    ASSERT_EQ(f.StatConnect, 2);

    Show();
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(f.StatConnect, 2);

    const struct {
        QWidget* Page;
        std::function<void()> Cancel;
    } cancels[] = {
        {f.TS_Uart, [&] { QTest::mouseClick(f.B_Cancel_Uart, Qt::LeftButton); }},
        {f.TS_Ethernet, [&] { QTest::mouseClick(f.B_Cancel_Ethernet, Qt::LeftButton); }},
        {f.TS_Uart, [&] { QTest::keyClick(&f, Qt::Key_Escape); }},
    };
    for (const auto& c : cancels) {
        // StatConnect is set to 2 before each cancel so that its reset to 0 can be seen.
        f.StatConnect = 2;
        Show();
        f.PC_Connect->setCurrentWidget(c.Page);
        c.Cancel();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.StatConnect, 0);
    }
}

TEST_F(LinkDialog, UnwritableSettingsShowTheWriteErrorAndKeepTheDialogOpen) {
    // A folder in the file's place: no file can be written there, even by root.
    ASSERT_TRUE(QDir().mkpath(ConnectionFilePath()));
    TForm5& f = Make();
    EXPECT_TRUE(messages.Entries().isEmpty());  // Config exists: nothing written yet
    Show();
    // On showing, the file can be neither read nor replaced. The dialog then warns with
    // MsgText[27], and the controls still show the defaults.
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[27]});
    ExpectDefaultControls();

    for (QPushButton* ok : {f.B_UART_Ok, f.B_Ethernet_Ok}) {
        SCOPED_TRACE(ok->objectName().toStdString());
        messages.Clear();
        f.PC_Connect->setCurrentWidget(ok == f.B_UART_Ok ? f.TS_Uart : f.TS_Ethernet);
        QTest::mouseClick(ok, Qt::LeftButton);
        // Both Ok buttons show the write error, keep the dialog open and leave StatConnect 0.
        EXPECT_EQ(messages.Warnings(),
                  QStringList{"Ошибка записи файла\rВозможно диск защищен от записи"});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.StatConnect, 0);
    }
}

TEST_F(LinkDialog, AConfigFolderThatCannotBeMadeShowsTheWriteErrorAtCreation) {
    // A plain file named Config stops the folder from being made, so the warning already comes
    // during construction.
    QFile blocker(exeDir.path() + "/Config");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Make();
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[27]});
    ExpectDefaultControls();
}

TEST_F(LinkDialog, PortsFoundOnTheMachineIncludeTheComLinks) {
    ASSERT_TRUE(QDir().mkpath(ComLinkDir()));
    // A link named COM9 in ComLinkDir is found as a port named after its target's file name,
    // "null".
    ASSERT_TRUE(QFile::link("/dev/null", ComLinkDir() + "COM9"));
    EXPECT_TRUE(SystemFriendlyPortNames().contains("null (COM9)"));
    TForm5& f = Make();
    Show();
    f.SelComPort->showPopup();
    EXPECT_TRUE(Items(f.SelComPort).contains("COM9 null"));
    f.SelComPort->hidePopup();
    EXPECT_TRUE(Items(f.SelComPort).contains("COM9"));

    const struct {
        const char *Description, *Manufacturer, *Device;
        int Number;
        const char* Expected;
    } names[] = {
        {"USB-Serial Controller", "Prolific", "/dev/ttyUSB0", 33,
         "USB-Serial Controller - Prolific (COM33)"},
        {"NORDA Virtual COM Port", "NORDA", "/dev/ttyACM0", 65, "NORDA Virtual COM Port (COM65)"},
        {"", "Maker", "/dev/ttyS0", 1, "Maker (COM1)"},
        {"", "", "/dev/pts/3", 99, "pts/3 (COM99)"},
    };
    // FriendlyPortName joins description and manufacturer with " - " and uses whichever of the two
    // is present. With neither, it falls back to the device path without "/dev/".
    for (const auto& n : names)
        EXPECT_EQ(FriendlyPortName(n.Description, n.Manufacturer, n.Device, n.Number), n.Expected);
}

TEST_F(LinkDialog, SpinBoxesAndEditsAreNamedAfterTheirOwnLabels) {
    TForm5& f = Make();
    Show();
    const struct {
        QWidget* control;
        const char* name;
    } cases[] = {
        {f.SE_Adr, "Адрес устройства:"}, {f.SE_TimeA, "ТаймАут (мсек):"},
        {f.ME_IP, "IP адрес"},            {f.IP_Port, "Порт:"},
    };
    // Combo boxes are left out: on Linux their name is their current text and the
    // label reaches the reader through the label relation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(iface, nullptr);
        // Each spin box and the address edit must expose its label's text as its accessible name.
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.name));
    }
}

}  // namespace
