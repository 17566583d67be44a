// The scan tab on a real X server: the settings page with its captions and limits, the
// settings file at start-up and close, the figures following the edits, the CNC program
// through its save dialog, and the progress line of a running scan.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "ScanTestSupport.h"
#include "core/Global.h"
#include "scan/ScanTab.h"
#include "support/MessageRecorder.h"

namespace {

// Each test gets a fresh temporary folder, and `configDir` is a `Config/` folder inside it that
// does not exist until the tab creates it. `messages` collects what the code under test reports,
// so tests can expect exact warnings or none at all.
class ScanTabTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters because `ConfigFile` appends the file name directly.
        configDir = dir.path() + QStringLiteral("/Config/");
    }

    // The tab is shown and waited on until it is exposed, so sizes and visibility checks such as
    // `GroupBox1->height()` see laid-out widgets. `EXPECT_TRUE` is used rather than `ASSERT_TRUE`
    // because gtest's fatal assertions need a void function. An empty clock is passed through
    // unchanged.
    std::unique_ptr<TScanTab> Make(TMonotonicClock clock = {}) {
        auto tab = std::make_unique<TScanTab>(TScanTab::TOptions{configDir, std::move(clock)});
        tab->resize(900, 900);
        tab->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        return tab;
    }
    QString ConfigFile() const { return configDir + QStringLiteral("ConfigScan.cfg"); }

    // Presses "Создать УП" and answers the save dialog with `file` (empty: cancel).
    // Returns whether the dialog showed.
    static bool CreateProgram(TScanTab& tab, const QString& file) {
        // The button press runs the dialog inside a nested event loop, so `mouseClick` only
        // returns once the dialog has closed. The 5 ms timer fires inside that loop and answers
        // the dialog. `shown` keeps it from answering twice. If the tab refuses before opening the
        // dialog, `SD2` is never visible and `shown` stays false.
        bool shown = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (shown || !tab.SD2->isVisible()) return;
            shown = true;
            if (file.isEmpty()) {
                // Rejecting is the cancel path, so the tab must write nothing.
                tab.SD2->reject();
                return;
            }
            tab.SD2->selectFile(file);
            // The name is typed in as a user would: selectFile leaves a focused field alone.
            if (auto* name = tab.SD2->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(file);
            static_cast<QDialog*>(tab.SD2)->accept();
        });
        // The timer stops and is destroyed with `driver` when this function returns, so it cannot
        // touch a later dialog.
        driver.start(5);
        QTest::mouseClick(tab.B_CreateCNCProgramm, Qt::LeftButton);
        return shown;
    }

    // The texts the edits and lists show for a settings record.
    struct Shown {
        // UTF-8 texts as the edits show them. Numbers use a decimal comma, for example "0,3".
        const char *pulses, *yStep, *lengthX, *lengthY, *axisX, *axisY, *signal, *ext;
    };
    // Text fields are compared with `s`, while spin boxes, check boxes and the style are compared
    // with the record `c` itself. The group box is 177 px high when expanded and 18 px when
    // collapsed to its title.
    static void ExpectShows(const TScanTab& tab, const TScanConfig& c, const Shown& s) {
        EXPECT_EQ(tab.E_X_CntStpOn1mm->text(), QString::fromUtf8(s.pulses));
        EXPECT_EQ(tab.E_Y_step->text(), QString::fromUtf8(s.yStep));
        EXPECT_EQ(tab.E_L_Scan_X->text(), QString::fromUtf8(s.lengthX));
        EXPECT_EQ(tab.E_L_Scan_Y->text(), QString::fromUtf8(s.lengthY));
        EXPECT_EQ(tab.CB_AxesX->currentText(), QString::fromUtf8(s.axisX));
        EXPECT_EQ(tab.CB_AxesY->currentText(), QString::fromUtf8(s.axisY));
        EXPECT_EQ(tab.CB_ControlSignal->currentText(), QString::fromUtf8(s.signal));
        EXPECT_EQ(tab.E_NC_FileExt->text(), QString::fromUtf8(s.ext));
        EXPECT_EQ(tab.SE_DivX->value(), c.DivX);
        EXPECT_EQ(tab.SE_ScanSpeed->value(), c.ScanSpeed);
        EXPECT_EQ(tab.CB_Settings->isChecked(), c.SettingsExpanded);
        EXPECT_EQ(tab.GroupBox1->height(), c.SettingsExpanded ? 177 : 18);
        EXPECT_EQ(tab.CB_Invert_Axes_X->isChecked(), c.InvertX);
        EXPECT_EQ(tab.CB_Invert_Axes_Y->isChecked(), c.InvertY);
        EXPECT_EQ(tab.CB_Invert_Axes_Z->isChecked(), c.InvertZ);
        EXPECT_EQ(tab.StyleIndex(), c.StyleIndex);
    }
    // These are the texts for a default record, and they match `DefaultFields` in the support
    // header.
    static constexpr Shown DefaultsShown = {"1000", "0,3", "100",      "100",
                                            "X",    "Y",   "DIR/STEP", "nc"};

    QTemporaryDir dir;
    QString configDir;
    MessageRecorder messages;
};

