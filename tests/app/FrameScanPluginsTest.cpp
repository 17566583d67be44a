// The whole main window with the real Topmira library in its plug-in folder: listing,
// opening and unloading the plug-in, and the style index kept in the scan settings file.

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "FrameTestSupport.h"
#include "app/PageControl.h"
#include "plugins/PluginCore.h"
#include "plugins/PluginGroup.h"
#include "scan/ScanConfig.h"
#include "scan/ScanTab.h"
#include "support/MessageRecorder.h"

namespace {

const QByteArray DarkSheet = "/* Style: Test Dark */\nQWidget { background: #202020; }\n";
const QByteArray LightSheet = "/* Style: Test Light */\nQWidget { background: #f0f0f0; }\n";

class FrameScanPlugins : public FrameWindowFixture {
protected:
    // The library is copied into the temporary program folder's Plugins folder before any form is
    // made. The form then finds exactly this one plug-in.
    void SetUp() override {
        FrameWindowFixture::SetUp();
        QDir(programDir.path()).mkpath("Plugins");
        pluginPath = programDir.filePath("Plugins/libTopmira.so");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOPMIRA_LIBRARY), pluginPath));
    }
    // The base TearDown destroys the form and clears the folder override first. Only after that is
    // the application-wide style sheet reset, so the next test starts without a sheet.
    void TearDown() override {
        FrameWindowFixture::TearDown();
        qApp->setStyleSheet(QString());
    }
    void WriteStyle(const QString& file, const QByteArray& text) {
        QDir(programDir.path()).mkpath("Styles");
        QFile f(programDir.filePath("Styles/" + file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // RTLD_NOLOAD only looks up a library already in the process and loads nothing. The dlclose
    // undoes the reference a successful lookup adds, so the check does not keep the library
    // loaded.
    bool PluginLoaded() const {
        void* handle = dlopen(QFile::encodeName(pluginPath).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
    QByteArray ScanConfigBytes() const {
        QFile f(programDir.filePath("Config/ConfigScan.cfg"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads a little-endian 16-bit value from bytes 55 and 56 of the settings file. Callers check
    // the file size first, so both bytes exist.
    static int StyleIndexIn(const QByteArray& bytes) {
        return uint8_t(bytes[55]) | uint8_t(bytes[56]) << 8;
    }

    QString pluginPath;
};

// Making the form alone lists the plug-in on the filter-data page and loads its library. Selecting
// the row fills in the author and version labels.
TEST_F(FrameScanPlugins, ListsTopmiraOnTheProcessingPage) {
    TForm1& f = MakeForm();
    auto* list = f.TabSheet_3D->findChild<QListWidget*>("ListBox1");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(f.TabSheet_3D->TS_FilterData->isAncestorOf(list));
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Топмира");
    EXPECT_TRUE(PluginLoaded());

    list->setCurrentRow(0);
    EXPECT_EQ(f.findChild<QLabel*>("L_PlugAutor")->text(), "НОРДА");
    EXPECT_EQ(f.findChild<QLabel*>("L_PlugVer")->text(), "0.2");
}

// The double-click is emitted as a signal, so no mouse position is involved. The host then holds
// one module whose form is open. Closing the main window must empty both the host and the list and
// unload the library.
TEST_F(FrameScanPlugins, DoubleClickOpensItAndClosingTheMainWindowUnloadsIt) {
    TForm1& f = MakeForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.PageControl1->setCurrentWidget(f.TabSheet_3D);
    f.TabSheet_3D->PC_3D->setCurrentWidget(f.TabSheet_3D->TS_FilterData);
    auto* list = f.findChild<QListWidget*>("ListBox1");
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    emit list->itemDoubleClicked(list->item(0));

    ASSERT_EQ(f.PluginHost->Modules().size(), 1u);
    EXPECT_TRUE(f.PluginHost->Modules()[0]->GetFormState());

    EXPECT_TRUE(f.close());
    EXPECT_TRUE(f.PluginHost->Modules().empty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(PluginLoaded());
}

// The first form lives in a block and is closed there, which writes the settings file.
// form.reset() destroys it, so the second MakeForm starts from the saved file.
TEST_F(FrameScanPlugins, TheChosenStyleIsSavedAtCloseAndAppliedAtTheNextStart) {
    WriteStyle("dark.qss", DarkSheet);
    WriteStyle("light.qss", LightSheet);
    MessageRecorder messages;
    {
        TForm1& f = MakeForm();
        const int light = f.CB_Styles->findText("Test Light");
        ASSERT_GT(light, 0);
        f.CB_Styles->setCurrentIndex(light);
        emit f.CB_Styles->activated(light);
        EXPECT_TRUE(f.close());
        const QByteArray saved = ScanConfigBytes();
        ASSERT_EQ(saved.size(), ScanConfigSize);
        EXPECT_EQ(StyleIndexIn(saved), light);
    }
    form.reset();
    // Cleared so that only messages from the second start are counted.
    messages.Clear();

    TForm1& again = MakeForm();
    EXPECT_EQ(again.CB_Styles->currentText(), "Test Light");
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(LightSheet));
    // Restoring the saved look is not a change by the user: no restart warning.
    EXPECT_TRUE(messages.Warnings().isEmpty());
    // The first pick of the run still owes it.
    again.CB_Styles->setCurrentIndex(0);
    // Index 0 is the built-in look, so the first pick of this run brings one warning and an empty
    // sheet.
    emit again.CB_Styles->activated(0);
    EXPECT_EQ(messages.Warnings().size(), 1);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

// The folder holds the built-in entry and one file style, so index 7 names no item. A dark sheet
// is set beforehand to show that the fallback actively clears it rather than leaving it in place.
TEST_F(FrameScanPlugins, AStyleIndexNamingNoItemSelectsTheBuiltInLook) {
    WriteStyle("dark.qss", DarkSheet);
    MakeForm().close();
    form.reset();
    QByteArray bytes = ScanConfigBytes();
    ASSERT_EQ(bytes.size(), ScanConfigSize);
    bytes[55] = 7;
    bytes[56] = 0;
    QFile f(programDir.filePath("Config/ConfigScan.cfg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    // Set after the first form is gone and before the second one starts.
    qApp->setStyleSheet(QString::fromUtf8(DarkSheet));
    TForm1& again = MakeForm();
    EXPECT_EQ(again.CB_Styles->currentIndex(), 0);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

}  // namespace
