// The plug-in list window over the real libTopmira.so and the test plug-ins, driven by
// mouse clicks on its controls.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "PluginTestSupport.h"
#include "core/Global.h"
#include "plugins/PluginCore.h"
#include "plugins/PluginGroup.h"

namespace {

// Members are initialized in declaration order. The folder, both line sets and infos therefore
// exist before host takes the line sets and the events. The group is built on the host last.
struct GroupBench {
    TPluginFolder folder;
    T3DXYField WorkLines;
    T3DXYField NormalizedLines;
    QStringList infos;
    TPluginHost host{WorkLines, NormalizedLines, Events()};
    TPluginGroup group{host};

    TPluginHostEvents Events() {
        TPluginHostEvents events;
        // The lambda captures this, and infos is declared before host, so it is already
        // constructed when the host is.
        events.SetInfo = [this](const QString& text) { infos << text; };
        return events;
    }

    GroupBench() {
        // "Carbon Dark" is the style name that reaches the plug-in's Run call, as the
        // ControlsDriveThePlugins log shows.
        group.SetStyleNameSource([] { return QStringLiteral("Carbon Dark"); });
        group.resize(400, 500);
    }
    void Scan() {
        group.ScanPlugins(folder.Path());
        group.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&group));
        // Clearing the log drops the discovery calls, so tests see only the calls their clicks
        // cause.
        folder.ClearLog();
    }
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < group.ListBox1->count(); ++i) lines << group.ListBox1->item(i)->text();
        return lines;
    }
    QPoint LinePoint(int row) const {
        return group.ListBox1->visualItemRect(group.ListBox1->item(row)).center();
    }
    void Click(int row) {
        QTest::mouseClick(group.ListBox1->viewport(), Qt::LeftButton, {}, LinePoint(row));
    }
    void DoubleClick(int row) {
        // A double click arrives after the press and release of its first click.
        Click(row);
        QTest::mouseDClick(group.ListBox1->viewport(), Qt::LeftButton, {}, LinePoint(row));
    }
    QStringList Description() const {
        return {group.L_PlugAutor->text(), group.L_PlugVer->text(), group.L_Description->text()};
    }
};

// Counts the visible top-level windows named PlugInForm1, which is how the tests detect an open
// Topmira window.
int AnalyzerWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("PlugInForm1") && w->isVisible()) ++n;
    return n;
}

TEST(PluginGroup, ControlsCarryTheirNamesAndCaptions) {
    GroupBench b;
    const QString title = b.group.GB_Plug->title();
    EXPECT_EQ(title, QStringLiteral("Уcтановленные плагины:"));
    // Only index 1 tells the Latin letter from the Cyrillic one, which looks the same.
    EXPECT_EQ(title.at(1), QLatin1Char('c'));  // Latin, not Cyrillic
    EXPECT_EQ(b.group.GB_DescPlug->title(), "Описание:");
    EXPECT_EQ(b.group.B_SavePlug->text(), "Сохранить действие плагина");
    EXPECT_EQ(b.group.B_CancelPlug->text(), "Отменить действие плагина");
    for (const char* name : {"GB_Plug", "ListBox1", "GB_DescPlug", "L_PlugAutor", "L_PlugVer",
                             "L_Description", "B_SavePlug", "B_CancelPlug"})
        EXPECT_NE(b.group.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_FALSE(b.group.ListBox1->accessibleName().isEmpty());
}

// c.so throws during initialization and d.so is a text file, so neither is listed. The Partial
// library's null name becomes an empty line.
TEST(PluginGroup, ListsTheLoadablePluginsInFileOrderAndDescribesTheClickedOne) {
    GroupBench b;
    b.folder.Add("Recorder", QStringLiteral("a.so"));
    b.folder.Add("Partial", QStringLiteral("b.so"));
    b.folder.Add("ThrowInInit", QStringLiteral("c.so"));
    b.folder.AddFile(QStringLiteral("d.so"), "text");
    b.folder.AddTopmira();
    b.Scan();
    ASSERT_EQ(b.Lines(), QStringList({"a", "", "Топмира"}));

    b.Click(2);
    EXPECT_EQ(b.Description(),
              QStringList({"НОРДА", "0.2", "Позволяет анализировать\rповерхность"}));
    b.Click(1);
    EXPECT_EQ(b.Description(), QStringList({"", "1.5", ""}));
    b.Click(0);
    EXPECT_EQ(b.Description(), QStringList({"Стенд", "0.2", "Records every call"}));

    // With no line selected, a click describes line 0.
    b.group.ListBox1->setCurrentRow(-1);
    // ListBox1Click is called directly, since a mouse click needs an item to aim at.
    b.group.ListBox1Click();
    EXPECT_EQ(b.group.ListBox1->currentRow(), 0);
}

// Every handler must tolerate an empty module list without opening a window or filling the labels.
TEST(PluginGroup, AnEmptyListIgnoresClicksAndWindowEvents) {
    GroupBench b;
    b.Scan();
    EXPECT_EQ(b.group.ListBox1->count(), 0);
    b.group.ListBox1Click();
    b.group.ListBox1DblClick();
    b.group.ApplicationEvents1Minimize();
    b.group.ApplicationEvents1Restore();
    EXPECT_EQ(b.Description(), QStringList({"", "", ""}));
    EXPECT_EQ(AnalyzerWindows(), 0);
}

TEST(PluginGroup, DoubleClickOpensTopmiraOnceAndShutDownClosesIt) {
    GroupBench b;
    b.folder.AddTopmira();
    b.Scan();
    b.DoubleClick(0);
    ASSERT_EQ(AnalyzerWindows(), 1);
    EXPECT_TRUE(b.host.Modules()[0]->GetFormState());
    // The second double click sees the window already open and opens no further one.
    b.DoubleClick(0);
    EXPECT_EQ(AnalyzerWindows(), 1);

    // FreePlugins closes the analyzer window and also empties the list.
    b.group.FreePlugins();
    EXPECT_EQ(AnalyzerWindows(), 0);
    EXPECT_EQ(b.group.ListBox1->count(), 0);
}

TEST(PluginGroup, ControlsDriveThePlugins) {
    GroupBench b;
    b.folder.Add("Recorder", QStringLiteral("a.so"));
    b.Scan();
    // The handle is printed with %p, the same form the Run line in the log uses.
    const QString handle = QString::asprintf("%p", static_cast<void*>(b.group.window()));

    b.DoubleClick(0);
    b.group.ApplicationEvents1Minimize();
    b.group.ApplicationEvents1Restore();
    // A double click asks GetFormState, runs the plug-in with the window handle and style, and
    // registers the callback. It then sends packet 1 with no model. Minimize and restore send
    // packet 3 with 1 and then 0.
    EXPECT_EQ(b.folder.Log(),
              QStringList({"a.so GetFormState", "a.so Run " + handle + " Carbon Dark",
                           "a.so SetCallBack set", "a.so ReceiveData 1 grid null",
                           "a.so ReceiveData 3 1", "a.so ReceiveData 3 0"}));

    b.infos.clear();
    QTest::mouseClick(b.group.B_SavePlug, Qt::LeftButton);
    // Each notice is followed by an empty info, which clears it. Cancel reports MsgText[24], then
    // MsgText[23] for the rebuild that follows.
    EXPECT_EQ(b.infos, QStringList({MsgText[25], ""}));
    b.infos.clear();
    QTest::mouseClick(b.group.B_CancelPlug, Qt::LeftButton);
    EXPECT_EQ(b.infos, QStringList({MsgText[24], "", MsgText[23], ""}));
}

}  // namespace