// With 300 pulses per step and 1000 pulses per mm, the step is 300 / 1000 = 0.3 mm. At 5000 mm/min
// a 100 mm line takes 100 / 5000 × 60 = 1.2 s. The time fits the whole part of 100 / 0.3 plus one,
// giving 334 lines; 334 × 1.2 = 400.8 s is cut down to 00:06:40.
TEST_F(ScanTabTest, FirstStartWritesTheDefaultsAndShowsThem) {
    ASSERT_FALSE(QFile::exists(configDir));
    const auto tab = Make();
    EXPECT_EQ(ReadWholeFile(ConfigFile()), ConfigBytes(TScanConfig{}));
    ExpectShows(*tab, TScanConfig{}, DefaultsShown);
    EXPECT_EQ(tab->Label40->text(), QStringLiteral("0.3000000"));
    EXPECT_EQ(tab->P_MinTimeScan->text(), QStringLiteral("00:06:40"));
    EXPECT_DOUBLE_EQ(tab->Scan.StepX, 0.3);
    EXPECT_DOUBLE_EQ(tab->Scan.SecPerLine, 1.2);
    // No lines have been scanned yet, and the scan button starts unpressed.
    EXPECT_EQ(tab->Label51->text(), QStringLiteral("0"));
    EXPECT_FALSE(tab->SB_Record->isChecked());
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// One copy is cut short at 56 bytes and one has a single byte set to 0xFF. Each must be
// overwritten by the default record, with the X axis list back at its first entry. Neither may
// produce a message.
TEST_F(ScanTabTest, TruncatedOrDamagedFileIsReplacedByTheDefaults) {
    QByteArray noAxis = ConfigBytes(TScanConfig{});
    noAxis[42] = char(0xFF);
    for (const QByteArray& damaged : {ConfigBytes(TScanConfig{}).left(56), noAxis}) {
        ASSERT_TRUE(QDir().mkpath(configDir));
        ASSERT_TRUE(WriteWholeFile(ConfigFile(), damaged));
        const auto tab = Make();
        EXPECT_EQ(ReadWholeFile(ConfigFile()), ConfigBytes(TScanConfig{}));
        EXPECT_EQ(tab->CB_AxesX->currentIndex(), 0);
    }
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// Axis indices 3 and 5 select "A" and "C" in the list X, Y, Z, A, B, C. Control signal 1 selects
// the second entry. Non-whole numbers such as 2500.5 come back with a decimal comma.
TEST_F(ScanTabTest, FileWithOtherValuesComesBackWhole) {
    TScanConfig other = OtherScanConfig();
    ASSERT_TRUE(WriteScanConfigFile(ConfigFile(), other));

    const auto tab = Make();
    ExpectShows(*tab, other, {"2500,5", "0,125", "-12,75", "300", "A", "C", "Энкодер A/B", "txt"});

    // At close the frame hands in the style it shows; everything else is the controls'.
    QFile::remove(ConfigFile());
    // Style 2 is the value `OtherScanConfig` holds, so the saved bytes must equal the original
    // record.
    tab->SetStyleIndex(2);
    tab->SaveScanConfig();
    EXPECT_EQ(ReadWholeFile(ConfigFile()), ConfigBytes(other));

    tab->SetStyleIndex(-1);  // no style selected: kept in the field's low bits
    tab->E_Y_step->setText(QStringLiteral("abc"));  // does not parse: stored as 0
    tab->SaveScanConfig();
    // -1 cut to 16 bits is 0xFFFF, which is 65535.
    other.StyleIndex = 65535;
    other.YStep = 0;
    EXPECT_EQ(ReadWholeFile(ConfigFile()), ConfigBytes(other));
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// Creating the folder fails, and the same warning appears once at start-up and again on each save.
// The controls still show the defaults.
TEST_F(ScanTabTest, UnwritableConfigFolderReportsAndKeepsTheDefaults) {
    // The folder's name is taken by a file.
    ASSERT_TRUE(WriteWholeFile(dir.path() + QStringLiteral("/Config"), "x"));
    const auto tab = Make();
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[27]});
    ExpectShows(*tab, TScanConfig{}, DefaultsShown);
    tab->SaveScanConfig();
    EXPECT_EQ(messages.Warnings(), (QStringList{MsgText[27], MsgText[27]}));
}

TEST_F(ScanTabTest, PageCaptionsLimitsAndNames) {
    const auto tab = Make();
    EXPECT_EQ(tab->PC_3D->count(), 2);
    EXPECT_EQ(tab->PC_3D->tabText(0), QStringLiteral("Настройка и сканирование"));
    EXPECT_EQ(tab->PC_3D->widget(0), tab->TS_ConfigAndScan);
    EXPECT_EQ(tab->PC_3D->tabText(1), QStringLiteral("Обработка данных"));
    // The processing page must use `FilterDataLayout` as its own layout.
    EXPECT_EQ(tab->TS_FilterData->layout(), static_cast<QLayout*>(tab->FilterDataLayout));
    EXPECT_EQ(tab->GB_ConfigScan->title(), QStringLiteral("Настройка параметров сканирования:"));
    EXPECT_EQ(tab->RG_SignalControl->title(), QStringLiteral("Сигналы управления:"));
    EXPECT_EQ(tab->CB_Settings->text(), QStringLiteral("Настройка подключения датчика:"));
    EXPECT_EQ(tab->B_CreateCNCProgramm->text(), QStringLiteral("Создать УП"));
    EXPECT_EQ(tab->SB_Record->text(), QStringLiteral("Сканирование"));
    EXPECT_TRUE(tab->SB_Record->isCheckable());
    EXPECT_EQ(tab->CB_Invert_Axes_X->text(), QStringLiteral("Инверсия оси X"));
    EXPECT_EQ(tab->CB_Invert_Axes_Y->text(), QStringLiteral("Инверсия оси Y"));
    EXPECT_EQ(tab->CB_Invert_Axes_Z->text(), QStringLiteral("Инверсия оси Z"));

    QStringList labels;
    // Labels are searched over every descendant, so a caption only needs to exist somewhere in the
    // tab.
    for (const QLabel* l : tab->findChildren<QLabel*>()) labels << l->text();
    for (const char* caption :
         {"Ось X (делитель импульсов):", "Факт. шаг сканирования (мм):",
          "Ось Y (шаг сканирования в мм):", "Длина сканирования по X (мм):",
          "Длина сканирования по Y (мм):", "Скорость сканир. (мм/мин):",
          "Минимальное время сканирования:", "Кол-во строк:", "Ось X (кол. имп. на 1 мм):",
          "Привязка оси датчика по X:", "Привязка оси датчика по Y:", "Расширение файла УП:",
          "Размер X:", "Размер Y:", "Размер Z:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;

    const QStringList axes = {"X", "Y", "Z", "A", "B", "C"};
    for (const QComboBox* box : {tab->CB_AxesX, tab->CB_AxesY}) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        EXPECT_EQ(items, axes);
    }
    EXPECT_EQ(tab->CB_ControlSignal->count(), 2);
    EXPECT_EQ(tab->SE_DivX->minimum(), 1);
    EXPECT_EQ(tab->SE_DivX->maximum(), 65535);
    EXPECT_EQ(tab->SE_ScanSpeed->minimum(), 1);
    EXPECT_EQ(tab->SE_ScanSpeed->maximum(), 65535);
    EXPECT_EQ(tab->E_NC_FileExt->maxLength(), 3);

    QList<QWidget*> controls;
    // The loop gathers interactive widgets in the tab's own window. It skips Qt's internal `qt_`
    // widgets and the inner parts of spin boxes, combo boxes and tab widgets, which carry no names
    // of their own.
    for (QWidget* w : tab->findChildren<QWidget*>(Qt::FindChildrenRecursively))
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QProgressBar*>(w) || qobject_cast<QTabWidget*>(w))
            if (w->window() == tab.get() && !w->objectName().startsWith(u"qt_") &&
                w->parentWidget() && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()) &&
                !qobject_cast<QComboBox*>(w->parentWidget()) &&
                !qobject_cast<QTabWidget*>(w->parentWidget()))
                controls << w;
    // The lower bound stops the filter above from passing the test by dropping every widget.
    EXPECT_GE(controls.size(), 20);
    for (const QWidget* w : controls)
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
}

