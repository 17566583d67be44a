// Building the frame: the left column, the tab pages with their enlarge strips, the
// status bar and the 3D tab's timers. The distance and storage tabs build themselves.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/CaptionPanel.h"
#include "app/Form1.h"
#include "app/FrameImages.h"
#include "app/PageControl.h"
#include "app/StatusPanels.h"
#include "monitor/DistanceTab.h"
#include "plugins/PluginCore.h"
#include "plugins/PluginGroup.h"
#include "scan/ScanTab.h"
#include "storage/StorageTab.h"
#include "widgets/Named.h"

namespace {

// Buttons have a fixed height of 38 and are at least 120 wide.
constexpr QSize ToolButtonSize(120, 38);
constexpr int EnlargeStripHeight = 25;

QToolButton* MakeToolButton(QToolBar* bar, const char* name, const QIcon& icon) {
    auto* button = Named(new QToolButton(bar), name);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFixedHeight(ToolButtonSize.height());
    button->setMinimumWidth(ToolButtonSize.width());
    bar->addWidget(button);
    return button;
}

// The strip "Увеличить область" with its check box in the leading blanks of the caption.
TCaptionPanel* MakeEnlargeStrip(QWidget* parent, const char* panelName, const char* boxName,
                                QCheckBox*& box) {
    // The leading blanks in the caption leave room for the check box, which the layout puts 6
    // pixels in from the left.
    auto* panel =
        Named(new TCaptionPanel(QStringLiteral("       Увеличить область"), parent), panelName);
    panel->setFixedHeight(EnlargeStripHeight);
    // The box is returned through the reference parameter, so the caller's member pointer is set
    // before the strip is placed.
    box = Named(new TPanelCheckBox(QStringLiteral("Расширить область"), panel), boxName);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    // The stretch keeps the box at the left edge instead of centring it.
    layout->addStretch(1);
    return panel;
}

}  // namespace

