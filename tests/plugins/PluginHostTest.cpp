// The host against test plug-ins that log every call: discovery, the packets and their
// order, the grid's memory as a plug-in reads it, and the callback codes.

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

#include "PluginTestSupport.h"
#include "core/Global.h"
#include "plugins/PluginCore.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// This pointer is only passed along and printed; its %p text is the "0x1234" in the expected Run
// lines.
void* const FakeMainForm = reinterpret_cast<void*>(0x1234);

// A host with its two line sets, the program's side recorded as text.
struct HostBench {
    TPluginFolder folder;
    T3DXYField WorkLines;
    T3DXYField NormalizedLines;
    QStringList events;
    // NAN stays in place if the rebuild handler never runs or the grid is too small.
    float rebuiltZ = NAN;  // z of point (1, 2) of WorkLines when object 1 was rebuilt
    std::function<void()> onRebuild;
    TPluginHost host{WorkLines, NormalizedLines, Events()};

    // The lambdas are matched to TPluginHostEvents by position, in this order: info, rebuild,
    // progress, show-and-process, focus, show.
    TPluginHostEvents Events() {
        return {
            [this](const QString& text) { events << QStringLiteral("info:") + text; },
            [this] {
                events << QStringLiteral("rebuild");
                // The rebuild handler records z of point (1, 2) at the moment of the rebuild,
                // after checking the sizes, so tests can see which model was rebuilt.
                if (WorkLines.size() > 1 && WorkLines[1].size() > 2) rebuiltZ = WorkLines[1][2][2];
                if (onRebuild) onRebuild();
            },
            [this](int percent) { events << QStringLiteral("progress %1").arg(percent); },
            [this] { events << QStringLiteral("showAndProcess"); },
            [this] { events << QStringLiteral("focus"); },
            [this] { events << QStringLiteral("show"); },
        };
    }

    void Scan(std::initializer_list<std::pair<const char*, const char*>> plugins) {
        for (const auto& [fixture, as] : plugins) folder.Add(fixture, QString::fromUtf8(as));
        host.ScanPlugins(folder.Path());
        // Discovery calls are cleared, so each test's log starts at its own actions.
        folder.ClearLog();
    }

    void Open(int index) { host.OpenPlugin(index, FakeMainForm, QStringLiteral("Carbon Dark")); }

