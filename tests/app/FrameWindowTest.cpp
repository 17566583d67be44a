// The main window's layout contract and its tab and enlarge rules, on a real X server.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <new>

#include "FrameTestSupport.h"
#include "app/CaptionPanel.h"
#include "app/PageControl.h"
#include "scan/ScanTab.h"
#include "app/StatusPanels.h"
#include "scene/CaseObjects3D.h"
#include "storage/StorageTab.h"
#include "support/MessageRecorder.h"

namespace {

// Indices of PageControl1's pages, in the order of the tab texts checked below.
enum Tab { tabDistance = 0, tabService = 1, tab3D = 2, tabStorage = 3 };

using FrameWindow = FrameWindowFixture;

TEST_F(FrameWindow, CaptionsTabsAndNamedControls) {
    TForm1& f = MakeForm();
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.windowTitle(), "DId");
    EXPECT_EQ(f.TB_Connect->text(), MsgStr[0]);
    EXPECT_EQ(f.TB_Connect->text(), "Подключить");
    EXPECT_EQ(f.TB_Connect->toolTip(), MsgStr[0]);
    EXPECT_EQ(f.TB_About->text(), "О программе...");
    // 120 x 38, wider only where the font needs it to show the whole caption.
    for (QToolButton* b : {f.TB_Connect, f.TB_About}) {
        EXPECT_EQ(b->height(), 38);
        EXPECT_GE(b->minimumWidth(), 120);
        EXPECT_GE(b->width(), b->sizeHint().width());
    }
    EXPECT_EQ(f.TB_Connect->iconSize(), QSize(32, 32));
    EXPECT_EQ(f.GB_MenuSel->title(), "Меню параметров:");
    EXPECT_EQ(f.GB_CurrentParams->title(), "Текущие параметры:");
    EXPECT_EQ(f.CB_Styles->maxVisibleItems(), 40);
    EXPECT_EQ(f.CB_MenuSel->maxVisibleItems(), 20);

    const QStringList tabs = {"Динамический график расстояния", "Настройка и калибровка",
                              "3D Сканирование", "Сбор и анализ данных"};
    ASSERT_EQ(f.PageControl1->count(), tabs.size());
    for (int i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(f.PageControl1->tabText(i), tabs[i]);
        EXPECT_FALSE(f.PageControl1->tabIcon(i).isNull()) << i;
    }
    // The service page exists at index 1 but its tab is hidden. The distance tab is current at
    // start.
    EXPECT_EQ(f.PageControl1->widget(tabService), f.TabSheet_Service);
    EXPECT_FALSE(f.PageControl1->isTabVisible(tabService));
    EXPECT_TRUE(f.PageControl1->isTabVisible(tabDistance));
    EXPECT_EQ(f.PageControl1->currentIndex(), tabDistance);
    EXPECT_EQ(f.PageControl1->tabBar()->tabRect(tabDistance).width(), TForm1::TabWidth);
    EXPECT_EQ(f.PageControl1->tabBar()->tabRect(tab3D).width(), TForm1::TabWidth);

    // Every named control is found by its name.
    for (const char* name : {"TB_Connect", "TB_About", "CB_Styles", "CB_MenuSel", "SG1",
                             "PageControl1", "TabSheet_Dis", "TabSheet_3D", "TabSheet_DataStorage",
                             "P_Increase", "CB_ChangeSize", "P_3DModel", "CB_VibrationChangeSize",
                             "SB1", "Timer3DLogo", "Timer2", "Timer_DataStorage", "Tim_DS_Play"}) {
        // findChild searches all descendants, so the storage page's timers are found from the form
        // as well.
        EXPECT_NE(f.findChild<QObject*>(name), nullptr) << name;
    }
    EXPECT_EQ(f.P_3DModel->parentWidget(), f.TabSheet_3D);

