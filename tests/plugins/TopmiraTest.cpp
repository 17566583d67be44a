// The Topmira library through its seven exports, loaded the way the host loads it.
// Runs from a folder of its own with a Styles folder beside it.

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QWidget>
#include <cstring>

#include "PluginTestSupport.h"

namespace {

class Topmira : public ::testing::Test {
protected:
    void SetUp() override {
        handle = dlopen(TOPMIRA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        lib = FindExports([this](const char* name) {
            void* fn = dlsym(handle, name);
            EXPECT_NE(fn, nullptr) << name;
            return fn;
        });
        host.setGeometry(100, 100, 800, 600);
        host.show();
    }
    void TearDown() override {
        if (!handle) return;
        lib.Terminate();
        dlclose(handle);
    }

    // GetModuleInfo as the host calls it, its strings freed.
    void Start(uint16_t language) {
        const TModuleInfo info = lib.GetModuleInfo(language);
        FreeWideStr(info.Autor);
        FreeWideStr(info.NameFilter);
        FreeWideStr(info.Description);
        lib.Initialize();
    }
    void Open(const char16_t* style = u"Windows") { lib.Run(&host, style); }

    static QWidget* Form() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("PlugInForm1")) return w;
        return nullptr;
    }
    // A closed window is freed by the event loop.
    static void FreeClosed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void* handle = nullptr;
    QWidget host;
    TPluginExports lib;  // the seven exports
};

