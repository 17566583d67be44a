// The data-storage tab: its controls, the wiring to the device link, the sampling-
// frequency text, playback and the store's files. Recording is in StorageTabRecord.cpp.

#include "storage/StorageTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>

#include "core/Messages.h"
#include "link/DeviceLink.h"
#include "storage/SampleRate.h"
#include "storage/StorageChartPanel.h"
#include "storage/StorageChartWidgets.h"
#include "storage/StorageFiles.h"
#include "widgets/Named.h"

namespace {

constexpr int ControlColumnWidth = 290;

QString RecordCountText(int64_t n) {
    return QStringLiteral("Количество записей: ") + QString::number(n);
}

}  // namespace

TStorageTab::TStorageTab(TDeviceLink& link, QWidget* parent)
    : QWidget(parent), link(link), intake(link.PollState.PollMode, *DataStore) {
    setObjectName(QStringLiteral("TabSheet_DataStorage"));
    BuildControls();
    BuildDialogs();

    Timer_DataStorage = NamedTimer(this, "Timer_DataStorage", 50);
    Tim_DS_Play = NamedTimer(this, "Tim_DS_Play", 1);
    Tim_DS_Play->setTimerType(Qt::PreciseTimer);

    P_DS_Charts->StoreView = [this] { return DataStore->View(); };
    P_DS_Charts->Recording = [this] { return Recording(); };
    ConnectHandlers();
    CB_SourseEventChange();  // hides the SYNC frequency and writes the sample-rate text
}

void TStorageTab::BuildControls() {
    auto* tabLayout = new QHBoxLayout(this);
    tabLayout->setContentsMargins(2, 2, 2, 2);
    // The recording controls on the left, the charts (under the header) on the right.
    tabLayout->addWidget(BuildControlColumn());
    viewLayout = new QVBoxLayout;
    viewLayout->setSpacing(2);
    P_DS_Charts = new TStorageChartPanel(this);
    viewLayout->addWidget(P_DS_Charts, 1);
    tabLayout->addLayout(viewLayout, 1);
}

QWidget* TStorageTab::BuildControlColumn() {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);

    auto fileButton = [this](const char* name, const char* caption, TStorageButtonImage image) {
        auto* b = Named(new QPushButton(QString::fromUtf8(caption), this), name);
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
        Named(new QGroupBox(QStringLiteral("Запись / Воспроизведение:"), this), "GB_DS_RecordPlay");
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

    GB_DS_Settings =
        Named(new QGroupBox(QStringLiteral("Настройки записи:"), this), "GB_DS_Settings");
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

    // The sampling frequency, the measurement rate and the number of records.
    GB_DS_Params = Named(new QGroupBox(QStringLiteral(" Параметры:"), this), "GB_DS_Params");
    L_Fdiscr =
        Named(new QLabel(QStringLiteral("Частота дискретизации:"), GB_DS_Params), "L_Fdiscr");
    Label62 = Named(new QLabel(GB_DS_Params), "Label62");
    Label63 = Named(new QLabel(GB_DS_Params), "Label63");
    auto* labels = new QVBoxLayout(GB_DS_Params);
    for (QLabel* label : {L_Fdiscr, Label62, Label63}) labels->addWidget(label);
    column->addWidget(GB_DS_Params);

    PB2 = Named(new QProgressBar(this), "PB2");
    // A range of 0..0 would show a busy animation (and repaint all the time) while idle.
    PB2->setRange(0, 1);
    PB2->setValue(0);
    PB2->setTextVisible(false);
    column->addWidget(PB2);
    column->addStretch(1);

    auto* columnWidget = Named(new QWidget(this), "P_DS_Controls");
    columnWidget->setFixedWidth(ControlColumnWidth);
    columnWidget->setLayout(column);
    column->setContentsMargins(0, 0, 0, 0);
    return columnWidget;
}