    // Menus: ten, from the register map, first one chosen.
    ASSERT_EQ(f.MasMenuPar.size(), MenuCount);
    ASSERT_EQ(f.CB_MenuSel->count(), MenuCount);
    EXPECT_EQ(f.CB_MenuSel->itemText(0), "1.0 Все параметры");
    EXPECT_EQ(f.CB_MenuSel->currentIndex(), 0);
}

// Every timer comes with its interval set, and none is running right after construction.
TEST_F(FrameWindow, TimersAreConfiguredAndStopped) {
    TForm1& f = MakeForm();
    const struct {
        QTimer* timer;
        int interval;
    } timers[] = {{f.Timer3DLogo, 200},
                  {f.Timer2, 50},
                  {f.TabSheet_DataStorage->Timer_DataStorage, 50},
                  {f.TabSheet_DataStorage->Tim_DS_Play, 1}};
    for (const auto& t : timers) {
        EXPECT_EQ(t.timer->interval(), t.interval) << t.timer->objectName().toStdString();
        EXPECT_FALSE(t.timer->isActive()) << t.timer->objectName().toStdString();
    }
}

TEST_F(FrameWindow, StatusPanelsAndGrid) {
    TForm1& f = MakeForm();
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    ASSERT_EQ(f.SB1->PanelCount(), 4);
    // Panels 0 to 2 have fixed widths, and panel 3 takes the rest of the bar.
    const int widths[] = {237, 23, 216};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f.SB1->Panel(i)->width(), widths[i]) << i;
        EXPECT_EQ(f.SB1->Panel(i)->objectName(), QString("SB1_Panel%1").arg(i));
    }
    // The last panel is at least its nominal width and runs to the end of the bar.
    EXPECT_GE(f.SB1->Panel(3)->width(), 50);
    EXPECT_EQ(f.SB1->Panel(0)->Style(), psOwnerDraw);
    EXPECT_EQ(f.SB1->Panel(1)->Style(), psOwnerDraw);
    EXPECT_EQ(f.SB1->Panel(2)->Style(), psText);
    EXPECT_EQ(f.SB1->Panel(3)->Style(), psText);

    // Owner-drawn panels paint through the bar's handler with their own rectangle.
    QList<int> drawn;
    // The handler records which panel it drew and checks that the rectangle passed to it is as
    // wide as the panel.
    f.SB1->OnDrawPanel = [&](TStatusPanels&, TStatusPanel& panel, QPainter&, const QRect& r) {
        drawn << panel.Index();
        EXPECT_EQ(r.width(), panel.width());
    };
    // Painting goes through the window's composition (it holds a GL view), so wait for it.
    for (int i = 0; i < 3; ++i) f.SB1->Panel(i)->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawn.contains(0) && drawn.contains(1); }, 3000));
    // The extra 50 ms gives text panels 2 and 3 time to reach the handler if they wrongly went
    // through it.
    QTest::qWait(50);
    EXPECT_FALSE(drawn.contains(2));
    EXPECT_FALSE(drawn.contains(3));

    ASSERT_EQ(f.SG1->columnCount(), 4);
    const QStringList headers = {"№", "Регистр", "Параметр", "Значение"};
    // Column 2 takes what the other three and the frame leave of the grid's width.
    const int columnWidths[] = {26, 48, f.SG1->width() - 26 - 48 - 100 - 7, 100};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(f.SG1->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(f.SG1->columnWidth(c), columnWidths[c]) << c;
    }
    EXPECT_EQ(f.SG1->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(f.SG1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(f.SG1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(f.P_LeftColumn->width(), TForm1::LeftColumnFullWidth);
}

// The column is 476 wide unless enlarged on the 3D or storage tab, in which case it is 0. The
// distance tab always shows the column. The logo timer runs only on the 3D tab.
TEST_F(FrameWindow, LeftColumnFollowsTabAndEnlargeBoxes) {
    TForm1& f = MakeForm();
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    // Steps run in order on one window: tab to show, enlarge boxes, expected outcome.
    const struct {
        int tab;
        bool enlarged;
        int width;
        bool logoTimer;
    } steps[] = {
        {tab3D, false, 476, true},        {tab3D, true, 0, true},
        {tabStorage, true, 0, false},     {tabDistance, true, 476, false},
        {tab3D, true, 0, true},           {tabStorage, false, 476, false},
        {tabDistance, false, 476, false}, {tabStorage, true, 0, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "tab " << s.tab << " enlarged " << s.enlarged);
        f.PageControl1->setCurrentIndex(s.tab);
        // The two boxes mirror each other, so testing CB_ChangeSize covers both. The click goes to
        // the box of the tab being shown.
        if (f.CB_ChangeSize->isChecked() != s.enlarged) {
            QCheckBox* box = s.tab == tabStorage ? f.CB_VibrationChangeSize : f.CB_ChangeSize;
            QTest::mouseClick(box, Qt::LeftButton);
        }
        EXPECT_EQ(f.LeftColumnWidth(), s.width);
        EXPECT_EQ(f.P_LeftColumn->isVisible(), s.width > 0);
        if (s.width > 0) {
            EXPECT_EQ(f.P_LeftColumn->width(), s.width);
        }
        EXPECT_EQ(f.Timer3DLogo->isActive(), s.logoTimer);
    }

    // Ticking a box while the distance tab is shown leaves the column in place.
    f.PageControl1->setCurrentIndex(tabDistance);
    f.CB_ChangeSize->setChecked(false);
    f.CB_VibrationChangeSize->setChecked(true);
    EXPECT_TRUE(f.CB_ChangeSize->isChecked());
    EXPECT_EQ(f.LeftColumnWidth(), 476);
}

TEST_F(FrameWindow, EnlargeBoxesMirrorAndPanelsToggleThem) {
    TForm1& f = MakeForm();
    f.resize(1400, 900);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.PageControl1->setCurrentIndex(tab3D);
    EXPECT_EQ(f.P_Increase->Caption(), "       Увеличить область");
    EXPECT_EQ(f.P_VibrationIncrease->Caption(), "       Увеличить область");
    EXPECT_EQ(f.CB_ChangeSize->text(), "Расширить область");

    // A click on the panel's caption, away from the box, toggles the box.
    const QPoint onCaption(f.P_Increase->width() / 3, f.P_Increase->height() / 2);
    ASSERT_EQ(f.P_Increase->childAt(onCaption), nullptr);
    QTest::mouseClick(f.P_Increase, Qt::LeftButton, {}, onCaption);
    EXPECT_TRUE(f.CB_ChangeSize->isChecked());
    EXPECT_TRUE(f.CB_VibrationChangeSize->isChecked());
    EXPECT_EQ(f.LeftColumnWidth(), 0);

    // A right click does nothing.
    QTest::mouseClick(f.P_Increase, Qt::RightButton, {}, onCaption);
    EXPECT_TRUE(f.CB_ChangeSize->isChecked());

    // On the storage tab, its own panel toggles both boxes back off, and the column returns to
    // 476.
    f.PageControl1->setCurrentIndex(tabStorage);
    QTest::mouseClick(f.P_VibrationIncrease, Qt::LeftButton, {}, onCaption);
    EXPECT_FALSE(f.CB_VibrationChangeSize->isChecked());
    EXPECT_FALSE(f.CB_ChangeSize->isChecked());
    EXPECT_EQ(f.LeftColumnWidth(), 476);

    // A click on the box itself toggles it once, not twice through the panel.
    QTest::mouseClick(f.CB_VibrationChangeSize, Qt::LeftButton);
    EXPECT_TRUE(f.CB_VibrationChangeSize->isChecked());
    EXPECT_TRUE(f.CB_ChangeSize->isChecked());
    EXPECT_EQ(f.LeftColumnWidth(), 0);
}

// The scene sits inside P_3DModel and starts at rotation -25 and depth -400. While the 3D tab is
// shown, the timer turns it until it reaches -35 or beyond, and every angle stays a multiple of 5.
// Leaving the tab stops the timer.
TEST_F(FrameWindow, LogoSpinsWhileTheScanTabIsShown) {
    TForm1& f = MakeForm();
    ASSERT_NE(f.CaseObjects3D1, nullptr);
    EXPECT_EQ(f.CaseObjects3D1->parentWidget(), f.P_3DModel);
    EXPECT_EQ(f.CaseObjects3D1->LogoRotY, -25);
    EXPECT_EQ(f.CaseObjects3D1->PosDepth, -400);
    f.PageControl1->setCurrentIndex(tab3D);
    ASSERT_TRUE(f.Timer3DLogo->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.CaseObjects3D1->LogoRotY <= -35; }, 3000));
    EXPECT_EQ(int(f.CaseObjects3D1->LogoRotY) % 5, 0);
    f.PageControl1->setCurrentIndex(tabDistance);
    EXPECT_FALSE(f.Timer3DLogo->isActive());
}

