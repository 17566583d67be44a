#pragma once
// The data-storage tab: the recording and playback controls, the recording settings, the
// rate and record-count labels, the file buttons with their dialogs, and the two charts
// (TStorageChartPanel). It owns the data store D with its intake and the storage timers,
// and records through the device link: the sensor is configured with its writes, and the
// polling thread's storage turns feed the intake and ask for the storage timer.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "storage/DataStore.h"
#include "storage/StorageIntake.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class TDeviceLink;
class TStorageChartPanel;

class TStorageTab : public QWidget {
    Q_OBJECT
public:
    // Connects the storage turns of `link`'s polling thread, which must be stopped, to
    // this tab's intake and storage timer. The link must outlive the tab's recordings:
    // its polling thread stops before the tab goes.
    explicit TStorageTab(TDeviceLink& link, QWidget* parent = nullptr);

    QPushButton* BB_SaveDataStorage;
    QPushButton* BB_OpenDataStorage;
    QGroupBox* GB_DS_RecordPlay;  // "Запись / Воспроизведение:"
    QPushButton* BB_DS_Record;
    QPushButton* BB_DS_Stop;
    QPushButton* BB_DS_Play;
    QPushButton* BB_DS_Pause;
    QSlider* TB_Speed;
    QGroupBox* GB_DS_Settings;  // "Настройки записи:"
    QComboBox* CB_SourseEvent;
    QLabel* L_Fd;
    QLineEdit* E_Fd;
    QSpinBox* SE_DivX2;
    QCheckBox* CB_OffVisualization;
    QGroupBox* GB_DS_Params;  // " Параметры:"
    QLabel* L_Fdiscr;         // sampling frequency
    QLabel* Label62;          // measurement rate
    QLabel* Label63;          // number of stored records
    QProgressBar* PB2;
    QFileDialog* SD_DataStorage;
    QFileDialog* OD_DataStorage;
    // The two charts with their scaling controls and read-out.
    TStorageChartPanel* P_DS_Charts;
    QTimer* Timer_DataStorage;
    QTimer* Tim_DS_Play;

    // The data store D with StoreCount.
    std::unique_ptr<TDataStore> DataStore = std::make_unique<TDataStore>();

    // What a storage-timer tick shows besides the charts; set by the window that
    // composes the tabs.
    std::function<void()> UpdateStatusLine;
    std::function<void()> RefreshDistanceView;

    // Places `header` above the charts (the window's enlarge strip).
    void SetViewHeader(QWidget* header);
    // Stops playback and the storage timer (the window is closing).
    void StopTimers();

    void BB_DS_RecordClick();
    void BB_DS_StopClick();
    void BB_DS_PlayClick();
    void BB_DS_PauseClick();
    void Timer_DataStorageTimer();
    void Tim_DS_PlayTimer();
    void SE_DivX2Change();
    void CB_SourseEventChange();
    void UpdateSampleRateText();
    void ClearDataStore();
    void BB_SaveDataStorageClick();
    void BB_OpenDataStorageClick();
    // A store of another capacity, for tests of the capacity rule; only while the
    // polling thread is stopped.
    void ReplaceDataStore(int32_t capacity);

private:
    void BuildControls();
    QWidget* BuildControlColumn();
    void BuildDialogs();
    void ConnectHandlers();
    // Queues the buffering reset, switches to storage turns and waits until the reset
    // is taken; false (and monitor turns again) when it is not.
    bool StartStorageTurns();
    bool Recording() const;

    TDeviceLink& link;
    // Runs on the polling thread; see StorageIntake.h.
    TStorageIntake intake;
    QBoxLayout* viewLayout = nullptr;
    bool recordStarting = false;  // Record is waiting for the sensor's configuration
};