void TStorageTab::BuildDialogs() {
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

void TStorageTab::ConnectHandlers() {
    TOprosContr& thread = *link.Opros_Contr;
    // The polling thread runs the intake only, never a method of this window.
    thread.StorageIntake = std::cref(intake);
    // An armed timer keeps its countdown: its handler runs at most once per interval
    // however fast the turns come.
    connect(&thread, &TOprosContr::StorageTurnDone, Timer_DataStorage, [this] {
        if (!Timer_DataStorage->isActive()) Timer_DataStorage->start();
    });

    connect(BB_DS_Record, &QPushButton::clicked, this, [this] { BB_DS_RecordClick(); });
    connect(BB_DS_Stop, &QPushButton::clicked, this, [this] { BB_DS_StopClick(); });
    connect(BB_DS_Play, &QPushButton::clicked, this, [this] { BB_DS_PlayClick(); });
    connect(BB_DS_Pause, &QPushButton::clicked, this, [this] { BB_DS_PauseClick(); });
    connect(Timer_DataStorage, &QTimer::timeout, this, [this] { Timer_DataStorageTimer(); });
    connect(Tim_DS_Play, &QTimer::timeout, this, [this] { Tim_DS_PlayTimer(); });
    connect(SE_DivX2, &QSpinBox::valueChanged, this, [this] { SE_DivX2Change(); });
    connect(CB_SourseEvent, &QComboBox::currentIndexChanged, this,
            [this] { CB_SourseEventChange(); });
    connect(BB_SaveDataStorage, &QPushButton::clicked, this, [this] { BB_SaveDataStorageClick(); });
    connect(BB_OpenDataStorage, &QPushButton::clicked, this, [this] { BB_OpenDataStorageClick(); });
}

void TStorageTab::SetViewHeader(QWidget* header) { viewLayout->insertWidget(0, header); }

void TStorageTab::UpdateSampleRateText() {
    L_Fdiscr->setText(
        SampleRateText(CB_SourseEvent->currentIndex(), SE_DivX2->value(), E_Fd->text()));
}

void TStorageTab::CB_SourseEventChange() {
    const bool sync = SyncFrequencyVisible(CB_SourseEvent->currentIndex());
    L_Fd->setVisible(sync);
    E_Fd->setVisible(sync);
    UpdateSampleRateText();
}

void TStorageTab::SE_DivX2Change() {
    UpdateSampleRateText();
    CB_SourseEventChange();
}

void TStorageTab::BB_DS_PlayClick() {
    if (Recording()) return;
    Tim_DS_Play->start();
}

void TStorageTab::BB_DS_PauseClick() {
    if (Recording()) return;
    Tim_DS_Play->stop();
}

void TStorageTab::Tim_DS_PlayTimer() {
    const TPlaybackStep step = P_DS_Charts->PlaybackTick(TB_Speed->value());
    Label63->setText(RecordCountText(step.LabelPosition));
    if (step.Finished) Tim_DS_Play->stop();
}

namespace {

TFileProgress ProgressOf(QProgressBar* bar) {
    TFileProgress p;
    // At least 1: a maximum of 0 is the bar's busy animation.
    p.SetMax = [bar](int64_t n) { bar->setMaximum(int(std::clamp<int64_t>(n, 1, INT_MAX))); };
    // The transfers run on this thread: the bar is painted at once, not by the event
    // loop, which must not run while the store is being replaced.
    p.SetPosition = [bar](int64_t i) {
        bar->setValue(int(std::clamp<int64_t>(i, 0, INT_MAX)));
        bar->repaint();
    };
    return p;
}

// The chosen file and the 1-based index of the chosen filter; false when cancelled.
bool RunFileDialog(QFileDialog* dialog, QString& file, int& filterIndex) {
    if (dialog->exec() != QDialog::Accepted) return false;
    const QStringList files = dialog->selectedFiles();
    if (files.isEmpty()) return false;
    file = files.first();
    filterIndex = FilterIndexOf(dialog->nameFilters(), dialog->selectedNameFilter());
    return true;
}

}  // namespace

void TStorageTab::BB_SaveDataStorageClick() {
    QString chosen;
    int filter = 1;
    if (!RunFileDialog(SD_DataStorage, chosen, filter)) return;
    const QString fileName = SaveFileNameFor(chosen, filter);
    SD_DataStorage->selectFile(fileName);
    // One snapshot of StoreCount: a recording goes on appending behind it.
    const TStoreView view = DataStore->View();
    const TFileStatus status = SaveDataStore(view.Values, view.Length, fileName,
                                             SaveFormatForFilter(filter), ProgressOf(PB2));
    PB2->setValue(0);
    if (status != TFileStatus::Ok) ShowWarningBox(SaveFailureText());
}

void TStorageTab::BB_OpenDataStorageClick() {
    QString fileName;
    int filter = 1;
    if (!RunFileDialog(OD_DataStorage, fileName, filter)) return;
    // The file replaces the store's content: a recording in progress ends here, and
    // OpenDataStore waits for an intake still running before D changes.
    std::atomic<uint8_t>& pollMode = link.PollState.PollMode;
    if (pollMode.load() == pmStorage) pollMode = pmMonitor;
    Tim_DS_Play->stop();
    BB_DS_Record->setEnabled(true);
    // TODO: clear the 3D model and tell the plug-ins once the scan tab and the plug-in
    // host exist.
    const TFileStatus status =
        OpenDataStore(*DataStore, fileName, OpenFormatForFilter(filter), ProgressOf(PB2));
    PB2->setValue(0);
    if (status != TFileStatus::Ok) {
        // The store is empty whatever went wrong; the charts must not show the old record.
        if (status == TFileStatus::NoMemory)
            ShowPlainMessage(MsgText[0]);
        else
            ShowWarningBox(OpenFailureText());
        P_DS_Charts->ClearCharts();
        Label63->setText(RecordCountText(0));
        return;
    }
    P_DS_Charts->ShowWholeRecord();
    Label63->setText(RecordCountText(DataStore->StoreCount()));
}
