// The data-storage tab: starting and ending a recording, the intake the polling thread
// runs, the storage timer's live drawing, playback, the sampling-frequency text and the
// store's files. The charts themselves are TStorageChartPanel.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "app/Form1.h"
#include "core/Messages.h"
#include "app/PageControl.h"
#include "storage/SampleRate.h"
#include "storage/StorageChartPanel.h"
#include "storage/StorageFiles.h"

namespace {

QString RecordCountText(int64_t n) {
    return QStringLiteral("Количество записей: ") + QString::number(n);
}

}  // namespace

void TForm1::SetupDataStorage() {
    P_DS_Charts->StoreView = [this] { return DataStore->View(); };
    P_DS_Charts->Recording = [this] { return PollState.PollMode.load() == pmStorage; };
    StoreCountSource = [this] { return DataStore->StoreCount(); };
    Opros_Contr->StorageIntake = [this](std::span<const uint16_t> words, double distScale) {
        StorageIntake(words, distScale);
    };
    Opros_Contr->StorageTimerBusy = &DataStore->StorageTimerBusy;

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

    CB_SourseEventChange();  // hides the SYNC frequency and writes the sample-rate text
}

void TForm1::ReplaceDataStore(int32_t capacity) {
    DataStore = std::make_unique<TDataStore>(capacity);
    Opros_Contr->StorageTimerBusy = &DataStore->StorageTimerBusy;
    P_DS_Charts->ClearCharts();
}

void TForm1::StorageIntake(std::span<const uint16_t> words, double distScale) {
    if (PollState.PollMode.load() != pmStorage) return;
    if (!DataStore->StorageIntake(words, distScale).RecordingEnded) return;
    // The store is full: the next storage-timer tick performs Stop. Only this recording's
    // mode is ended; whatever the GUI has set meanwhile stays.
    uint8_t recording = pmStorage;
    PollState.PollMode.compare_exchange_strong(recording, pmMonitor);
}

void TForm1::BB_DS_RecordClick() {
    // Configuring the sensor runs the event loop; a second click meanwhile is not a
    // second recording.
    if (PollState.LinkKind.load() == lkNone || recordStarting) return;
    if (PollState.PollMode.load() == pmStorage) return;
    recordStarting = true;

    // A playback of the old record would go on moving the charts of the new one.
    Tim_DS_Play->stop();
    DataStore->ClearDataStore();
    P_DS_Charts->ResetForRecording();

    // The store gets its room before the sensor is touched: once the buffering is reset
    // the ring goes round in 40000 samples, and nothing slow may stand between the
    // reset and the first block read. Without the room nothing is sent at all.
    DataStore->StorageTimerBusy = false;
    if (!DataStore->StartRecording()) {
        ShowPlainMessage(MsgText[0]);
        recordStarting = false;
        return;
    }
    const bool configured =
        WriteAndWait(26, uint16_t(SE_DivX2->value())) &&
        WriteAndWait(25, uint16_t(std::max(CB_SourseEvent->currentIndex(), 0))) &&
        StartStorageTurns();
    if (!configured) {
        DataStore->ClearDataStore();
        ShowWarningBox(MsgText[7]);
        recordStarting = false;
        return;
    }
    // Stop, Open or ClearDataStore pressed while the sensor was being configured have
    // ended this recording already.
    if (!DataStore->IsRecording()) {
        recordStarting = false;
        return;
    }
    Tim_DS_Play->stop();
    P_DS_Charts->HideMarker();
    BB_DS_Record->setEnabled(false);
    recordStarting = false;
}

bool TForm1::StartStorageTurns() {
    // The buffering reset and the change to storage turns go together: the block turn
    // that takes the reset sends it right before its read, so the ring's first pass is
    // read however busy the window is meanwhile.
    if (!QueueWrite(16, CmdResetBuffering)) return false;
    PollState.PollMode = pmStorage;
    if (WaitForWrites(PollState)) return true;
    uint8_t recording = pmStorage;
    PollState.PollMode.compare_exchange_strong(recording, pmMonitor);
    return false;
}

