#pragma once
// The plug-in host: loads the libraries of the plug-in folder, keeps one TModule per
// library, drives them and answers their callback. Headless (QtCore only); the list
// window on the 3D tab sits on top of it (PluginGroup.h).

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "plugins/PluginTypes.h"

// One loaded plug-in library. Every call into it is guarded: an exception thrown by a
// plug-in ends there. A missing export makes its call do nothing; a missing
// GetFormState answers false and a missing GetModuleInfo leaves the record empty.
class TModule {
public:
    // Loads the library, looks up the exports, then asks GetModuleInfo(570) and calls
    // Initialize. IsValidModule is false when the library does not load or either call
    // throws; such a wrapper has already unloaded its library again.
    TModule(const QString& AFileName, bool& IsValidModule);
    ~TModule();  // frees the record's strings and unloads the library
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    void* Handle() const { return FHandle; }
    const TModuleInfo& ModuleInfo() const { return FModuleInfo; }
    const QString& FileName() const { return FFileName; }

    bool GetFormState();
    // Replaces the kept record with the plug-in's one; false when the call threw.
    bool GetModuleInfo(uint16_t Language);
    bool Initialize();
    void Run(void* MainFormHandle, const char16_t* StyleName);
    void Terminate();
    void ReceiveData(int32_t TypeD, void* Data);
    void SetCallBack(TCallBackProc Proc);

private:
    void Unload();
    void FreeInfo();

    QString FFileName;
    void* FHandle = nullptr;
    TModuleInfo FModuleInfo{};
    TPluginExports F;  // the seven function references
};

// The record's texts as the list window shows them: a null string is the empty text,
// the version reads "Ver1.Ver2" in decimal.
struct TModuleTexts {
    QString Name;
    QString Autor;
    QString Version;
    QString Description;
};
TModuleTexts ModuleTexts(const TModuleInfo& info);
QString WideStrToQString(const char16_t* ref);

// What the callback codes need of the program around the host. Any of them may be
// left empty.
struct TPluginHostEvents {
    std::function<void(const QString& text)> SetInfo;  // the 3D tab's stage text
    std::function<void()> RebuildWorkObject;           // scene object 1 from WorkLines
    std::function<void(int percent)> Progress;         // the progress bar, 0..100
    std::function<void()> ShowAndProcess;              // show the main window, run its events
    std::function<void()> Focus;                       // focus the main window
    std::function<void()> Show;                        // show the main window
};

// Owns the loaded plug-ins. The C callback carries no user pointer, so the host that
// exists first is the one the plug-ins call back into until it is destroyed: one host
// per process.
class TPluginHost {
public:
    TPluginHost(T3DXYField& WorkLines, T3DXYField& NormalizedLines, TPluginHostEvents events = {});
    ~TPluginHost();  // FreePlugins
    TPluginHost(const TPluginHost&) = delete;
    TPluginHost& operator=(const TPluginHost&) = delete;

    const std::vector<std::unique_ptr<TModule>>& Modules() const { return FModules; }

    // Frees what is loaded, then loads every "*.so" file of `folder` (hidden ones too,
    // folders not) in the order of their file names. A file that does not load is left
    // out; the loader's reason goes to stderr.
    void ScanPlugins(const QString& folder);
    // Loads one library; false when it is left out.
    bool AddModule(const QString& fileName);
    // ReceiveData(TypeD, Data) on every module in list order.
    void SendToPlugins(int32_t TypeD, void* Data);
    // The host's answer to a plug-in, by the cb... codes of PluginTypes.h; unknown codes
    // do nothing. Never throws.
    void PluginCallback(int32_t TypeD, void* Data);
    // Terminate and then GetFormState on every module in list order.
    void TerminatePlugins();
    // Terminate on every module in list order, then unloads them all.
    void FreePlugins();

    // A double click on module `index`: an open window is only shown again (packet 3
    // with 0); otherwise Run, SetCallBack and packet 1 with WorkLines, filled from
    // NormalizedLines when empty. MainFormHandle is the main window's QWidget*.
    void OpenPlugin(int index, void* MainFormHandle, const QString& styleName);
    // Undo of the plug-ins' changes: callback 1, then 0.
    void CancelPluginAction();
    // Commit of the plug-ins' changes: callback 2.
    void SavePluginAction();
    // The main window was minimised (packet 3 with 1) or restored (packet 3 with 0).
    void WindowMinimized();
    void WindowRestored();

    // The procedure handed to plug-ins with SetCallBack.
    static TCallBackProc CallBack();

    // Passed by address with packets 0 and 3: 1 after a minimise, 0 after a restore.
    int32_t PluginStateArg = 0;

private:
    T3DXYField& WorkLines;
    T3DXYField& NormalizedLines;
    TPluginHostEvents Events;
    std::vector<std::unique_ptr<TModule>> FModules;
};

// Copies the points of `source` into `destination` so that the two share no storage
// afterwards (a plug-in writes into WorkLines in place). An empty source, or one whose
// first line is empty, changes nothing. An empty destination gets the source's shape
// (every line as long as the first); a filled one keeps its shape, and only the points
// both have are copied. Without memory: "Не хватает памяти", nothing copied.
void CopyGrid(const T3DXYField& source, T3DXYField& destination);
