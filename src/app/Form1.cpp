#include "app/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "app/AboutBox.h"
#include "app/CaptionPanel.h"
#include "app/PageControl.h"
#include "app/RepaintThrottle.h"
#include "app/StatusPanels.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "monitor/DistanceTab.h"
#include "plugins/PluginCore.h"
#include "plugins/PluginGroup.h"
#include "scan/ScanTab.h"
#include "scene/CaseObjects3D.h"
#include "storage/StorageTab.h"

TForm1::TForm1(const TRegImageAllocator& allocateRegImage, QWidget* parent)
    : QMainWindow(parent), DeviceLink(std::make_unique<TDeviceLink>(allocateRegImage)) {
    setObjectName(QStringLiteral("Form1"));
    BuildLeftColumn();
    BuildPages();
    BuildStatusBar();
    BuildTimers();

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("P_Main"));
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(P_LeftColumn);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    FormCreate();
    ConnectHandlers();
    // At most 25 frames a second, however fast the monitor turns come.
    new TRepaintThrottle(this, 40);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    SG1->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Регистр"),
                                    QStringLiteral("Параметр"), QStringLiteral("Значение")});
    TB_Connect->setText(MsgStr[0]);
    TB_Connect->setToolTip(MsgStr[0]);

    // The service tab is never shown; work starts on the distance tab.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Service), false);
    PageControl1->setCurrentIndex(0);

    // PointFormat is a fixed "." format and ExeDir is derived from the executable on
    // demand (Paths.h), so only the caption is left to set.
    setWindowTitle(QStringLiteral("DId"));

    // The polling thread, created stopped with the link, gets the refresh operations;
    // the status line is drawn once.
    ConnectLinkHandlers();
    UpdateStatusLine();

    // Grid widths, then the menus and the menu chooser. The grid itself is filled for
    // the first menu right after the chooser.
    const int widths[] = {26, 48, 200, 100};
    for (int c = 0; c < 4; ++c) SG1->setColumnWidth(c, widths[c]);
    FillMenuSel();
    FillParamGrid(CB_MenuSel->currentIndex());

    // The 3D view creates its rendering context and sets its logo to -25 degrees.
    CaseObjects3D1 = new TCaseObjects3D(P_3DModel);
    P_3DModel->layout()->addWidget(CaseObjects3D1);
    SetupMainScene(*CaseObjects3D1);
    PluginGroup->SetStyleNameSource([this] { return CB_Styles->currentText(); });
    PluginGroup->ScanPlugins(PluginsDir());

    CB_Styles->setVisible(true);
    FillStyleList();

    // The scan tab read its settings file when it was built; its style index goes
    // through the ordinary style change, and one naming no item selects "Windows".
    // Restoring the saved look is no change by the user: it owes no restart warning.
    const int styleIndex = TabSheet_3D->StyleIndex();
    CB_Styles->setCurrentIndex(styleIndex < CB_Styles->count() ? styleIndex : 0);
    StyleWarningShown = true;
    CB_StylesChange();

    DeviceLink->PollState.Writes.Take();  // the write queue starts empty
    StyleWarningShown = false;            // the style warning is owed once per run
}

void TForm1::ConnectHandlers() {
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(CB_ChangeSize, &QCheckBox::toggled, this, [this] { CB_ChangeSizeClick(); });
    connect(CB_VibrationChangeSize, &QCheckBox::toggled, this,
            [this] { CB_VibrationChangeSizeClick(); });
    connect(P_Increase, &TCaptionPanel::Click, this, [this] { P_IncreaseClick(); });
    connect(P_VibrationIncrease, &TCaptionPanel::Click, this,
            [this] { P_VibrationIncreaseClick(); });
    connect(Timer3DLogo, &QTimer::timeout, this, [this] { Timer3DLogoTimer(); });
    connect(TB_About, &QToolButton::clicked, this, [this] { TB_AboutClick(); });
    connect(TB_Connect, &QToolButton::clicked, this, [this] { TB_ConnectClick(); });
    // Only a pick by the user changes the look; filling the list does not.
    connect(CB_Styles, &QComboBox::activated, this, [this] { CB_StylesChange(); });
    // Only a pick by the user refills the grid; filling the chooser does not.
    connect(CB_MenuSel, &QComboBox::activated, this, [this] { CB_MenuSelChange(); });
    connect(SG1, &QTableWidget::cellDoubleClicked, this, [this] { SG1DblClick(); });
    SB1->OnDrawPanel = [this](TStatusPanels& bar, TStatusPanel& panel, QPainter& painter,
                              const QRect& rect) { SB1DrawPanel(bar, panel, painter, rect); };
}