// The check box must stay visible once collapsed, since it is the only way to open the group
// again.
TEST_F(ScanTabTest, SettingsGroupCollapsesToItsTitle) {
    const auto tab = Make();
    QTest::mouseClick(tab->CB_Settings, Qt::LeftButton);
    EXPECT_FALSE(tab->CB_Settings->isChecked());
    EXPECT_EQ(tab->GroupBox1->height(), 18);
    EXPECT_FALSE(tab->P_SettingsBody->isVisible());
    EXPECT_TRUE(tab->CB_Settings->isVisible());
    QTest::mouseClick(tab->CB_Settings, Qt::LeftButton);
    EXPECT_EQ(tab->GroupBox1->height(), 177);
    EXPECT_TRUE(tab->E_NC_FileExt->isVisible());
}

TEST_F(ScanTabTest, FiguresFollowTheEdits) {
    const auto tab = Make();
    const struct {
        const char* name;
        QLineEdit* TScanTab::*edit;
        const char* text;
        const char* step;
        const char* time;
    } cases[] = {
        {"pulses 0", &TScanTab::E_X_CntStpOn1mm, "0", "???", "00:06:40"},
        {"pulses 600", &TScanTab::E_X_CntStpOn1mm, "600", "0.5000000", "00:06:40"},
        {"Y step 0", &TScanTab::E_Y_step, "0", "0.3000000", "???"},
        {"Y step 1", &TScanTab::E_Y_step, "1", "0.3000000", "00:02:01"},
        {"negative X length", &TScanTab::E_L_Scan_X, "-100", "0.3000000", "???"},
        {"X length with a point", &TScanTab::E_L_Scan_X, "100.5", "0.3000000", "00:06:42"},
        {"negative Y length", &TScanTab::E_L_Scan_Y, "-100", "0.3000000", "???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tab->E_X_CntStpOn1mm->setText(QStringLiteral("1000"));
        tab->E_Y_step->setText(QStringLiteral("0,3"));
        tab->E_L_Scan_X->setText(QStringLiteral("100"));
        tab->E_L_Scan_Y->setText(QStringLiteral("100"));
        // The member pointer picks which edit this case types into.
        QLineEdit* edit = (*tab).*(c.edit);
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.text));
        EXPECT_EQ(tab->Label40->text(), QString::fromUtf8(c.step));
        EXPECT_EQ(tab->P_MinTimeScan->text(), QString::fromUtf8(c.time));
    }
    tab->E_X_CntStpOn1mm->setText(QStringLiteral("1000"));
    // The step follows the divider: 600 / 1000 = 0.6 mm.
    tab->SE_DivX->setValue(600);
    EXPECT_EQ(tab->Label40->text(), QStringLiteral("0.6000000"));
    EXPECT_DOUBLE_EQ(tab->Scan.StepX, 0.6);
    // The time per line follows the speed: 100 / 2500 × 60 = 2.4 s.
    tab->SE_ScanSpeed->setValue(2500);
    EXPECT_DOUBLE_EQ(tab->Scan.SecPerLine, 2.4);
}

