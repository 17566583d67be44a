#pragma once
// The main window: tool bar, parameter menus and grid on the left, the work tabs on the
// right, the status bar below. It owns the program's state for the life of the process.

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include "Global.h"
#include "PollState.h"
#include "StyleList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TAboutBox;
class TCaseObjects3D;
class TCaptionPanel;
class TPageControl;
class TStatusPanels;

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
};
