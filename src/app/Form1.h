#pragma once
// The main window: tool bar, parameter menus and grid on the left, the work tabs on the
// right, the status bar below. It owns the program's state for the life of the process.

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <span>

#include "storage/DataStore.h"
#include "monitor/DistanceView.h"
#include "core/Global.h"
#include "link/OprosContr.h"
#include "link/PollState.h"
#include "core/RegView.h"
#include "app/StyleList.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TAboutBox;
class TCaseObjects3D;
class TCaptionPanel;
class TDistanceGraph;
class TForm4;
class TForm5;
class TPageControl;
class TStatusPanel;
class TStatusPanels;
class TStorageChartPanel;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int LeftColumnFullWidth = 476;
    static constexpr int TabWidth = 240;
    static constexpr int StatusPanelWidths[4] = {237, 23, 216, 50};

    // `allocateRegImage` replaces the register-image allocation (tests use it to make
    // the allocation fail); empty means the ordinary allocation.
    explicit TForm1(const TRegImageAllocator& allocateRegImage = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Left column.
    QWidget* P_LeftColumn;
    QToolBar* ToolBar1;
    QToolButton* TB_Connect;
    QToolButton* TB_About;
    QComboBox* CB_Styles;
    QGroupBox* GB_MenuSel;
    QComboBox* CB_MenuSel;
    QGroupBox* GB_CurrentParams;
    QTableWidget* SG1;
    // Tool-bar images: 0 connect, 1 disconnect, 2 about.
    QList<QIcon> ImageList1;

    // Work tabs, in the order of PageControl1.
    TPageControl* PageControl1;
    QWidget* TabSheet_Dis;
    QWidget* TabSheet_Service;
    QWidget* TabSheet_3D;
    QWidget* TabSheet_DataStorage;
    TCaptionPanel* P_Increase;
    QCheckBox* CB_ChangeSize;
    QWidget* P_3DModel;  // the 3D view is placed in here
    TCaptionPanel* P_VibrationIncrease;
    QCheckBox* CB_VibrationChangeSize;

    TStatusPanels* SB1;

    QTimer* Timer3DLogo;
    QTimer* Timer2;
    QTimer* Timer_DataStorage;
    QTimer* Tim_DS_Play;

    // Created after this window (start-up step 5); the window must not rely on it
    // before then.
    TAboutBox* AboutBox = nullptr;

    TPollState PollState;
    TMasMenuPar MasMenuPar;
    // What CB_Styles lists, index for index.
    QList<TStyleEntry> Styles;
    bool StyleWarningShown = false;

    // The 3D view of the scanning tab, inside P_3DModel.
    TCaseObjects3D* CaseObjects3D1 = nullptr;

    // Current width of the left column (0 while the work area is enlarged).
    int LeftColumnWidth() const { return leftColumnWidth; }

    // Handlers.
    void PageControl1Change();
    void CB_ChangeSizeClick();
    void P_IncreaseClick();
    void CB_VibrationChangeSizeClick();
    void P_VibrationIncreaseClick();
    void Timer3DLogoTimer();
    void TB_AboutClick();
    void CB_StylesChange();
    bool FormCloseQuery();
    void FormClose();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();

    // Lists "Windows" and the style files of the Styles folder in CB_Styles and selects
    // "Windows".
    void FillStyleList();

    // Queues a register write for the polling thread (it goes out after the next
    // successful monitor read). With all 16 slots taken it tells the user "Нет доступа"
    // and returns false.
    bool QueueWrite(uint16_t reg, uint16_t val);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLeftColumn();
    void BuildPages();
    void BuildStatusBar();
    void BuildTimers();
    void ConnectHandlers();
    void FormCreate(const TRegImageAllocator& allocateRegImage);

    void SetLeftColumnWidth(int width);
    // The left column width the current tab and the enlarge boxes call for.
    void ApplyLeftColumnRule();
    // Sets both enlarge boxes to `on` and applies the width rule.
    void SetEnlarged(bool on);
    // Sends the window state to the plug-ins: 1 minimised, 0 restored.
    void SendWindowStateToPlugins(int32_t state);

    int leftColumnWidth = LeftColumnFullWidth;
    bool minimised = false;

    // Parameters and monitor
public:
    // Created after this window (start-up step 5), like the About box.
    TForm4* Form4 = nullptr;
    QLabel* P_Distance;    // the distance read-out above the chart; its text is the caption
    QCheckBox* CB_Legend;  // "Значения": value marks on Series1
    QCustomPlot* Ch1;
    TDistanceGraph* Series1;
    TDistanceHistory DistanceHistory;  // the points Series1 holds, oldest first
    QGroupBox* GB_DS_Params;           // " Параметры:" on the data-storage tab
    QLabel* Label62;                   // measurement rate
    QLabel* Label63;                   // number of stored records
    // The data store's record count for Label63; none means an empty store.
    std::function<int32_t()> StoreCountSource;

    void FillMenuSel();
    void CB_MenuSelChange();
    void FillParamGrid(int menuIndex);
    void ShowParamValues(int menuIndex);
    void SG1DblClick();
    // The two refresh operations; the polling thread runs them on this thread.
    void RefreshDistanceView();
    void UpdateStatusLine();
    void SB1DrawPanel(TStatusPanels& bar, TStatusPanel& panel, QPainter& painter,
                      const QRect& rect);
    void CB_LegendClick();

private:
    void BuildDistanceTab();
    void BuildStorageParams(QBoxLayout* storageLayout);
    void ConnectParamsMonitorHandlers();
    // Parameters and monitor (end)

    // Data storage
public:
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
    QLabel* L_Fdiscr;
    QProgressBar* PB2;
    QFileDialog* SD_DataStorage;
    QFileDialog* OD_DataStorage;
    // The two charts with their scaling controls and read-out.
    TStorageChartPanel* P_DS_Charts;
    // The data store D with StoreCount. Declared before the polling thread, which
    // writes into it and so must stop first.
    std::unique_ptr<TDataStore> DataStore = std::make_unique<TDataStore>();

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
    void BuildDataStorageTab(QBoxLayout* tabLayout, QBoxLayout* viewLayout);
    void SetupDataStorage();
    // Polling thread, after every successful block read of a storage turn.
    void StorageIntake(std::span<const uint16_t> words, double distScale);
    // Queues 16 := 2 and waits until the polling thread has taken it; false after about
    // a second without that.
    // Queues the buffering reset, switches to storage turns and waits until the reset
    // is taken; false (and monitor turns again) when it is not.
    bool StartStorageTurns();
    bool recordStarting = false;  // Record is waiting for the sensor's configuration
    // Data storage (end)

    // Device link
public:
    // Created after this window (start-up step 5); connecting needs it.
    TForm5* Form5 = nullptr;
    // Declared last so that it stops before any other member goes away.
    std::unique_ptr<TOprosContr> Opros_Contr;

    void TB_ConnectClick();
    // Whether the connect button offers "Отключить".
    bool LinkConnected() const;
    // The register image as the GUI reads it: one word at a time.
    TRegView RegImageView() const;
    // Stops the polling thread, pumping events while it waits; true when it stopped.
    bool StopPolling();
    // Queues a write and waits until the polling thread has taken it (about a second at
    // most); false when it did not, or the queue was full.
    bool WriteAndWait(uint16_t reg, uint16_t val);

private:
    void CreateOprosContr();
    void ConnectLink();
    void DisconnectLink();
    void ShowConnectButton(bool connected);
    bool linkChanging = false;  // a connect or disconnect is pumping events
    // Device link (end)
};
