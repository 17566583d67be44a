// The data-storage tab's recording: starting it through the device link, the storage
// timer's live drawing, and ending it by Stop, a full store, Clear or a new store.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>

#include "core/Messages.h"
#include "link/DeviceLink.h"
#include "storage/StorageChartPanel.h"
#include "storage/StorageTab.h"

bool TStorageTab::Recording() const { return link.PollState.PollMode.load() == pmStorage; }

void TStorageTab::BB_DS_RecordClick() {
    // Configuring the sensor runs the event loop; a second click meanwhile is not a
    // second recording.
    if (link.PollState.LinkKind.load() == lkNone || recordStarting) return;
    if (Recording()) return;
    recordStarting = true;

    // A playback of the old record would go on moving the charts of the new one.
    Tim_DS_Play->stop();
    DataStore->ClearDataStore();
    P_DS_Charts->ResetForRecording();

    // The store gets its room before the sensor is touched: once the buffering is reset
    // the ring goes round in 40000 samples, and nothing slow may stand between the
    // reset and the first block read. Without the room nothing is sent at all.
    link.PollState.StorageTimerBusy = false;
    if (!DataStore->StartRecording()) {
        ShowPlainMessage(MsgText[0]);
        recordStarting = false;
        return;
    }
    const bool configured =
        link.WriteAndWait(26, uint16_t(SE_DivX2->value())) &&
        link.WriteAndWait(25, uint16_t(std::max(CB_SourseEvent->currentIndex(), 0))) &&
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

bool TStorageTab::StartStorageTurns() {
    // The buffering reset and the change to storage turns go together: the block turn
    // that takes the reset sends it right before its read, so the ring's first pass is
    // read however busy the window is meanwhile.
    std::atomic<uint8_t>& pollMode = link.PollState.PollMode;
    if (!link.QueueWrite(16, CmdResetBuffering)) return false;
    pollMode = pmStorage;
    if (link.WaitForWrites()) return true;
    uint8_t recording = pmStorage;
    pollMode.compare_exchange_strong(recording, pmMonitor);
    return false;
}

void TStorageTab::BB_DS_StopClick() {
    link.PollState.PollMode = pmMonitor;
    Tim_DS_Play->stop();
    BB_DS_Record->setEnabled(true);
    if (isVisible()) BB_DS_Stop->setFocus();
    // Ends the recording, waiting for an intake in progress, then shrinks D to its
    // content; the refill below reads what is left.
    DataStore->Stop();
    P_DS_Charts->ShowWholeRecord();
}

void TStorageTab::Timer_DataStorageTimer() {
    std::atomic<bool>& busy = link.PollState.StorageTimerBusy;
    Timer_DataStorage->stop();
    busy = true;
    if (!Recording()) {
        // Stays busy until the next recording: nothing is left to draw. A tick asked for
        // by the last storage turn can come after Stop, or while the next Record
        // configures the sensor: only a recording still shown as running (Record
        // disabled) is stopped here.
        if (!BB_DS_Record->isEnabled()) BB_DS_StopClick();
        return;
    }
    if (UpdateStatusLine) UpdateStatusLine();
    if (!CB_OffVisualization->isChecked()) {
        if (RefreshDistanceView) RefreshDistanceView();
        const TStoreView view = DataStore->View();
        P_DS_Charts->LiveDrawTick(view.Values, int32_t(view.Length));
    }
    busy = false;
    // A recording that filled the store during this tick found the handler busy, and
    // the polling thread asked for no tick; without this no tick would ever perform Stop.
    if (!Recording()) Timer_DataStorage->start();
}

void TStorageTab::StopTimers() {
    Tim_DS_Play->stop();
    Timer_DataStorage->stop();
}

void TStorageTab::ClearDataStore() {
    link.PollState.PollMode = pmMonitor;
    Tim_DS_Play->stop();
    // Ends a recording (waiting for an intake in progress) before D goes. The storage
    // timer may never tick again, so Record is offered here rather than by its Stop.
    DataStore->ClearDataStore();
    BB_DS_Record->setEnabled(true);
    P_DS_Charts->ClearCharts();
}

void TStorageTab::ReplaceDataStore(int32_t capacity) {
    auto store = std::make_unique<TDataStore>(capacity);
    intake.SetStore(*store);
    DataStore = std::move(store);
    P_DS_Charts->ClearCharts();
}
