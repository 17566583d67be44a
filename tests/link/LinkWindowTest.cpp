// Connecting the main window to the sensor emulator through the connection dialog, over
// TCP and over a pty exposed as a COM port; the connect button's states; a lost sensor;
// closing the window while it polls.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <set>

#include "LinkTestSupport.h"
#include "app/Form1.h"
#include "app/StatusPanels.h"
#include "core/Paths.h"
#include "link/ComPorts.h"
#include "link/ConfigConection.h"
#include "link/ModBus.h"
#include "support/ConnectDialogDriver.h"
#include "support/MessageRecorder.h"
#include "support/emulator/EmulatorProcess.h"

namespace {

// COM number for the RTU case: the emulator is started with --com 7, the dialog picks the item
// starting with "COM7 ", and TearDown closes this port.
constexpr int kCom = 7;

template <typename T>
T* Control(QWidget* dialog, const char* name) {
    // A missing control is a non-fatal failure that names it; the null pointer is still returned.
    T* control = dialog->findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Closes the dialog with the serial page's "Отмена".
void Cancel(QWidget* d) {
    QTest::mouseClick(Control<QPushButton>(d, "B_Cancel_Uart"), Qt::LeftButton);
}

class LinkWindow : public ::testing::Test {
protected:
    // The ExeDir override is set before MakeWindow, so the window is built with the temporary
    // folder already in place.
    void SetUp() override {
        ASSERT_TRUE(exeDir.isValid());
        SetExeDirOverride(exeDir.path());
        MakeWindow();
    }
    void TearDown() override {
        // The window goes first; both links are then closed even if the test left them open, and
        // the override is cleared last.
        DestroyWindow();
        TCP_Disconnect();
        ClosePort(kCom);
        SetExeDirOverride({});
    }

    void MakeWindow() {
        form = std::make_unique<TForm1>();
        // The dialog is owned by the fixture and handed to the form as Form5; DestroyWindow resets
        // it before the form.
        dialog = std::make_unique<TForm5>(form.get());
        form->Form5 = dialog.get();
        form->resize(1400, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void DestroyWindow() {
        dialog.reset();
        form.reset();
    }

    // Presses the connect button; `answer` works the dialog once it is on screen.
    void PressConnect(const std::function<void(QWidget*)>& answer) {
        // The leading :: calls the free PressConnect from the support header, which this method's
        // own name would otherwise hide.
        EXPECT_TRUE(::PressConnect(form->TB_Connect, dialog.get(), answer));
    }

    void ConnectTcp() {
        ASSERT_TRUE(emu.Start()) << emu.ErrorText().toStdString();
        // AnswerTcp fills the dialog's TCP page with the emulator's port; the link must be up once
        // PressConnect returns.
        PressConnect([&](QWidget* d) { AnswerTcp(d, emu.TcpPort()); });
        ASSERT_TRUE(form->LinkConnected());
    }

    TPollState& State() { return form->DeviceLink->PollState; }
    uint16_t Image(int reg) { return State().RegImage[reg].load(); }
    QString Panel0() { return form->SB1->Panel(0)->Text(); }

    // The button, the thread and the status line agree on connected or not.
    void ExpectConnected(bool connected) {
        // Index 1 of MsgStr and ImageList1 holds the connected text and icon, index 0 the
        // disconnected ones; icons are compared by cache key.
        const int image = connected ? 1 : 0;
        EXPECT_EQ(form->TB_Connect->text(), MsgStr[image]);
        EXPECT_EQ(form->TB_Connect->toolTip(), MsgStr[image]);
        EXPECT_EQ(form->TB_Connect->icon().cacheKey(), form->ImageList1[image].cacheKey());
        EXPECT_EQ(form->DeviceLink->Opros_Contr->isRunning(), connected);
    }

    // Register 6 takes several values while the image follows the emulator.
    bool DistanceMoves() {
        std::set<uint16_t> seen;
        // Collects distinct values of register 6 until four are seen, showing the image keeps
        // being refreshed rather than holding one read; false if WaitUntil runs out of time first.
        return WaitUntil([&] {
            seen.insert(Image(6));
            return seen.size() >= 4;
        });
    }

    QTemporaryDir exeDir;
    MessageRecorder messages;
    EmulatorProcess emu;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm5> dialog;
};

TEST_F(LinkWindow, ConnectsOverTcpThroughTheDialogAndDisconnects) {
    ExpectConnected(false);
    ConnectTcp();
    ExpectConnected(true);
    EXPECT_EQ(State().LinkKind.load(), lkTcp);
    // Register 0 holding 0x0104 and register 5 holding 100 show that reads of the emulator have
    // reached the image.
    ASSERT_TRUE(WaitUntil([&] { return Image(0) == 0x0104 && Image(5) == 100; }));
    EXPECT_TRUE(DistanceMoves());
    // A second master writes register 18 behind the window's back; seeing 77 in the image shows
    // polling reads the device, not just its own writes.
    OutsideMaster outside(emu.TcpPort());
    ASSERT_TRUE(outside.Write(18, 77));
    EXPECT_TRUE(WaitUntil([&] { return Image(18) == 77; }));
    EXPECT_TRUE(WaitUntil([&] { return Panel0() == MsgStr[2]; }));  // "Устройство подключено"

    QTest::mouseClick(form->TB_Connect, Qt::LeftButton);
    ExpectConnected(false);
    EXPECT_EQ(Panel0(), MsgStr[3]);             // "Устройство отключено"
    EXPECT_EQ(State().LinkKind.load(), lkTcp);  // kept until the next connect
    // With the thread stopped, register 6 must not move during 100 ms of pumped events, and no
    // failed turn may have been counted.
    const uint16_t last = Image(6);
    Pump(100);
    EXPECT_EQ(Image(6), last);
    EXPECT_EQ(State().ErrCount.load(), 0u);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(LinkWindow, ConnectsOverRtuToTheEmulatorsPty) {
    // The emulator serves RTU only, on a pty linked as COM7 in the link folder, so the dialog's
    // port list must offer it.
    ASSERT_TRUE(emu.Start(
        {"--no-tcp", "--rtu", "--link-dir", ComLinkDir(), "--com", QString::number(kCom)}))
        << emu.ErrorText().toStdString();
    // QueueWrite must accept a write while no link is up.
    ASSERT_TRUE(form->DeviceLink->QueueWrite(17, 1250));
    PressConnect([](QWidget* d) {
        Control<QTabWidget>(d, "PC_Connect")->setCurrentWidget(Control<QWidget>(d, "TS_Uart"));
        auto* ports = Control<TPortComboBox>(d, "SelComPort");
        ports->showPopup();
        // Items are matched by "COM7 " with a trailing blank, yet once the popup is hidden the box
        // must show just "COM7".
        const int item = ports->findText(QStringLiteral("COM%1 ").arg(kCom), Qt::MatchStartsWith);
        EXPECT_GE(item, 0);
        ports->setCurrentIndex(item);
        ports->hidePopup();
        EXPECT_EQ(ports->currentText(), QStringLiteral("COM%1").arg(kCom));
        Control<QComboBox>(d, "SelSpeed")->setCurrentText("115200");
        QTest::mouseClick(Control<QPushButton>(d, "B_UART_Ok"), Qt::LeftButton);
    });
    ExpectConnected(true);
    EXPECT_EQ(State().LinkKind.load(), lkSerial);
    EXPECT_FALSE(dialog->USB_PortSelect);
    EXPECT_EQ(dialog->ComPort.Port, kCom);
    ASSERT_TRUE(WaitUntil([&] { return Image(0) == 0x0104 && Image(71) == 365; }));
    EXPECT_TRUE(DistanceMoves());
    // Queued before the connect, sent at the first good read.
    EXPECT_TRUE(WaitUntil([&] { return Image(17) == 1250; }));
    EXPECT_EQ(State().ErrCount.load(), 0u);
}

TEST_F(LinkWindow, CancellingOrClosingTheDialogLeavesTheWindowDisconnected) {
    // An earlier connect leaves its choice and counts behind.
    ConnectTcp();
    QTest::mouseClick(form->TB_Connect, Qt::LeftButton);
    // The earlier connect leaves StatConnect at 2 and ErrCount is forced to 5, so each dialog
    // answered without a choice below must visibly clear both the link kind and the count.
    ASSERT_EQ(dialog->StatConnect, 2);
    State().ErrCount = 5;

    const std::function<void(QWidget*)> answers[] = {
        Cancel,
        // The window's close box leaves StatConnect at 2; it is still no choice.
        [](QWidget* d) { d->close(); },
    };
    for (const auto& answer : answers) {
        PressConnect(answer);
        ExpectConnected(false);
        EXPECT_EQ(State().LinkKind.load(), lkNone);
        EXPECT_EQ(State().ErrCount.load(), 0u);
        // Set again so the next answer's reset is checked too.
        State().ErrCount = 5;
    }
}

TEST_F(LinkWindow, LostSensorKeepsTheWindowAnsweringAndPollingResumesAlone) {
    ConnectTcp();
    ASSERT_TRUE(WaitUntil([&] { return Image(0) == 0x0104; }));
    emu.Stop();
    // With the emulator gone every poll turn fails; twenty counted errors show the thread kept
    // trying while the button still reads connected.
    ASSERT_TRUE(WaitUntil([&] { return State().ErrCount.load() >= 20; }));
    EXPECT_FALSE(State().LinkOk.load());
    ExpectConnected(true);
    EXPECT_TRUE(WaitUntil([&] { return Panel0() == MsgStr[4]; }));  // "Нет связи"

    // Posted events keep being delivered while every turn fails.
    int delivered = 0;
    // Twenty zero-delay timers on the form check that the GUI thread still runs its events while
    // the turns fail.
    for (int i = 0; i < 20; ++i) QTimer::singleShot(0, form.get(), [&delivered] { ++delivered; });
    EXPECT_TRUE(WaitUntil([&] { return delivered == 20; }));
    // Only the prefix MsgStr[6] of panel 2 is compared; whatever follows it is not checked.
    EXPECT_EQ(form->SB1->Panel(2)->Text().left(MsgStr[6].size()), MsgStr[6]);

    // No click is made: LinkOk must come back on its own, after which the error count must stay
    // still for 200 ms.
    ASSERT_TRUE(emu.Restart()) << emu.ErrorText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return State().LinkOk.load(); }));
    EXPECT_TRUE(DistanceMoves());
    EXPECT_TRUE(WaitUntil([&] { return Panel0() == MsgStr[2]; }));
    const uint32_t errors = State().ErrCount.load();
    Pump(200);
    EXPECT_EQ(State().ErrCount.load(), errors);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

TEST_F(LinkWindow, ClosingOrDestroyingTheWindowWhilePollingNeitherHangsNorCrashes) {
    ASSERT_TRUE(emu.Start());
    // One round closes the window before destroying it, the other destroys it while the thread
    // still polls; each round ends with a fresh window.
    for (bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "closed" : "destroyed");
        PressConnect([&](QWidget* d) { AnswerTcp(d, emu.TcpPort()); });
        ASSERT_TRUE(WaitUntil([&] { return Image(0) == 0x0104; }));
        ASSERT_TRUE(form->DeviceLink->Opros_Contr->isRunning());
        if (closeFirst) {
            // close() must have stopped the polling thread by the time it returns and left
            // TurnDone set.
            EXPECT_TRUE(form->close());
            EXPECT_FALSE(form->DeviceLink->Opros_Contr->isRunning());
            EXPECT_TRUE(State().TurnDone.load());
        }
        DestroyWindow();
        // Events still queued are pumped after the window is gone, and the TCP link is closed
        // before the next window connects.
        Pump(50);
        TCP_Disconnect();
        MakeWindow();
    }
}

}  // namespace
