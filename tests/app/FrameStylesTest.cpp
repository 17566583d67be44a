// The style chooser of the main window: its list, the one-time warning and the
// immediate application of the chosen style sheet.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

#include "scene/CaseObjects3D.h"
#include "FrameTestSupport.h"
#include "app/PageControl.h"
#include "scan/ScanTab.h"
#include "support/MessageRecorder.h"

namespace {

class FrameStyles : public FrameWindowFixture {
protected:
    // The sheet is cleared before the base TearDown destroys the form.
    void TearDown() override {
        qApp->setStyleSheet(QString());
        FrameWindowFixture::TearDown();
    }
    void WriteStyle(const QString& file, const QByteArray& text) {
        QDir(programDir.path()).mkpath("Styles");
        QFile f(programDir.filePath("Styles/" + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList Items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // Picks an entry the way the user does, so only a real pick runs the handler.
    void Pick(TForm1& f, const QString& name) {
        // A failed ASSERT here leaves only Pick, and the calling test carries on.
        const int index = f.CB_Styles->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        f.CB_Styles->setCurrentIndex(index);
        emit f.CB_Styles->activated(index);
    }
};

const QByteArray DarkSheet = "/* Style: Test Dark */\nQWidget { background: #202020; }\n";
const QByteArray LightSheet = "/* Style: Test Light */\nQWidget { background: #f0f0f0; }\n";

// The temporary program folder has no Styles folder, so only the built-in entry exists.
TEST_F(FrameStyles, NoStylesFolderListsOnlyWindows) {
    TForm1& f = MakeForm();
    EXPECT_EQ(Items(f.CB_Styles), QStringList{"Windows"});
    EXPECT_EQ(f.CB_Styles->currentText(), "Windows");
}

// broken.qss has no header and is left out. Filling the list shows no message and sets no sheet.
TEST_F(FrameStyles, ListsValidFilesAndStartsOnWindows) {
    WriteStyle("dark.qss", DarkSheet);
    WriteStyle("light.qss", LightSheet);
    WriteStyle("broken.qss", "QWidget { color: red; }\n");
    MessageRecorder messages;
    TForm1& f = MakeForm();
    const QStringList items = Items(f.CB_Styles);
    ASSERT_EQ(items.size(), 3) << items.join(", ").toStdString();
    EXPECT_EQ(items[0], "Windows");
    EXPECT_TRUE(items.contains("Test Dark"));
    EXPECT_TRUE(items.contains("Test Light"));
    EXPECT_EQ(f.CB_Styles->currentIndex(), 0);
    // Filling the list is not a change of style.
    EXPECT_TRUE(messages.Entries().isEmpty());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// The first pick brings exactly one message, whose first field is true and whose text is
// MsgText[28]. Each later pick sets its sheet at once and warns no more, and Windows empties the
// sheet.
TEST_F(FrameStyles, WarnsOnceAndAppliesEachPickAtOnce) {
    WriteStyle("dark.qss", DarkSheet);
    WriteStyle("light.qss", LightSheet);
    MessageRecorder messages;
    TForm1& f = MakeForm();
    EXPECT_FALSE(f.StyleWarningShown);

    Pick(f, "Test Dark");
    EXPECT_EQ(messages.Entries(), (QList<MessageRecorder::Entry>{{true, MsgText[28]}}));
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(DarkSheet));

    Pick(f, "Test Light");
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(LightSheet));
    Pick(f, "Windows");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(messages.Entries().size(), 1);
}

TEST_F(FrameStyles, KeyboardPickRunsTheChange) {
    WriteStyle("dark.qss", DarkSheet);
    MessageRecorder messages;
    TForm1& f = MakeForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.CB_Styles->setFocus();
    // From index 0, Key_Down on the focused box moves to the next entry. That runs the same change
    // and the same warning as a mouse pick.
    QTest::keyClick(f.CB_Styles, Qt::Key_Down);
    EXPECT_EQ(f.CB_Styles->currentText(), "Test Dark");
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(DarkSheet));
    EXPECT_EQ(messages.Warnings(), QStringList{MsgText[28]});
}

}  // namespace

// LogoList is nonzero once the scene has painted. A pick must release it to 0 at once, and the
// next paint builds it again; the timeouts allow for GL start-up.
TEST_F(FrameStyles, StyleChangeRebuildsTheSceneOnTheNextPaint) {
    WriteStyle("dark.qss", DarkSheet);
    MessageRecorder messages;
    TForm1& f = MakeForm();
    f.PageControl1->setCurrentWidget(f.TabSheet_3D);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.CaseObjects3D1->LogoList() != 0; }, 5000));

    Pick(f, "Test Dark");
    // Released at once, built again by the paint that follows.
    EXPECT_EQ(f.CaseObjects3D1->LogoList(), 0u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.CaseObjects3D1->LogoList() != 0; }, 5000));
}