// A Y step of 0 makes the tab refuse with a warning before any dialog opens, and no file may
// appear.
TEST_F(ScanTabTest, InvalidSettingsRefuseTheProgramWithoutADialog) {
    const auto tab = Make();
    tab->E_Y_step->setText(QStringLiteral("0"));
    EXPECT_FALSE(CreateProgram(*tab, dir.path() + QStringLiteral("/never")));
    EXPECT_EQ(messages.Warnings(), QStringList{QStringLiteral("Параметры заданы неверно")});
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/never.nc")));
}

TEST_F(ScanTabTest, ProgramIsWrittenThroughTheSaveDialog) {
    const auto tab = Make();
    // The chosen name has no suffix, so the file written must be `sweep.nc` through the dialog's
    // default suffix.
    const QString chosen = dir.path() + QStringLiteral("/sweep");
    ASSERT_TRUE(CreateProgram(*tab, chosen));
    EXPECT_EQ(tab->SD2->nameFilters(), QStringList{QStringLiteral("G-code file (.nc) (*.nc)")});
    EXPECT_EQ(tab->SD2->defaultSuffix(), QStringLiteral("nc"));
    EXPECT_EQ(ReadWholeFile(chosen + QStringLiteral(".nc")),
              ReadWholeFile(ScanTestData("DefaultProgram.nc")));

    // The filter follows the extension edit on every press; cancel writes nothing.
    tab->E_NC_FileExt->setText(QStringLiteral("tap"));
    // A cancelled dialog still counts as shown. The filter and suffix must already follow the new
    // extension "tap".
    ASSERT_TRUE(CreateProgram(*tab, {}));
    EXPECT_EQ(tab->SD2->nameFilters(), QStringList{QStringLiteral("G-code file (.tap) (*.tap)")});
    EXPECT_EQ(tab->SD2->defaultSuffix(), QStringLiteral("tap"));
    EXPECT_TRUE(messages.Entries().isEmpty());

    // A folder that is not there: the write fails and says so.
    ASSERT_TRUE(WriteWholeFile(dir.path() + QStringLiteral("/blocker"), "x"));
    ASSERT_TRUE(CreateProgram(*tab, dir.path() + QStringLiteral("/blocker/sweep.tap")));
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[27]});
}

TEST_F(ScanTabTest, ProgressLineOfARunningScan) {
    double now = 0;
    // The lambda reads `now` by reference, so each tick below moves the tab's clock.
    const auto tab = Make([&now] { return now; });
    // What a scan start does: the bar at 0 with the planned line count, the estimate set.
    tab->PB1->setRange(0, 10);
    tab->PB1->setValue(0);
    tab->Scan.SecPerLine = 2;
    const struct {
        double now;
        int64_t lines;
        int position;
        const char* info;
    } ticks[] = {
        {100, 1, 1, "Осталось:  00:00:18"},
        {106, 3, 3, "Осталось:  00:00:21"},
        {144, 12, 10, "Осталось:  00:00:00"},
    };
    for (const auto& t : ticks) {
        now = t.now;
        tab->UpdateScanProgress(t.lines);
        EXPECT_EQ(tab->PB1->value(), t.position);
        EXPECT_EQ(tab->Label51->text(), QString::number(t.lines));
        EXPECT_EQ(tab->P_Info->text(), QString::fromUtf8(t.info));
    }
    EXPECT_DOUBLE_EQ(tab->Scan.SecPerLine, 4.0);
}

}  // namespace
