#pragma once
// The content of the main window's 3D scanning tab. On the left the page control PC_3D
// with the pages "Настройка и сканирование" (TS_ConfigAndScan: scan settings, derived
// figures, the CNC program button) and "Обработка данных" (TS_FilterData), and below it
// the object sizes, the info line P_Info and the progress bar PB1. On the right ViewArea,
// an empty column for the 3D view and its enlarge strip.
//
// The frame is expected to:
//  - create the tab while it builds its window: the constructor loads ConfigScan.cfg
//    (writing the defaults when it is missing or damaged) and computes StepX and the
//    time per line;
//  - once its style list is filled, read StyleIndex() and apply it through its style
//    change (an index naming no item selects item 0);
//  - at close, after the plug-ins have been released, call SetStyleIndex() with the
//    style list's current index and then SaveScanConfig().
// Messages go through ShowWarningBox / ShowPlainMessage (core/Messages.h).

#include <QString>
#include <QWidget>
#include <cstdint>

#include "scan/ScanConfig.h"
#include "scan/ScanProgress.h"
#include "scan/ScanSettings.h"
#include "scan/ScanState.h"

class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

class TScanTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int LeftPartWidth = 380;
    static constexpr int SettingsExpandedHeight = 177;
    static constexpr int SettingsCollapsedHeight = 18;

    struct TOptions {
        QString ConfigDir;      // ends with "/"; empty: the program's Config folder
        TMonotonicClock Clock;  // empty: the steady clock
    };
    explicit TScanTab(TOptions options = {}, QWidget* parent = nullptr);

    // The line sets, StepX and SecPerLine.
    TScanState Scan;

    QTabWidget* PC_3D;
    QWidget* TS_ConfigAndScan;
    QWidget* TS_FilterData;
    QVBoxLayout* FilterDataLayout;  // the processing page's controls go in here

    QGroupBox* GB_ConfigScan;
    QSpinBox* SE_DivX;
    QLabel* Label40;
    QLineEdit* E_Y_step;
    QLineEdit* E_L_Scan_X;
    QLineEdit* E_L_Scan_Y;
    QSpinBox* SE_ScanSpeed;
    QCheckBox* CB_Invert_Axes_X;
    QCheckBox* CB_Invert_Axes_Y;
    QCheckBox* CB_Invert_Axes_Z;
    QLabel* P_MinTimeScan;
    QPushButton* B_CreateCNCProgramm;
    QPushButton* SB_Record;  // toggle
    QLabel* Label51;

    QGroupBox* GroupBox1;
    QCheckBox* CB_Settings;
    QWidget* P_SettingsBody;  // what collapses with GroupBox1
    QGroupBox* RG_SignalControl;
    QComboBox* CB_ControlSignal;
    QLineEdit* E_X_CntStpOn1mm;
    QComboBox* CB_AxesX;
    QComboBox* CB_AxesY;
    QLineEdit* E_NC_FileExt;

    QGroupBox* GB_ObjectParams;
    QLabel* Label52;
    QLabel* Label53;
    QLabel* Label54;
    QLabel* P_Info;
    QProgressBar* PB1;

    QFileDialog* SD2;  // save dialog of the CNC program
    QVBoxLayout* ViewArea;

    // ConfigScan.cfg into the controls; a missing or damaged file is replaced by the
    // defaults. A failed write shows "Ошибка записи файла..." and keeps the controls.
    void LoadScanConfig();
    void SaveScanConfig();
    void WriteDefaultScanConfig();
    QString ScanConfigPath() const;

    // The visual style's index as read from and written to ConfigScan.cfg.
    int StyleIndex() const { return styleIndex; }
    void SetStyleIndex(int index) { styleIndex = uint16_t(index); }

    // StepX and Label40.
    void UpdateSTEPX();
    // SecPerLine and P_MinTimeScan.
    void MinTimeScanCalc();
    void SE_DivXChange();
    // GroupBox1 expanded (177 px) while CB_Settings is checked, else only its title (18 px).
    void CB_SettingsClick();
    void B_CreateCNCProgrammClick();

    // One tick of a running scan with `lines` recorded: PB1, Label51, SecPerLine and the
    // remaining time in P_Info.
    void UpdateScanProgress(int64_t lines);

    // The settings controls' contents.
    TScanFields Fields() const;

private:
    void BuildLeftPart(QWidget* left);
    QWidget* BuildSettingsPage();
    void BuildSettingsGroup(QWidget* page);
    void Connect();
    void ShowConfig(const TScanConfig& config);
    TScanConfig ConfigFromControls() const;

    QString configDir;
    TScanProgress progress;
    uint16_t styleIndex = 0;
};
