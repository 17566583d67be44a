// Building the main window's controls. The handlers live in Form1.cpp.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/CaptionPanel.h"
#include "app/Form1.h"
#include "app/FrameImages.h"
#include "app/PageControl.h"
#include "app/StatusPanels.h"
#include "storage/StorageChartPanel.h"
#include "storage/StorageChartWidgets.h"
#include "storage/StorageFiles.h"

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
    auto* storage = new QHBoxLayout(TabSheet_DataStorage);
    storage->setContentsMargins(2, 2, 2, 2);
    // The recording controls on the left, the enlarge strip above the charts.
    auto* storageView = new QVBoxLayout;
    storageView->setSpacing(2);
    P_VibrationIncrease = MakeEnlargeStrip(TabSheet_DataStorage, "P_VibrationIncrease",
                                           "CB_VibrationChangeSize", CB_VibrationChangeSize);
    storageView->addWidget(P_VibrationIncrease);
    BuildDataStorageTab(storage, storageView);
    storage->addLayout(storageView, 1);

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

void TForm1::BuildDataStorageTab(QBoxLayout* tabLayout, QBoxLayout* viewLayout) {
    constexpr int columnWidth = 290;
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto fileButton = [this](const char* name, const char* caption, TStorageButtonImage image) {
        auto* b = Named(new QPushButton(QString::fromUtf8(caption), TabSheet_DataStorage), name);
        b->setIcon(StorageButtonIcon(image));
        return b;
    };
    BB_SaveDataStorage = fileButton("BB_SaveDataStorage", "Сохранить как...", sbSave);
    BB_OpenDataStorage = fileButton("BB_OpenDataStorage", "Открыть....", sbOpen);
    auto* files = new QHBoxLayout;
    files->addWidget(BB_SaveDataStorage);
    files->addWidget(BB_OpenDataStorage);
    column->addLayout(files);

    GB_DS_RecordPlay =
        Named(new QGroupBox(QStringLiteral("Запись / Воспроизведение:"), TabSheet_DataStorage),
              "GB_DS_RecordPlay");
    auto playButton = [this](const char* name, const char* hint, TStorageButtonImage image) {
        auto* b = Named(new QPushButton(GB_DS_RecordPlay), name);
        b->setIcon(StorageButtonIcon(image));
        b->setIconSize(QSize(24, 24));
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    BB_DS_Record = playButton("BB_DS_Record", "Запись", sbRecord);
    BB_DS_Stop = playButton("BB_DS_Stop", "Стоп", sbStop);
    BB_DS_Play = playButton("BB_DS_Play", "Воспроизвести", sbPlay);
    BB_DS_Pause = playButton("BB_DS_Pause", "Пауза", sbPause);
    TB_Speed = Named(new QSlider(Qt::Horizontal, GB_DS_RecordPlay), "TB_Speed");
    TB_Speed->setRange(1, 100);
    TB_Speed->setValue(10);
    auto* record = new QVBoxLayout(GB_DS_RecordPlay);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {BB_DS_Record, BB_DS_Stop, BB_DS_Play, BB_DS_Pause})
        buttons->addWidget(b);
    record->addLayout(buttons);
    record->addWidget(new QLabel(QStringLiteral("Скорость воспроизведения:"), GB_DS_RecordPlay));
    record->addWidget(TB_Speed);
    column->addWidget(GB_DS_RecordPlay);

    GB_DS_Settings = Named(new QGroupBox(QStringLiteral("Настройки записи:"), TabSheet_DataStorage),
                           "GB_DS_Settings");
    CB_SourseEvent = Named(new QComboBox(GB_DS_Settings), "CB_SourseEvent");
    CB_SourseEvent->addItems(
        {QStringLiteral("Внутренний генератор датчика"), QStringLiteral("Внешний сигнал SYNC")});
    CB_SourseEvent->setCurrentIndex(0);
    L_Fd = Named(new QLabel(QStringLiteral("Частота генератора (Гц):"), GB_DS_Settings), "L_Fd");
    E_Fd = Named(new QLineEdit(QStringLiteral("25000"), GB_DS_Settings), "E_Fd");
    SE_DivX2 = Named(new QSpinBox(GB_DS_Settings), "SE_DivX2");
    SE_DivX2->setRange(0, 65535);
    SE_DivX2->setValue(0);
    CB_OffVisualization =
        Named(new QCheckBox(QStringLiteral("Отключить визуализацию при записи"), GB_DS_Settings),
              "CB_OffVisualization");
    auto* settings = new QVBoxLayout(GB_DS_Settings);
    settings->addWidget(
        new QLabel(QStringLiteral("Источник частоты дискретизации:"), GB_DS_Settings));
    settings->addWidget(CB_SourseEvent);
    settings->addWidget(L_Fd);
    settings->addWidget(E_Fd);
    settings->addWidget(new QLabel(QStringLiteral("Делитель частоты дискретиз.:"), GB_DS_Settings));
    settings->addWidget(SE_DivX2);
    settings->addWidget(CB_OffVisualization);
    column->addWidget(GB_DS_Settings);

    // " Параметры:" with the rate and count labels; the sampling frequency goes first.
    BuildStorageParams(column);
    L_Fdiscr =
        Named(new QLabel(QStringLiteral("Частота дискретизации:"), GB_DS_Params), "L_Fdiscr");
    if (auto* params = qobject_cast<QBoxLayout*>(GB_DS_Params->layout()))
        params->insertWidget(0, L_Fdiscr);
    PB2 = Named(new QProgressBar(TabSheet_DataStorage), "PB2");
    // A range of 0..0 would show a busy animation (and repaint all the time) while idle.
    PB2->setRange(0, 1);
    PB2->setValue(0);
    PB2->setTextVisible(false);
    column->addWidget(PB2);
    column->addStretch(1);

    auto* columnWidget = Named(new QWidget(TabSheet_DataStorage), "P_DS_Controls");
    columnWidget->setFixedWidth(columnWidth);
    columnWidget->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(columnWidget);

    P_DS_Charts = new TStorageChartPanel(TabSheet_DataStorage);
    viewLayout->addWidget(P_DS_Charts, 1);

    // The dialogs are the program's own, not the desktop's: their options and filters
    // behave the same everywhere.
    auto dialog = [this](const char* name, const QString& filter) {
        auto* d = Named(new QFileDialog(this), name);
        d->setOption(QFileDialog::DontUseNativeDialog);
        d->setNameFilters(NameFiltersFromPairs(filter));
        return d;
    };
    SD_DataStorage = dialog("SD_DataStorage", SaveDataStorageFilter);
    SD_DataStorage->setAcceptMode(QFileDialog::AcceptSave);
    SD_DataStorage->setFileMode(QFileDialog::AnyFile);
    SD_DataStorage->setDefaultSuffix(SaveDataStorageDefaultExt);
    // The name is changed to the chosen format's extension after the dialog closes, so
    // an overwrite question about the typed name would ask about the wrong file.
    SD_DataStorage->setOption(QFileDialog::DontConfirmOverwrite);
    OD_DataStorage = dialog("OD_DataStorage", OpenDataStorageFilter);
    OD_DataStorage->setAcceptMode(QFileDialog::AcceptOpen);
    OD_DataStorage->setFileMode(QFileDialog::ExistingFile);
}