TEST_F(Topmira, ExportsTheSevenFunctionsAndNothingElse) {
    QProcess nm;
    nm.start(QStringLiteral(NM_TOOL), {"-D", "--defined-only", TOPMIRA_LIBRARY});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();
    QStringList names;
    for (const QString& line :
         QString::fromUtf8(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names << line.split(u' ', Qt::SkipEmptyParts).last();
    names.sort();
    EXPECT_EQ(names, QStringList({"GetFormState", "GetModuleInfo", "Initialize", "ReceiveData",
                                  "Run", "SetCallBack", "Terminate"}));
}

// A wide string reference read as raw memory: byte length before the text, a zero after.
QString ReadWideStr(const unsigned char* record, int offset) {
    const char16_t* ref;
    std::memcpy(&ref, record + offset, sizeof ref);
    if (!ref) return QStringLiteral("<null>");
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const char*>(ref) - 4, sizeof bytes);
    EXPECT_EQ(ref[bytes / 2], u'\0');
    const QString text = QString::fromUtf16(ref, bytes / 2);
    FreeWideStr(const_cast<char16_t*>(ref));
    return text;
}

TEST_F(Topmira, ModuleInfoRecordByItsByteOffsets) {
    struct Case {
        uint16_t Language;
        QString Name, Autor, Description;
    };
    const Case cases[] = {
        {570, "Топмира", "НОРДА", "Позволяет анализировать\rповерхность"},
        {0, "Topmira", "NORDA", "Allows to analyze surface"},
        {1033, "Topmira", "NORDA", "Allows to analyze surface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        // 29 bytes of record and guard bytes after it.
        unsigned char buffer[29 + 8];
        std::memset(buffer, 0xAA, sizeof buffer);
#if defined(__x86_64__)
        // The record comes back through a hidden first argument, the buffer to fill.
        using RawGetModuleInfo = void*(void* result, uint16_t Language);
        auto* raw = reinterpret_cast<RawGetModuleInfo*>(dlsym(handle, "GetModuleInfo"));
        EXPECT_EQ(raw(buffer, c.Language), buffer);
#else
        const TModuleInfo info = lib.GetModuleInfo(c.Language);
        std::memcpy(buffer, &info, sizeof info);
#endif
        uint16_t ver1, ver2;
        std::memcpy(&ver1, buffer + 0, 2);
        std::memcpy(&ver2, buffer + 2, 2);
        EXPECT_EQ(ver1, 0);
        EXPECT_EQ(ver2, 2);
        EXPECT_EQ(ReadWideStr(buffer, 4), c.Autor);
        EXPECT_EQ(ReadWideStr(buffer, 12), c.Name);
        EXPECT_EQ(ReadWideStr(buffer, 20), c.Description);
        EXPECT_EQ(buffer[28], mkFilter);
        for (std::size_t i = 29; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xAA) << i;
    }
}

TEST_F(Topmira, TheRememberedLanguageNamesTheWindow) {
    for (const auto& [language, caption] : {std::pair{570, "Топмира"}, std::pair{0, "Topmira"}}) {
        Start(uint16_t(language));
        Open();
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(Form()->windowTitle(), QString::fromUtf8(caption));
        lib.Terminate();
        EXPECT_EQ(Form(), nullptr);
    }
}

TEST_F(Topmira, PacketsReachOnlyAnOpenWindow) {
    Start(570);
    T3DXYField grid = SmallGrid(2, 3);
    int32_t zero = 0;

    // Before Run: nothing takes the packets, and the callback is not kept.
    lib.SetCallBack([](int32_t, void*) {});
    lib.ReceiveData(pdFirstModel, &grid);
    lib.ReceiveData(pdWindowState, &zero);
    EXPECT_FALSE(lib.GetFormState());
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(grid.RefCount(), 1);

    Open();
    ASSERT_TRUE(lib.GetFormState());
    QWidget* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());

    // The window keeps a counted reference to the grid until the next packet 0, 1 or 2.
    lib.ReceiveData(pdFirstModel, &grid);
    EXPECT_TRUE(form->isMaximized());
    EXPECT_EQ(grid.RefCount(), 2);
    lib.ReceiveData(pdModelCleared, &zero);
    EXPECT_EQ(grid.RefCount(), 1);
    lib.ReceiveData(pdModelChanged, &grid);
    EXPECT_EQ(grid.RefCount(), 2);

    // The user closes it: gone for the host at once, freed by the event loop, grid let go.
    form->close();
    EXPECT_FALSE(lib.GetFormState());
    EXPECT_EQ(grid.RefCount(), 1);
    FreeClosed();
    EXPECT_EQ(Form(), nullptr);

    lib.ReceiveData(pdModelChanged, &grid);
    lib.ReceiveData(pdWindowState, &zero);
    EXPECT_EQ(grid.RefCount(), 1);
    EXPECT_EQ(Form(), nullptr);

    // The next Run starts a new window; Terminate frees it at once.
    Open();
    EXPECT_TRUE(lib.GetFormState());
    lib.ReceiveData(pdFirstModel, &grid);
    lib.Terminate();
    EXPECT_FALSE(lib.GetFormState());
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(grid.RefCount(), 1);
}

TEST_F(Topmira, WindowStatePackets) {
    struct Case {
        const char* Name;
        bool WithData;
        int32_t Value;
        Qt::WindowStates Expected;
    };
    const Case cases[] = {
        {"0 shows it maximised", true, 0, Qt::WindowMaximized},
        {"1 minimises it", true, 1, Qt::WindowMinimized},
        {"2 does nothing", true, 2, Qt::WindowNoState},
        {"no data does nothing", false, 0, Qt::WindowNoState},
    };
    Start(570);
    Open();
    QWidget* form = Form();
    ASSERT_NE(form, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        form->showNormal();
        int32_t value = c.Value;
        lib.ReceiveData(pdWindowState, c.WithData ? &value : nullptr);
        EXPECT_EQ(form->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized), c.Expected);
        EXPECT_TRUE(lib.GetFormState());
    }
}

TEST_F(Topmira, TheWindowTakesTheHostsStyleFromTheStylesFolder) {
    QFile fixture(QCoreApplication::applicationDirPath() + "/Styles/Fixture.qss");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(fixture.readAll());

    struct Step {
        const char16_t* Style;
        QString Expected;
    };
    const Step steps[] = {
        {u"Fixture Look", sheet},
        {u"No Such Style", sheet},  // an unknown name keeps the active style
        {nullptr, sheet},
        {u"Windows", QString()},
    };
    Start(570);
    for (const Step& s : steps) {
        SCOPED_TRACE(QString::fromUtf16(s.Style ? s.Style : u"<null>").toStdString());
        Open(s.Style);
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(Form()->styleSheet(), s.Expected);
        lib.Terminate();
    }
}

TEST_F(Topmira, UnloadsCleanlyAfterTerminate) {
    Start(570);
    Open();
    T3DXYField grid = SmallGrid(2, 2);
    lib.ReceiveData(pdFirstModel, &grid);
    lib.Terminate();
    ASSERT_EQ(dlclose(handle), 0);
    handle = nullptr;
    EXPECT_EQ(dlopen(TOPMIRA_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    // Nothing of the library is left in the event queue.
    QCoreApplication::processEvents();
    FreeClosed();
    EXPECT_EQ(grid.RefCount(), 1);
}

}  // namespace