    // A test control exported by the recorder plug-in of list line `module`.
    template <class Fn>
    Fn* Control(std::size_t module, const char* name) {
        // Looks the symbol up in the module's already-open library handle, so it reaches the same
        // instance the host drives.
        auto* fn = reinterpret_cast<Fn*>(dlsym(host.Modules().at(module)->Handle(), name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
};

QStringList FileNames(const TPluginHost& host) {
    QStringList names;
    for (const auto& m : host.Modules()) names << QFileInfo(m->FileName()).fileName();
    return names;
}

bool StillLoaded(const QString& path) {
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already loaded and never
    // loads it. The extra reference is released at once.
    void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// Only loadable files ending in ".so" are kept, sorted by file name, so the dot file comes first.
// The ".so.bak" file and the folder named like a library are skipped.
TEST(PluginHost, ScanLoadsTheLoadableLibrariesInFileNameOrder) {
    HostBench b;
    b.folder.Add("Recorder", QStringLiteral("b.so"));
    b.folder.Add("Recorder", QStringLiteral("a.so"));
    b.folder.Add("Recorder", QStringLiteral(".hidden.so"));
    b.folder.Add("Partial", QStringLiteral("c.so"));
    b.folder.Add("ThrowInInfo", QStringLiteral("d_info.so"));
    b.folder.Add("ThrowInInit", QStringLiteral("e_init.so"));
    b.folder.Add("Unresolved", QStringLiteral("f_unresolved.so"));
    b.folder.AddFile(QStringLiteral("g_text.so"), "not a library\n");
    b.folder.Add("Recorder", QStringLiteral("h.so.bak"));
    ASSERT_TRUE(QDir(b.folder.Path()).mkdir(QStringLiteral("i_folder.so")));

    // Loader errors are written to stderr, which the test captures to check them.
    testing::internal::CaptureStderr();
    b.host.ScanPlugins(b.folder.Path());
    const std::string stderrText = testing::internal::GetCapturedStderr();

    EXPECT_EQ(FileNames(b.host), QStringList({".hidden.so", "a.so", "b.so", "c.so"}));
    // The throwing ones were asked once and never again; the unresolved one never ran.
    EXPECT_EQ(b.folder.Log(), QStringList({
                                  ".hidden.so GetModuleInfo 570",
                                  ".hidden.so Initialize",
                                  "a.so GetModuleInfo 570",
                                  "a.so Initialize",
                                  "b.so GetModuleInfo 570",
                                  "b.so Initialize",
                                  "c.so GetModuleInfo 570",
                                  "d_info.so GetModuleInfo 570",
                                  "e_init.so GetModuleInfo 570",
                                  "e_init.so Initialize",
                              }));
    EXPECT_THAT(stderrText,
                HasSubstr("f_unresolved.so: undefined symbol: SondrelFixtureMissingSymbol"));
    EXPECT_THAT(stderrText, HasSubstr("g_text.so"));
    // Every rejected library must be unloaded again, while a.so stays loaded until FreePlugins.
    for (const char* gone : {"d_info.so", "e_init.so", "f_unresolved.so", "g_text.so"})
        EXPECT_FALSE(StillLoaded(b.folder.FilePath(QString::fromUtf8(gone)))) << gone;
    EXPECT_TRUE(StillLoaded(b.folder.FilePath(QStringLiteral("a.so"))));

    b.host.FreePlugins();
    EXPECT_TRUE(b.host.Modules().empty());
    EXPECT_FALSE(StillLoaded(b.folder.FilePath(QStringLiteral("a.so"))));

    // A folder that does not exist simply yields no modules.
    b.host.ScanPlugins(b.folder.FilePath(QStringLiteral("missing")));
    EXPECT_TRUE(b.host.Modules().empty());
}

TEST(PluginHost, ListTextsComeFromTheRecordWithNullStringsEmpty) {
    HostBench b;
    b.Scan({{"Recorder", "a.so"}, {"Partial", "b.so"}});
    ASSERT_EQ(b.host.Modules().size(), 2u);
    const TModuleTexts recorder = ModuleTexts(b.host.Modules()[0]->ModuleInfo());
    EXPECT_EQ(recorder.Name, "a");
    EXPECT_EQ(recorder.Autor, "Стенд");
    EXPECT_EQ(recorder.Version, "0.2");
    EXPECT_EQ(recorder.Description, "Records every call");
    const TModuleTexts partial = ModuleTexts(b.host.Modules()[1]->ModuleInfo());
    EXPECT_EQ(partial.Name, "");
    EXPECT_EQ(partial.Autor, "");
    EXPECT_EQ(partial.Version, "1.5");
    EXPECT_EQ(partial.Description, "");
}

// Each case gets a fresh bench, so logs and state never carry over between cases.
TEST(PluginHost, EdgeCases) {
    struct Case {
        const char* Name;
        std::initializer_list<std::pair<const char*, const char*>> Plugins;
        std::function<void(HostBench&)> Act;
        QStringList Expected;
    };
    const Case cases[] = {
        {"an empty folder: nothing reaches anybody",
         {},
         [](HostBench& b) {
             b.Open(0);
             b.host.WindowMinimized();
             b.host.WindowRestored();
             b.host.SendToPlugins(pdModelCleared, &b.host.PluginStateArg);
         },
         {}},
        {"opening before any model exists sends an empty grid",
         {{"Recorder", "a.so"}},
         [](HostBench& b) { b.Open(0); },
         {"a.so GetFormState", "a.so Run 0x1234 Carbon Dark", "a.so SetCallBack set",
          "a.so ReceiveData 1 grid null"}},
        {"opening with a model only in NormalizedLines sends a copy of it",
         {{"Recorder", "a.so"}},
         [](HostBench& b) {
             b.NormalizedLines = SmallGrid(2, 2);
             b.Open(0);
         },
         {"a.so GetFormState", "a.so Run 0x1234 Carbon Dark", "a.so SetCallBack set",
          "a.so ReceiveData 1 grid{0,1,2} row{0,1,2}(0,0,0)(1,0,1) row{0,1,2}(0,1,10)(1,1,11)"}},
        {"a double click on an open plug-in only shows it again",
         {{"Recorder", "a.so"}},
         [](HostBench& b) {
             b.Open(0);
             // With PluginStateArg set to 1 between the opens, the second open only asks
             // GetFormState and sends packet 3 with 0. It does not run the plug-in again.
             b.host.PluginStateArg = 1;
             b.folder.ClearLog();
             b.Open(0);
         },
         {"a.so GetFormState", "a.so ReceiveData 3 0"}},
        {"a plug-in whose window the user closed is run again",
         {{"Recorder", "a.so"}},
         [](HostBench& b) {
             b.Open(0);
             b.Control<void()>(0, "RecorderCloseWindow")();
             b.folder.ClearLog();
             b.Open(0);
         },
         {"a.so GetFormState", "a.so Run 0x1234 Carbon Dark", "a.so SetCallBack set",
          "a.so ReceiveData 1 grid null"}},
        {"two plug-ins get every packet in list order",
         {{"Recorder", "b.so"}, {"Recorder", "a.so"}},
         [](HostBench& b) {
             b.host.SendToPlugins(pdModelCleared, &b.host.PluginStateArg);
             b.host.SendToPlugins(pdModelChanged, &b.WorkLines);
             b.host.WindowMinimized();
             b.host.WindowRestored();
         },
         {"a.so ReceiveData 0 0", "b.so ReceiveData 0 0", "a.so ReceiveData 2 grid null",
          "b.so ReceiveData 2 grid null", "a.so ReceiveData 3 1", "b.so ReceiveData 3 1",
          "a.so ReceiveData 3 0", "b.so ReceiveData 3 0"}},
        {"a plug-in that throws does not keep the packet from the next",
         {{"Recorder", "a.so"}, {"Recorder", "b.so"}},
         [](HostBench& b) { b.host.SendToPlugins(7, &b.host.PluginStateArg); },
         {"a.so ReceiveData 7 0", "b.so ReceiveData 7 0"}},
        {"a plug-in without most exports is driven as far as it goes",
         {{"Partial", "a.so"}},
         [](HostBench& b) {
             // The Partial plug-in lacks GetFormState and Terminate, so each open just sends
             // packet 1 again and termination logs nothing.
             b.Open(0);
             b.Open(0);
             b.host.TerminatePlugins();
         },
         {"a.so ReceiveData 1 grid null", "a.so ReceiveData 1 grid null"}},
        {"shut-down: terminate and ask each, then terminate and unload each",
         {{"Recorder", "a.so"}, {"Recorder", "b.so"}},
         [](HostBench& b) {
             // TerminatePlugins calls Terminate and then GetFormState for each module in turn.
             // FreePlugins calls Terminate again before unloading each one.
             b.host.TerminatePlugins();
             b.host.FreePlugins();
         },
         {"a.so Terminate", "a.so GetFormState", "b.so Terminate", "b.so GetFormState",
          "a.so Terminate", "b.so Terminate"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        HostBench b;
        b.Scan(c.Plugins);
        c.Act(b);
        EXPECT_EQ(b.folder.Log(), c.Expected);
    }
}

// SmallGrid gives z = 10 * y + x, so row 1 holds 10, 11 and 12. Point (2, 1) is overwritten with
// NoDataZ, which the plug-in prints as 65535.
TEST(PluginHost, APluginReadsTheGridByTheHeadersMemoryForm) {
    HostBench b;
    b.Scan({{"Recorder", "a.so"}});
    b.WorkLines = SmallGrid(2, 3);
    b.WorkLines[1][2][2] = NoDataZ;
    // Compare grid{0,1,2} in the other tests: the middle field is 2 only while this second holder
    // exists.
    const T3DXYField secondHolder = b.WorkLines;  // the count a plug-in sees is 2
    // A null main form is printed as "(nil)".
    b.host.OpenPlugin(0, nullptr, QStringLiteral("Windows"));
    EXPECT_THAT(b.folder.Log(),
                ElementsAre("a.so GetFormState", "a.so Run (nil) Windows", "a.so SetCallBack set",
                            "a.so ReceiveData 1 grid{0,2,2} row{0,1,3}(0,0,0)(1,0,1)(2,0,2) "
                            "row{0,1,3}(0,1,10)(1,1,11)(2,1,65535)"));
}

TEST(PluginHost, AModelChangedInPlaceComesBackThroughCallbackZero) {
    HostBench b;
    b.Scan({{"Recorder", "a.so"}, {"Recorder", "b.so"}});
    b.NormalizedLines = SmallGrid(2, 3);
    b.Open(0);
    b.folder.ClearLog();

    // The plug-in writes 7.5 into the grid it was handed, then reports the change through callback
    // code cbModelChanged.
    b.Control<void(int64_t, int64_t, float)>(0, "RecorderSetZ")(1, 2, 7.5f);
    int32_t ignored = 0;
    b.Control<void(int32_t, void*)>(0, "RecorderCallBack")(cbModelChanged, &ignored);

    // The host shows MsgText[23], rebuilds, resets progress to 0 and clears the info line.
    // rebuiltZ shows the rebuild already sees 7.5 in WorkLines.
    EXPECT_EQ(b.events, QStringList({"info:" + MsgText[23], "rebuild", "progress 0", "info:"}));
    EXPECT_EQ(b.rebuiltZ, 7.5f);
    const QString grid =
        "grid{0,1,2} row{0,1,3}(0,0,0)(1,0,1)(2,0,2) row{0,1,3}(0,1,10)(1,1,11)(2,1,7.5)";
    EXPECT_EQ(b.folder.Log(),
              QStringList({"a.so ReceiveData 2 " + grid, "b.so ReceiveData 2 " + grid}));
    // The committed model is not the one the plug-in wrote into.
    EXPECT_EQ(b.NormalizedLines[1][2][2], 12.0f);
}

// Save copies WorkLines into NormalizedLines, so 5 is committed. The later write of 6 reaches only
// the work copy.
TEST(PluginHost, SaveCommitsAndCancelRestoresThePluginsChange) {
    HostBench b;
    b.Scan({{"Recorder", "a.so"}});
    b.NormalizedLines = SmallGrid(2, 3);
    b.Open(0);
    auto setZ = b.Control<void(int64_t, int64_t, float)>(0, "RecorderSetZ");

    setZ(1, 2, 5.0f);
    b.events.clear();
    b.host.SavePluginAction();
    EXPECT_EQ(b.events, QStringList({"info:" + MsgText[25], "info:"}));
    EXPECT_EQ(b.NormalizedLines[1][2][2], 5.0f);

    setZ(1, 2, 6.0f);
    EXPECT_EQ(b.NormalizedLines[1][2][2], 5.0f);
    b.events.clear();
    b.folder.ClearLog();
    // Cancel restores the committed 5 into WorkLines, rebuilds, and sends exactly one packet 2
    // carrying (2,1,5).
    b.host.CancelPluginAction();
    EXPECT_EQ(b.events, QStringList({"info:" + MsgText[24], "info:", "info:" + MsgText[23],
                                     "rebuild", "progress 0", "info:"}));
    EXPECT_EQ(b.rebuiltZ, 5.0f);
    EXPECT_EQ(b.WorkLines[1][2][2], 5.0f);
    ASSERT_EQ(b.folder.Log().size(), 1);
    EXPECT_THAT(b.folder.Log()[0].toStdString(), HasSubstr("ReceiveData 2 grid{0,1,2}"));
    EXPECT_THAT(b.folder.Log()[0].toStdString(), HasSubstr("(2,1,5)"));
}

TEST(PluginHost, CallbackCodes) {
    struct Case {
        int32_t Code;
        bool WithData;
        QStringList Expected;
    };
    const Case cases[] = {
        {cbProgress, true, {"progress 42", "info:"}},
        {cbProgress, false, {"info:"}},
        {cbShowAndProcess, false, {"showAndProcess", "info:"}},
        {cbFocus, false, {"focus", "info:"}},
        {cbShow, false, {"show", "info:"}},
        {pdWindowState, true, {"info:"}},
        {99, true, {"info:"}},
        {-1, false, {"info:"}},
    };
    HostBench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        b.events.clear();
        int32_t percent = 42;
        // CallBack() yields a plain function that reaches the bench's host. Every code ends with
        // an empty info line, and unknown codes or missing data cause nothing more.
        TPluginHost::CallBack()(c.Code, c.WithData ? &percent : nullptr);
        EXPECT_EQ(b.events, c.Expected);
    }
}

// When the rebuild throws bad_alloc, progress is skipped and the info line is still cleared. No
// packet is sent to any plug-in.
TEST(PluginHost, AFailingRebuildDoesNotReachThePluginThatCalled) {
    HostBench b;
    b.Scan({{"Recorder", "a.so"}});
    b.onRebuild = [] { throw std::bad_alloc(); };
    b.Open(0);
    b.folder.ClearLog();
    int32_t ignored = 0;
    b.Control<void(int32_t, void*)>(0, "RecorderCallBack")(cbModelChanged, &ignored);
    EXPECT_EQ(b.events, QStringList({"info:" + MsgText[23], "rebuild", "info:"}));
    EXPECT_TRUE(b.folder.Log().isEmpty());
}

// Flattens a grid into plain vectors, so comparisons do not depend on T3DXYField storage.
std::vector<std::vector<T3DPoint>> Points(const T3DXYField& grid) {
    std::vector<std::vector<T3DPoint>> out;
    for (const T3DXField& line : grid) out.emplace_back(line.begin(), line.end());
    return out;
}

// After CopyGrid, every destination point is overwritten with -1. If any storage were still
// shared, the source would change with it.
TEST(PluginHost, CopyGridLeavesNoSharedStorage) {
    const T3DPoint zero{0, 0, 0};
    const T3DXYField twoByThree = SmallGrid(2, 3);
    T3DXYField ragged = SmallGrid(2, 3);
    ragged[1].SetLength(2);
    struct Case {
        const char* Name;
        std::function<T3DXYField()> Source;
        std::function<T3DXYField(const T3DXYField& source)> Destination;
        std::vector<std::vector<T3DPoint>> Expected;
    };
    const Case cases[] = {
        {"an empty source leaves the destination alone", [] { return T3DXYField(); },
         [](const T3DXYField&) { return SmallGrid(1, 2); }, Points(SmallGrid(1, 2))},
        {"a source whose first line is empty leaves it alone", [] { return T3DXYField(2); },
         [](const T3DXYField&) { return SmallGrid(1, 2); }, Points(SmallGrid(1, 2))},
        {"an empty destination takes the first line's length for every line",
         [&] { return ragged; },
         [](const T3DXYField&) { return T3DXYField(); },
         {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}, {{0, 1, 10}, {1, 1, 11}, zero}}},
        {"a filled destination keeps its shape",
         [&] { return twoByThree; },
         [](const T3DXYField&) { return T3DXYField(SmallGrid(1, 2).Copy()); },
         {{{0, 0, 0}, {1, 0, 1}}}},
        {"a destination sharing the source's rows gets its own", [&] { return twoByThree; },
         [](const T3DXYField& s) { return s.Copy(); }, Points(twoByThree)},
        {"a destination that is the source's block gets its own", [&] { return twoByThree; },
         [](const T3DXYField& s) { return s; }, Points(twoByThree)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const T3DXYField source = c.Source();
        T3DXYField destination = c.Destination(source);
        const auto sourceBefore = Points(source);
        CopyGrid(source, destination);
        EXPECT_EQ(Points(destination), c.Expected);
        for (T3DXField& line : destination)
            for (T3DPoint& p : line) p[2] = -1;  // writes as a plug-in does, in place
        EXPECT_EQ(Points(source), sourceBefore);
    }
}

}  // namespace