// The register image is present and zeroed at its first and last words. The poll mode starts as
// monitoring, and construction shows no message.
TEST_F(FrameWindow, RegisterImageIsAllocatedZeroed) {
    MessageRecorder messages;
    TForm1& f = MakeForm();
    ASSERT_NE(f.DeviceLink->PollState.RegImage, nullptr);
    EXPECT_EQ(f.DeviceLink->PollState.RegImage[0].load(), 0);
    EXPECT_EQ(f.DeviceLink->PollState.RegImage[TPollState::RegImageWords - 1].load(), 0);
    EXPECT_EQ(f.DeviceLink->PollState.PollMode.load(), pmMonitor);
    EXPECT_TRUE(messages.Entries().isEmpty());
}

// The allocator asks for 65535 words and throws bad_alloc. The form keeps a null image and shows
// one message flagged false with MsgText[0]. The menus, the style list holding only the built-in
// entry, and the grid widths are still set up afterwards.
TEST_F(FrameWindow, RegisterImageShortageShowsMemoryMessageAndStartUpGoesOn) {
    MessageRecorder messages;
    std::size_t asked = 0;
    TForm1& f = MakeForm([&](std::size_t count) -> TRegImage {
        asked = count;
        throw std::bad_alloc();
    });
    EXPECT_EQ(asked, 65535u);
    EXPECT_EQ(f.DeviceLink->PollState.RegImage, nullptr);
    EXPECT_EQ(messages.Entries(), (QList<MessageRecorder::Entry>{{false, MsgText[0]}}));
    // The steps after the allocation still ran.
    EXPECT_EQ(f.CB_MenuSel->count(), MenuCount);
    EXPECT_EQ(f.CB_Styles->count(), 1);
    EXPECT_EQ(f.SG1->columnWidth(2), f.SG1->width() - 26 - 48 - 100 - 7);
}

// Closing stops every timer, including the two storage timers started here, and sets the poll mode
// back from storage to monitoring.
TEST_F(FrameWindow, CloseStopsTimersAndReturnsToMonitoring) {
    TForm1& f = MakeForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.PageControl1->setCurrentIndex(tab3D);
    f.TabSheet_DataStorage->Tim_DS_Play->start();
    f.TabSheet_DataStorage->Timer_DataStorage->start();
    f.DeviceLink->PollState.PollMode = pmStorage;

    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Timer3DLogo->isActive());
    EXPECT_FALSE(f.TabSheet_DataStorage->Tim_DS_Play->isActive());
    EXPECT_FALSE(f.TabSheet_DataStorage->Timer_DataStorage->isActive());
    EXPECT_EQ(f.DeviceLink->PollState.PollMode.load(), pmMonitor);
}

}  // namespace
