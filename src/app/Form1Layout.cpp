// Building the main window's controls. The handlers live in Form1.cpp.

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "CaptionPanel.h"
#include "Form1.h"
#include "FrameImages.h"
#include "PageControl.h"
#include "StatusPanels.h"

namespace {

template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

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
    auto* panel =
        Named(new TCaptionPanel(QStringLiteral("       Увеличить область"), parent), panelName);
    panel->setFixedHeight(EnlargeStripHeight);
    box = Named(new TPanelCheckBox(QStringLiteral("Расширить область"), panel), boxName);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return panel;
}

}  // namespace

void TForm1::BuildLeftColumn() {
    P_LeftColumn = Named(new QWidget, "P_LeftColumn");
    P_LeftColumn->setFixedWidth(LeftColumnFullWidth);
    auto* column = new QVBoxLayout(P_LeftColumn);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(4);

    for (int i = 0; i < ToolImageCount; ++i) ImageList1.append(QIcon(DrawToolImage(i)));

    ToolBar1 = Named(new QToolBar(P_LeftColumn), "ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    TB_Connect = MakeToolButton(ToolBar1, "TB_Connect", ImageList1[tiConnect]);
    ToolBar1->addSeparator();  // divider
    TB_About = MakeToolButton(ToolBar1, "TB_About", ImageList1[tiAbout]);
    TB_About->setText(QStringLiteral("О программе..."));
    TB_About->setToolTip(QStringLiteral("О программе..."));
    auto* gap = new QWidget(ToolBar1);  // separator: space before the style chooser
    gap->setFixedWidth(8);
    ToolBar1->addWidget(gap);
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
    SG1 = Named(new QTableWidget(0, 4, GB_CurrentParams), "SG1");
    SG1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG1->setSelectionMode(QAbstractItemView::SingleSelection);
    SG1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SG1->verticalHeader()->hide();
    SG1->horizontalHeader()->setSectionsClickable(false);
    SG1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SG1->horizontalHeader()->setStretchLastSection(false);
    SG1->setWordWrap(false);
    auto* gridLayout = new QVBoxLayout(GB_CurrentParams);
    gridLayout->addWidget(SG1);
    column->addWidget(GB_CurrentParams, 1);
}

void TForm1::BuildPages() {
    PageControl1 = Named(new TPageControl(TabWidth), "PageControl1");
    PageControl1->tabBar()->setObjectName(QStringLiteral("PageControl1_TabBar"));
    PageControl1->setIconSize(QSize(16, 16));

    TabSheet_Dis = Named(new QWidget, "TabSheet_Dis");
    // The distance read-out and the live chart.
    BuildDistanceTab();

    TabSheet_Service = Named(new QWidget, "TabSheet_Service");

    TabSheet_3D = Named(new QWidget, "TabSheet_3D");
    auto* tab3D = new QHBoxLayout(TabSheet_3D);
    tab3D->setContentsMargins(2, 2, 2, 2);
    // The scan settings pages go to the left of the view area.
    auto* viewArea = new QVBoxLayout;
    viewArea->setSpacing(2);
    P_Increase = MakeEnlargeStrip(TabSheet_3D, "P_Increase", "CB_ChangeSize", CB_ChangeSize);
    viewArea->addWidget(P_Increase);
    P_3DModel = Named(new QWidget(TabSheet_3D), "P_3DModel");
    P_3DModel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    new QVBoxLayout(P_3DModel);
    P_3DModel->layout()->setContentsMargins(0, 0, 0, 0);
    viewArea->addWidget(P_3DModel, 1);
    tab3D->addLayout(viewArea, 1);

    TabSheet_DataStorage = Named(new QWidget, "TabSheet_DataStorage");
    auto* storage = new QVBoxLayout(TabSheet_DataStorage);
    storage->setContentsMargins(2, 2, 2, 2);
    P_VibrationIncrease = MakeEnlargeStrip(TabSheet_DataStorage, "P_VibrationIncrease",
                                           "CB_VibrationChangeSize", CB_VibrationChangeSize);
    storage->addWidget(P_VibrationIncrease);
    // The storage charts and controls go below the strip.
    BuildStorageParams(storage);
    storage->addStretch(1);

    const struct {
        QWidget* sheet;
        const char* caption;
    } tabs[] = {
        {TabSheet_Dis, "Динамический график расстояния"},
        {TabSheet_Service, "Настройка и калибровка"},
        {TabSheet_3D, "3D Сканирование"},
        {TabSheet_DataStorage, "Сбор и анализ данных"},
    };
    for (int i = 0; i < TabImageCount; ++i)
        PageControl1->addTab(tabs[i].sheet, QIcon(DrawTabImage(i)),
                             QString::fromUtf8(tabs[i].caption));
}

void TForm1::BuildStatusBar() {
    SB1 = Named(new TStatusPanels(
                    {
                        {psOwnerDraw, StatusPanelWidths[0]},
                        {psOwnerDraw, StatusPanelWidths[1]},
                        {psText, StatusPanelWidths[2], Qt::AlignLeft},
                        {psText, StatusPanelWidths[3], Qt::AlignRight},
                    },
                    this),
                "SB1");
    setStatusBar(SB1);
}

void TForm1::BuildTimers() {
    auto make = [this](const char* name, int intervalMs) {
        auto* timer = Named(new QTimer(this), name);
        timer->setInterval(intervalMs);
        return timer;
    };
    Timer3DLogo = make("Timer3DLogo", 200);
    Timer2 = make("Timer2", 50);
    Timer_DataStorage = make("Timer_DataStorage", 50);
    Tim_DS_Play = make("Tim_DS_Play", 1);
    Tim_DS_Play->setTimerType(Qt::PreciseTimer);
}
