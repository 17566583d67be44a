#include "plugins/PluginCore.h"

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/Global.h"
#include "core/Messages.h"

namespace {

// Whatever a plug-in throws ends here: the host goes on as if the call had returned.
template <class F>
bool Guarded(F&& call) {
    try {
        call();
        return true;
    } catch (...) {
        return false;
    }
}

TPluginHost* ActiveHost = nullptr;

void CallBackEntry(int32_t TypeD, void* Data) {
    // Nothing may unwind into the plug-in that called.
    try {
        if (ActiveHost) ActiveHost->PluginCallback(TypeD, Data);
    } catch (...) {
    }
}

template <class F, class... A>
void Fire(const F& f, A&&... args) {
    if (f) f(std::forward<A>(args)...);
}

// A block shared with another array gets one of its own, so that writing through []
// cannot reach the other holder.
template <class T>
void Unshare(DynArray<T>& a) {
    a.SetLength(a.size());
}

}  // namespace

QString WideStrToQString(const char16_t* ref) {
    return ref ? QString::fromUtf16(ref, qsizetype(WideStrLength(ref))) : QString();
}

TModuleTexts ModuleTexts(const TModuleInfo& info) {
    return {WideStrToQString(info.NameFilter), WideStrToQString(info.Autor),
            QString::number(info.Ver1) + u'.' + QString::number(info.Ver2),
            WideStrToQString(info.Description)};
}

// --- TModule -----------------------------------------------------------------------------