void TForm1::BB_DS_StopClick() {
    PollState.PollMode = pmMonitor;
    Tim_DS_Play->stop();
    BB_DS_Record->setEnabled(true);
    if (PageControl1->currentWidget() == TabSheet_DataStorage) BB_DS_Stop->setFocus();
    // Ends the recording, waiting for an intake in progress, then shrinks D to its
    // content; the refill below reads what is left.
    DataStore->Stop();
    P_DS_Charts->ShowWholeRecord();
}

void TForm1::BB_DS_PlayClick() {
    if (PollState.PollMode.load() == pmStorage) return;
    Tim_DS_Play->start();
}

void TForm1::BB_DS_PauseClick() {
    if (PollState.PollMode.load() == pmStorage) return;
    Tim_DS_Play->stop();
}

void TForm1::Timer_DataStorageTimer() {
    Timer_DataStorage->stop();
    DataStore->StorageTimerBusy = true;
    if (PollState.PollMode.load() != pmStorage) {
        // Stays busy until the next recording: nothing is left to draw. A tick armed by
        // the last storage turn can come after Stop, or while the next Record configures
        // the sensor: only a recording still shown as running (Record disabled) is
        // stopped here.
        if (!BB_DS_Record->isEnabled()) BB_DS_StopClick();
        return;
    }
    UpdateStatusLine();
    if (!CB_OffVisualization->isChecked()) {
        RefreshDistanceView();
        const TStoreView view = DataStore->View();
        P_DS_Charts->LiveDrawTick(view.Values, int32_t(view.Length));
    }
    DataStore->StorageTimerBusy = false;
    // A recording that filled the store during this tick found the handler busy, and
    // the polling thread armed nothing; without this no tick would ever perform Stop.
    if (PollState.PollMode.load() != pmStorage) Timer_DataStorage->start();
}

void TForm1::Tim_DS_PlayTimer() {
    const TPlaybackStep step = P_DS_Charts->PlaybackTick(TB_Speed->value());
    Label63->setText(RecordCountText(step.LabelPosition));
    if (step.Finished) Tim_DS_Play->stop();
}

void TForm1::UpdateSampleRateText() {
    L_Fdiscr->setText(
        SampleRateText(CB_SourseEvent->currentIndex(), SE_DivX2->value(), E_Fd->text()));
}

void TForm1::CB_SourseEventChange() {
    const bool sync = SyncFrequencyVisible(CB_SourseEvent->currentIndex());
    L_Fd->setVisible(sync);
    E_Fd->setVisible(sync);
    UpdateSampleRateText();
}

void TForm1::SE_DivX2Change() {
    UpdateSampleRateText();
    CB_SourseEventChange();
}

void TForm1::ClearDataStore() {
    PollState.PollMode = pmMonitor;
    Tim_DS_Play->stop();
    // Ends a recording (waiting for an intake in progress) before D goes. The storage
    // timer may never tick again, so Record is offered here rather than by its Stop.
    DataStore->ClearDataStore();
    BB_DS_Record->setEnabled(true);
    P_DS_Charts->ClearCharts();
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

void TForm1::BB_SaveDataStorageClick() {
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

void TForm1::BB_OpenDataStorageClick() {
    QString fileName;
    int filter = 1;
    if (!RunFileDialog(OD_DataStorage, fileName, filter)) return;
    // The file replaces the store's content: a recording in progress ends here, and
    // OpenDataStore waits for an intake still running before D changes.
    if (PollState.PollMode.load() == pmStorage) PollState.PollMode = pmMonitor;
    Tim_DS_Play->stop();
    BB_DS_Record->setEnabled(true);
    // The 3D model is cleared and the plug-ins told here once scanning exists.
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
