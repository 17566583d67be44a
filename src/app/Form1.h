#pragma once
// The main window: the frame around the work. Tool bar, parameter menus and grid on the
// left, the work tabs on the right, the status bar below; the style chooser and the rule
// that hides the left column for an enlarged work area. The distance and storage tabs are
// components of their subsystems; the device link is owned here and shared with them.

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/StyleList.h"
#include "core/Global.h"
#include "link/DeviceLink.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPainter;
class QTableWidget;
class QTimer;
class QToolBar;
class QToolButton;
class TAboutBox;
class TCaseObjects3D;
class TCaptionPanel;
class TDistanceTab;
class TForm4;
class TForm5;
class TPageControl;
class TPluginGroup;
class TPluginHost;
class TScanTab;
class TStatusPanel;
class TStatusPanels;
class TStorageTab;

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
    TDistanceTab* TabSheet_Dis;
    QWidget* TabSheet_Service;
    TScanTab* TabSheet_3D;
    TStorageTab* TabSheet_DataStorage;
    TCaptionPanel* P_Increase;
    QCheckBox* CB_ChangeSize;
    QWidget* P_3DModel;  // the 3D view is placed in here
    TCaptionPanel* P_VibrationIncrease;
    QCheckBox* CB_VibrationChangeSize;

    TStatusPanels* SB1;

    QTimer* Timer3DLogo;
    QTimer* Timer2;

    // The dialogs are created after this window, which must not rely on them before.
    TAboutBox* AboutBox = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;  // connecting needs it

    TMasMenuPar MasMenuPar;
    // What CB_Styles lists, index for index.
    QList<TStyleEntry> Styles;
    bool StyleWarningShown = false;

    // The 3D view of the scanning tab, inside P_3DModel.
    TCaseObjects3D* CaseObjects3D1 = nullptr;
    // The plug-in list on the scan tab's processing page, over PluginHost.
    TPluginGroup* PluginGroup = nullptr;

    // The data store's record count for Label63; none means an empty store.
    std::function<int32_t()> StoreCountSource;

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
    void TB_ConnectClick();
    void CB_StylesChange();
    bool FormCloseQuery();
    void FormClose();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();

    // Lists "Windows" and the style files of the Styles folder in CB_Styles and selects
    // "Windows".
    void FillStyleList();

    // Parameter menus and grid.
    void FillMenuSel();
    void CB_MenuSelChange();
    void FillParamGrid(int menuIndex);
    void ShowParamValues(int menuIndex);
    void SG1DblClick();

    // The two refresh operations of the monitor turns; the polling thread has them run
    // on this thread, and the storage timer runs them while recording.
    void RefreshDistanceView();
    void UpdateStatusLine();
    void SB1DrawPanel(TStatusPanels& bar, TStatusPanel& panel, QPainter& painter,
                      const QRect& rect);

    // Whether the connect button offers "Отключить".
    bool LinkConnected() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLeftColumn();
    void BuildPages();
    void BuildStatusBar();
    void BuildTimers();
    void ConnectHandlers();
    void ConnectLinkHandlers();
    void FormCreate();

    void SetLeftColumnWidth(int width);
    // The left column width the current tab and the enlarge boxes call for.
    void ApplyLeftColumnRule();
    // Sets both enlarge boxes to `on` and applies the width rule.
    void SetEnlarged(bool on);
    // Sends the window state to the plug-ins: 1 minimised, 0 restored.
    void SendWindowStateToPlugins(int32_t state);

    // Callback code 0: scene object 1 from WorkLines.
    void RebuildWorkObject();

    void ConnectLink();
    void DisconnectLink();
    void ShowConnectButton(bool connected);

    int leftColumnWidth = LeftColumnFullWidth;
    bool minimised = false;
    bool linkChanging = false;  // a connect or disconnect is pumping events

public:
    // The loaded plug-ins. Declared before DeviceLink so that the polling thread stops
    // first; it is a member, so it goes before the child widgets whose grids it refers to
    // (the scan tab's WorkLines) and before QApplication.
    std::unique_ptr<TPluginHost> PluginHost;
    // The poll state, the polling thread and the write queue; the tabs record through
    // it. Declared last so that its polling thread stops before any other member goes
    // away; the tabs it feeds are child widgets and go later still.
    const std::unique_ptr<TDeviceLink> DeviceLink;
};