TModule::TModule(const QString& AFileName, bool& IsValidModule) : FFileName(AFileName) {
    IsValidModule = false;
    // Every symbol resolved now: a missing one refuses the library here instead of
    // ending the program at the first call that needs it.
    FHandle = dlopen(QFile::encodeName(AFileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!FHandle) {
        const char* why = dlerror();
        std::fprintf(stderr, "%s\n", why ? why : "plug-in not loaded");
        return;
    }
    F = FindExports([this](const char* name) { return dlsym(FHandle, name); });

    if (!GetModuleInfo(570) || !Initialize()) {
        Unload();
        return;
    }
    IsValidModule = true;
}

TModule::~TModule() { Unload(); }

void TModule::FreeInfo() {
    FreeWideStr(FModuleInfo.Autor);
    FreeWideStr(FModuleInfo.NameFilter);
    FreeWideStr(FModuleInfo.Description);
    FModuleInfo = TModuleInfo{};
}

void TModule::Unload() {
    FreeInfo();
    F = TPluginExports{};
    if (FHandle) dlclose(FHandle);
    FHandle = nullptr;
}

bool TModule::GetFormState() {
    bool open = false;
    if (F.GetFormState) Guarded([&] { open = F.GetFormState(); });
    return open;
}

bool TModule::GetModuleInfo(uint16_t Language) {
    if (!F.GetModuleInfo) return true;
    TModuleInfo info{};
    if (!Guarded([&] { info = F.GetModuleInfo(Language); })) return false;
    // All libraries of the process share one allocator: the plug-in's strings become ours.
    FreeInfo();
    FModuleInfo = info;
    return true;
}

bool TModule::Initialize() { return !F.Initialize || Guarded(F.Initialize); }

void TModule::Run(void* MainFormHandle, const char16_t* StyleName) {
    if (F.Run) Guarded([&] { F.Run(MainFormHandle, StyleName); });
}

void TModule::Terminate() {
    if (F.Terminate) Guarded(F.Terminate);
}

void TModule::ReceiveData(int32_t TypeD, void* Data) {
    if (F.ReceiveData) Guarded([&] { F.ReceiveData(TypeD, Data); });
}

void TModule::SetCallBack(TCallBackProc Proc) {
    if (F.SetCallBack) Guarded([&] { F.SetCallBack(Proc); });
}

// --- TPluginHost ---------------------------------------------------------------------------

TPluginHost::TPluginHost(T3DXYField& WorkLines, T3DXYField& NormalizedLines,
                         TPluginHostEvents events)
    : WorkLines(WorkLines), NormalizedLines(NormalizedLines), Events(std::move(events)) {
    if (!ActiveHost) ActiveHost = this;
}

TPluginHost::~TPluginHost() {
    FreePlugins();
    if (ActiveHost == this) ActiveHost = nullptr;
}

TCallBackProc TPluginHost::CallBack() { return &CallBackEntry; }

void TPluginHost::ScanPlugins(const QString& folder) {
    FreePlugins();
    QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("*.so")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    // By file name, code unit by code unit: the same order on every machine and locale.
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    for (const QFileInfo& file : files) AddModule(file.absoluteFilePath());
}

bool TPluginHost::AddModule(const QString& fileName) {
    bool valid = false;
    auto module = std::make_unique<TModule>(fileName, valid);
    if (!valid) return false;
    FModules.push_back(std::move(module));
    return true;
}

void TPluginHost::SendToPlugins(int32_t TypeD, void* Data) {
    // By index: a callback answered during the loop sends packets of its own.
    for (std::size_t i = 0; i < FModules.size(); ++i) FModules[i]->ReceiveData(TypeD, Data);
}

void TPluginHost::PluginCallback(int32_t TypeD, void* Data) {
    try {
        switch (TypeD) {
            case cbModelChanged:
                Fire(Events.SetInfo, MsgText[23]);
                Fire(Events.RebuildWorkObject);
                Fire(Events.Progress, 0);
                SendToPlugins(pdModelChanged, &WorkLines);
                break;
            case cbUndo:
                Fire(Events.SetInfo, MsgText[24]);
                CopyGrid(NormalizedLines, WorkLines);
                break;
            case cbCommit:
                Fire(Events.SetInfo, MsgText[25]);
                CopyGrid(WorkLines, NormalizedLines);
                break;
            case cbProgress:
                if (Data) Fire(Events.Progress, int(*static_cast<const int32_t*>(Data)));
                break;
            case cbShowAndProcess:
                Fire(Events.ShowAndProcess);
                break;
            case cbFocus:
                Fire(Events.Focus);
                break;
            case cbShow:
                Fire(Events.Show);
                break;
            default:
                break;
        }
    } catch (...) {
        // A failing rebuild is dropped like any failure inside a plug-in call.
    }
    try {
        Fire(Events.SetInfo, QString());
    } catch (...) {
    }
}

void TPluginHost::TerminatePlugins() {
    for (auto& module : FModules) {
        module->Terminate();
        module->GetFormState();
    }
}

void TPluginHost::FreePlugins() {
    // Out of the list first: a plug-in calling back while it terminates finds no module
    // that is already unloaded.
    std::vector<std::unique_ptr<TModule>> modules = std::move(FModules);
    FModules.clear();
    for (auto& module : modules) {
        module->Terminate();
        module.reset();
    }
}

void TPluginHost::OpenPlugin(int index, void* MainFormHandle, const QString& styleName) {
    if (index < 0 || std::size_t(index) >= FModules.size()) return;
    TModule& module = *FModules[std::size_t(index)];
    if (module.GetFormState()) {
        PluginStateArg = 0;
        module.ReceiveData(pdWindowState, &PluginStateArg);
        return;
    }
    const std::u16string style = styleName.toStdU16String();
    module.Run(MainFormHandle, style.c_str());
    module.SetCallBack(CallBack());
    if (WorkLines.empty()) CopyGrid(NormalizedLines, WorkLines);
    module.ReceiveData(pdFirstModel, &WorkLines);
}

void TPluginHost::CancelPluginAction() {
    PluginCallback(cbUndo, &PluginStateArg);
    PluginCallback(cbModelChanged, &PluginStateArg);
}

void TPluginHost::SavePluginAction() { PluginCallback(cbCommit, &PluginStateArg); }

void TPluginHost::WindowMinimized() {
    PluginStateArg = 1;
    SendToPlugins(pdWindowState, &PluginStateArg);
}

void TPluginHost::WindowRestored() {
    PluginStateArg = 0;
    SendToPlugins(pdWindowState, &PluginStateArg);
}

// --- CopyGrid ------------------------------------------------------------------------------

void CopyGrid(const T3DXYField& source, T3DXYField& destination) {
    if (source.empty() || source[0].empty()) return;
    // Both may be the same block (or share rows): hold the source's points apart first.
    const T3DXYField src = source;
    try {
        if (destination.empty()) {
            T3DXYField shaped(src.size());
            for (T3DXField& line : shaped) line.SetLength(src[0].size());
            destination = std::move(shaped);
        } else {
            Unshare(destination);
            for (T3DXField& line : destination) Unshare(line);
        }
    } catch (const std::bad_alloc&) {
        ShowPlainMessage(MsgText[0]);
        return;
    }
    const int64_t lines = std::min(src.size(), destination.size());
    for (int64_t i = 0; i < lines; ++i) {
        const int64_t points = std::min({src[0].size(), src[i].size(), destination[i].size()});
        std::copy(src[i].begin(), src[i].begin() + points, destination[i].begin());
    }
}
