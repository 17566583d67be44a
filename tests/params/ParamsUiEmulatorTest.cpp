// The parameter grid and the edit dialog against the sensor emulator over loopback TCP:
// the grid decodes the registers the polling thread reads, and edits land on the sensor
// (checked by a second Modbus master of our own).

#include <QToolButton>
#include <cmath>

#include "ParamsUiSupport.h"
#include "core/NumberFormat.h"
#include "link/ConfigConection.h"
#include "link/ModBus.h"
#include "monitor/DistanceTab.h"
#include "monitor/MonitorWidgets.h"
#include "support/ConnectDialogDriver.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"
#include "support/emulator/EmulatorProcess.h"
#include "support/emulator/OutsideMaster.h"

namespace {

class ParamsUiEmulator : public ParamsUiFixture {
protected:
    void SetUp() override {
        ParamsUiFixture::SetUp();
        ShownForm();
        link = std::make_unique<TForm5>(form.get());
        form->Form5 = link.get();
        ASSERT_TRUE(emu.Start()) << emu.ErrorText().toStdString();
    }
    void TearDown() override {
        if (form && form->LinkConnected()) QTest::mouseClick(form->TB_Connect, Qt::LeftButton);
        link.reset();
        ParamsUiFixture::TearDown();
        TCP_Disconnect();
    }
    // Connects through the connection dialog's Ethernet page.
    void ConnectTcp() {
        ASSERT_TRUE(PressConnect(form->TB_Connect, link.get(),
                                 [&](QWidget* d) { AnswerTcp(d, emu.TcpPort()); }));
        ASSERT_TRUE(form->LinkConnected());
    }

    EmulatorProcess emu;
    std::unique_ptr<TForm5> link;
};

TEST_F(ParamsUiEmulator, GridDecodesTheSensorsRegistersAndDistanceFollowsRegisterSix) {
    OutsideMaster master(emu.TcpPort());
    // Bits above the field of register 23 in the first menu, where only the low four
    // bits are the filter setting.
    ASSERT_TRUE(master.Write(23, 0x0013));
    ConnectTcp();
    ASSERT_TRUE(WaitUntil([&] { return ValueCell(23) == "Максимальная фильтрация"; }))
        << ValueCell(23).toStdString();
    const struct {
        uint16_t adr;
        const char* text;
    } cells[] = {
        {0, "1 . 4"},       // two bytes
        {3, "57920 "},      // unsigned, empty unit
        {13, "10,00 кГц"},  // unsigned with divisor and unit
        {71, "36,5 °C"},    // signed with divisor
        {51, "192 . 168"}, {72, "Вкл. без подогрева (Контроль температуры без подогрева)"},
    };
    for (const auto& c : cells) EXPECT_EQ(ValueCell(c.adr), QString::fromUtf8(c.text)) << c.adr;
    // The control menu takes the whole word: no item has the key 19.
    PickMenu(2);
    EXPECT_TRUE(WaitUntil([&] { return ValueCell(23) == "19 Enum Invalid"; }))
        << ValueCell(23).toStdString();
    PickMenu(0);

    // The read-out and the newest chart point show register 6 in mm (range 100 mm).
    const int before = form->TabSheet_Dis->DistanceHistory.Count();
    ASSERT_TRUE(
        WaitUntil([&] { return form->TabSheet_Dis->DistanceHistory.Count() >= before + 5; }));
    const double newest = form->TabSheet_Dis->DistanceHistory.Points().back().Mm;
    const double counts = newest * 32768.0 / 100.0;
    EXPECT_NEAR(counts, std::round(counts), 1e-6);
    EXPECT_EQ(form->findChild<QLabel*>("P_Distance")->text(),
              PointFormat.FormatFixed(newest, 5) + " мм");
    EXPECT_DOUBLE_EQ((form->TabSheet_Dis->Series1->data()->constEnd() - 1)->value, newest);
    EXPECT_EQ(form->TabSheet_Dis->Ch1->yAxis->range().upper, 100);
}

TEST_F(ParamsUiEmulator, EditsLandOnTheSensor) {
    MessageRecorder messages;
    ConnectTcp();
    ASSERT_TRUE(WaitUntil([&] { return ValueCell(17) == "1,00 кГц"; }));
    OutsideMaster master(emu.TcpPort());

    EXPECT_TRUE(EditRow(17, [&] {
        Type(InDialog<QLineEdit>("E1"), "12,5");
        QTest::keyClick(InDialog<QLineEdit>("E1"), Qt::Key_Return);
    }));
    EXPECT_TRUE(WaitUntil([&] { return master.Read(17) == 1250; }));
    EXPECT_TRUE(WaitUntil([&] { return ValueCell(17) == "12,50 кГц"; }));

    // The masked enumeration keeps the register's other bits.
    ASSERT_TRUE(master.Write(23, 0x0013));
    ASSERT_TRUE(WaitUntil([&] { return ValueCell(23) == "Максимальная фильтрация"; }));
    EXPECT_TRUE(EditRow(23, [&] {
        InDialog<QComboBox>("CB1")->setCurrentIndex(1);
        QTest::mouseClick(InDialog<QPushButton>("B_Change"), Qt::LeftButton);
    }));
    EXPECT_TRUE(WaitUntil([&] { return master.Read(23) == 0x0011; }));

    // Two bytes, on a plain row and on a protected one (unlocked by 16 := 5 first).
    for (const uint16_t adr : {51, 58}) {
        EXPECT_TRUE(EditRow(adr, [&] {
            InDialog<QSpinBox>("SE1")->setValue(1);
            InDialog<QSpinBox>("SE2")->setValue(2);
            QTest::mouseClick(InDialog<QPushButton>("B_Change"), Qt::LeftButton);
        })) << adr;
        EXPECT_TRUE(WaitUntil([&] { return master.Read(adr) == 258; })) << adr;
    }
    // The sensor refused nothing: a refused write would count as a link error.
    EXPECT_EQ(form->DeviceLink->PollState.ErrCount.load(), 0u);

    // A read-only row never reaches the sensor.
    EXPECT_FALSE(EditRow(71, [this] { dialog->reject(); }));
    EXPECT_EQ(messages.Warnings(), QStringList{"Параметр только для чтения"});
    EXPECT_TRUE(messages.PlainMessages().isEmpty());
}

}  // namespace