void TForm1::SetLeftColumnWidth(int width) {
    leftColumnWidth = width;
    P_LeftColumn->setFixedWidth(width);
    P_LeftColumn->setVisible(width > 0);
}

void TForm1::ApplyLeftColumnRule() {
    const QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Dis) {
        // The distance tab always shows the menus and the grid.
        SetLeftColumnWidth(LeftColumnFullWidth);
    } else if (page == TabSheet_3D || page == TabSheet_DataStorage) {
        SetLeftColumnWidth(CB_ChangeSize->isChecked() ? 0 : LeftColumnFullWidth);
    }
}

void TForm1::PageControl1Change() {
    const QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet_Dis) {
        Timer3DLogo->stop();
    } else if (page == TabSheet_3D) {
        Timer3DLogo->start();
    } else if (page == TabSheet_DataStorage) {
        Timer3DLogo->stop();
    }
    ApplyLeftColumnRule();
}

void TForm1::SetEnlarged(bool on) {
    // Each box's toggle handler sets the other; setting an unchanged box does nothing,
    // so the mirror stops after one round.
    CB_ChangeSize->setChecked(on);
    CB_VibrationChangeSize->setChecked(on);
    ApplyLeftColumnRule();
}

void TForm1::CB_ChangeSizeClick() { SetEnlarged(CB_ChangeSize->isChecked()); }

void TForm1::CB_VibrationChangeSizeClick() { SetEnlarged(CB_VibrationChangeSize->isChecked()); }

void TForm1::P_IncreaseClick() { CB_ChangeSize->toggle(); }

void TForm1::P_VibrationIncreaseClick() { CB_VibrationChangeSize->toggle(); }

void TForm1::Timer3DLogoTimer() { MainSceneLogoTick(*CaseObjects3D1); }

void TForm1::TB_AboutClick() {
    if (AboutBox) AboutBox->exec();
}

void TForm1::FillStyleList() {
    Styles = ReadStyleList(StylesDir());
    const QSignalBlocker quiet(CB_Styles);
    CB_Styles->clear();
    for (const TStyleEntry& style : Styles) CB_Styles->addItem(style.Name);
    CB_Styles->setCurrentIndex(0);  // "Windows"
}

void TForm1::CB_StylesChange() {
    const int index = CB_Styles->currentIndex();
    if (index < 0 || index >= Styles.size()) return;
    if (!StyleWarningShown) {
        StyleWarningShown = true;
        ShowWarningBox(MsgText[28]);
    }
    // "Windows" has an empty sheet: back to the built-in look.
    qApp->setStyleSheet(Styles[index].Sheet);
    // The new look re-creates the 3D view's window: its GL resources are built again
    // on the next paint.
    MainSceneStyleChanged(*CaseObjects3D1);
    // Open plug-in windows were made in the old look: they are closed.
    PluginHost->TerminatePlugins();
}

bool TForm1::FormCloseQuery() {
    DeviceLink->PollState.PollMode = pmMonitor;
    Timer3DLogo->stop();
    TabSheet_DataStorage->StopTimers();
    // The polling thread is stopped here, twice, pumping events while it waits so a
    // call it has made into this thread can finish.
    DeviceLink->StopPolling();
    DeviceLink->StopPolling();
    return true;
}

void TForm1::FormClose() {
    PluginHost->TerminatePlugins();
    PluginGroup->FreePlugins();
    TabSheet_3D->SetStyleIndex(CB_Styles->currentIndex());
    TabSheet_3D->SaveScanConfig();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const bool nowMinimised = windowState().testFlag(Qt::WindowMinimized);
    if (nowMinimised == minimised) return;
    minimised = nowMinimised;
    if (minimised)
        ApplicationEvents1Minimize();
    else
        ApplicationEvents1Restore();
}

void TForm1::ApplicationEvents1Minimize() { SendWindowStateToPlugins(1); }

void TForm1::ApplicationEvents1Restore() { SendWindowStateToPlugins(0); }

void TForm1::SendWindowStateToPlugins(int32_t state) {
    if (state == 1)
        PluginGroup->ApplicationEvents1Minimize();
    else
        PluginGroup->ApplicationEvents1Restore();
}

void TForm1::RebuildWorkObject() {
    // TODO: rebuild scene object 1 from the scan tab's WorkLines once the scene offers
    // building an object from triangles (the model-building work); until then a plug-in's
    // change shows in its own window only.
}