void TForm1::BuildLeftColumn() {
    P_LeftColumn = Named(new QWidget, "P_LeftColumn");
    // Starts at full width, matching leftColumnWidth's initial value; SetLeftColumnWidth changes
    // it later.
    P_LeftColumn->setFixedWidth(LeftColumnFullWidth);
    auto* column = new QVBoxLayout(P_LeftColumn);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(4);

    // ShowConnectButton indexes this list directly as 0 and 1, so DrawToolImage must keep connect
    // and disconnect as its first two images.
    for (int i = 0; i < ToolImageCount; ++i) ImageList1.append(QIcon(DrawToolImage(i)));

    ToolBar1 = Named(new QToolBar(P_LeftColumn), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    // No text here; FormCreate sets the caption and tooltip from MsgStr[0].
    TB_Connect = MakeToolButton(ToolBar1, "TB_Connect", ImageList1[tiConnect]);
    ToolBar1->addSeparator();  // divider
    TB_About = MakeToolButton(ToolBar1, "TB_About", ImageList1[tiAbout]);
    TB_About->setText(QStringLiteral("О программе..."));
    TB_About->setToolTip(QStringLiteral("О программе..."));
    auto* gap = new QWidget(ToolBar1);  // separator: space before the style chooser
    gap->setFixedWidth(8);
    ToolBar1->addWidget(gap);
    // Left empty here; FillStyleList fills it with its signals blocked.
    CB_Styles = Named(new QComboBox(ToolBar1), "CB_Styles");
    CB_Styles->setMaxVisibleItems(40);
    CB_Styles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CB_Styles->setMinimumContentsLength(10);
    CB_Styles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ToolBar1->addWidget(CB_Styles);
    column->addWidget(ToolBar1);

    GB_MenuSel = Named(new QGroupBox(QStringLiteral("Меню параметров:")), "GB_MenuSel");
    CB_MenuSel = Named(new QComboBox(GB_MenuSel), "CB_MenuSel");
    CB_MenuSel->setMaxVisibleItems(20);
    auto* menuLayout = new QVBoxLayout(GB_MenuSel);
    menuLayout->addWidget(CB_MenuSel);
    column->addWidget(GB_MenuSel);

    GB_CurrentParams =
        Named(new QGroupBox(QStringLiteral("Текущие параметры:")), "GB_CurrentParams");
    // Starts with no rows; FormCreate sets the four headers and column widths, and FillParamGrid
    // adds the rows.
    SG1 = Named(new QTableWidget(0, 4, GB_CurrentParams), "SG1");
    SG1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Read-only; a double-click reaches SG1DblClick instead of an editor.
    SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With no scroll bars, the grid shows only what the column's width and height allow.
    SG1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1->verticalHeader()->hide();
    SG1->horizontalHeader()->setSectionsClickable(false);
    SG1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SG1->horizontalHeader()->setStretchLastSection(false);
    SG1->setWordWrap(false);
    auto* gridLayout = new QVBoxLayout(GB_CurrentParams);
    gridLayout->addWidget(SG1);
    // Stretch factor 1 gives the grid all height the tool bar and menu chooser leave.
    column->addWidget(GB_CurrentParams, 1);
}

void TForm1::BuildPages() {
    PageControl1 = Named(new TPageControl(TabWidth), "PageControl1");
    PageControl1->tabBar()->setObjectName(QStringLiteral("PageControl1_TabBar"));
    PageControl1->setIconSize(QSize(16, 16));

    TabSheet_Dis = new TDistanceTab;
    TabSheet_Service = Named(new QWidget, "TabSheet_Service");

    // The scan tab loads its settings file as it is built; the view and its enlarge
    // strip stay the frame's and go into the tab's view column.
    TabSheet_3D = Named(new TScanTab, "TabSheet_3D");
    P_Increase = MakeEnlargeStrip(TabSheet_3D, "P_Increase", "CB_ChangeSize", CB_ChangeSize);
    // Added before P_3DModel, so the enlarge strip sits above the 3D view.
    TabSheet_3D->ViewArea->addWidget(P_Increase);
    P_3DModel = Named(new QWidget(TabSheet_3D), "P_3DModel");
    P_3DModel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The layout is parented to P_3DModel, so its layout() returns it; FormCreate adds the 3D view
    // there.
    new QVBoxLayout(P_3DModel);
    P_3DModel->layout()->setContentsMargins(0, 0, 0, 0);
    TabSheet_3D->ViewArea->addWidget(P_3DModel, 1);

    // Callbacks the plug-in host calls back into this window; each lambda captures this.
    TPluginHostEvents events;
    events.RebuildWorkObject = [this] { RebuildWorkObject(); };
    events.Progress = [this](int percent) { TabSheet_3D->PB1->setValue(percent); };
    events.SetInfo = [this](const QString& text) { TabSheet_3D->P_Info->setText(text); };
    // Shows the window and pumps pending events so it appears during long plug-in work.
    events.ShowAndProcess = [this] {
        show();
        QCoreApplication::processEvents();
    };
    events.Focus = [this] {
        activateWindow();
        setFocus();
    };
    events.Show = [this] { show(); };
    // The host keeps the scan tab's WorkLines and NormalizedLines, so it has to be made after
    // TabSheet_3D.
    PluginHost = std::make_unique<TPluginHost>(TabSheet_3D->Scan.WorkLines,
                                               TabSheet_3D->Scan.NormalizedLines, events);
    // The group works over *PluginHost, so it has to come after the host exists.
    PluginGroup = Named(new TPluginGroup(*PluginHost, TabSheet_3D->TS_FilterData), "PluginGroup");
    TabSheet_3D->FilterDataLayout->addWidget(PluginGroup, 1);

    // DeviceLink is built in the constructor's initialiser list, before BuildPages runs, so the
    // storage tab can record through it.
    TabSheet_DataStorage = new TStorageTab(*DeviceLink);
    P_VibrationIncrease = MakeEnlargeStrip(TabSheet_DataStorage, "P_VibrationIncrease",
                                           "CB_VibrationChangeSize", CB_VibrationChangeSize);
    TabSheet_DataStorage->SetViewHeader(P_VibrationIncrease);
    // A storage-timer tick shows the status line and the distance as a monitor turn does.
    TabSheet_DataStorage->UpdateStatusLine = [this] { UpdateStatusLine(); };
    TabSheet_DataStorage->RefreshDistanceView = [this] { RefreshDistanceView(); };
    // UpdateStatusLine calls this for Label63 and treats an unset source as zero records.
    StoreCountSource = [this] { return TabSheet_DataStorage->DataStore->StoreCount(); };

    // Order here is the tab order: FormCreate hides TabSheet_Service and selects index 0, the
    // distance tab.
    const struct {
        QWidget* sheet;
        const char* caption;
    } tabs[] = {
        {TabSheet_Dis, "Динамический график расстояния"},
        {TabSheet_Service, "Настройка и калибровка"},
        {TabSheet_3D, "3D Сканирование"},
        {TabSheet_DataStorage, "Сбор и анализ данных"},
    };
    // DrawTabImage uses the same index as the table, and TabImageCount bounds the loop, so it has
    // to stay no larger than the four entries here.
    for (int i = 0; i < TabImageCount; ++i)
        PageControl1->addTab(tabs[i].sheet, QIcon(DrawTabImage(i)),
                             QString::fromUtf8(tabs[i].caption));
}

void TForm1::BuildStatusBar() {
    // Panels 0 and 1 are painted by SB1DrawPanel; UpdateStatusLine sets the text of panels 0 and
    // 2, and RefreshDistanceView sets panel 3.
    SB1 = Named(new TStatusPanels(
                    {
                        {psOwnerDraw, StatusPanelWidths[0], Qt::AlignLeft,
                         QStringLiteral("Состояние связи")},
                        {psOwnerDraw, StatusPanelWidths[1], Qt::AlignLeft,
                         QStringLiteral("Индикатор связи")},
                        {psText, StatusPanelWidths[2], Qt::AlignLeft,
                         QStringLiteral("Ошибки связи")},
                        {psText, StatusPanelWidths[3], Qt::AlignRight,
                         QStringLiteral("Устройство")},
                    },
                    this),
                "SB1");
    setStatusBar(SB1);
}

void TForm1::BuildTimers() {
    // PageControl1Change starts this only while the 3D tab is current and stops it on the other
    // tabs.
    Timer3DLogo = NamedTimer(this, "Timer3DLogo", 200);
    // Started by each scan turn only while it is idle, so a running countdown is never reset.
    Timer2 = NamedTimer(this, "Timer2", 50);
}
