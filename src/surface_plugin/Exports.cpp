// The seven functions the host calls. Nothing else leaves the library (Topmira.map), and
// no exception leaves an export.

#include <QApplication>

#include "surface_plugin/PlugInForm1.h"
#include "surface_plugin/TopmiraState.h"

#define TOPMIRA_EXPORT extern "C" __attribute__((visibility("default")))

TTopmiraState& Topmira() {
    static TTopmiraState state;
    return state;
}

namespace {

constexpr uint16_t LanguageRussian = 570;

TWideStr WideStr(const QString& text) {
    return NewWideStr(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// The window while it is open; a closed one waiting to be freed does not count.
TPlugInForm1* OpenForm() {
    TPlugInForm1* form = Topmira().Form;
    return form && !form->Closed() ? form : nullptr;
}

const TStyleEntry* FindStyle(const QString& name) {
    for (const TStyleEntry& style : Topmira().Styles)
        if (style.Name == name) return &style;
    return nullptr;
}

template <class F>
void Guarded(F&& call) {
    try {
        call();
    } catch (...) {
    }
}

}  // namespace

TOPMIRA_EXPORT bool GetFormState() { return OpenForm() != nullptr; }

TOPMIRA_EXPORT TModuleInfo GetModuleInfo(uint16_t Language) {
    TModuleInfo info{};
    Guarded([&] {
        const bool russian = Language == LanguageRussian;
        const QString name = russian ? QStringLiteral("Топмира") : QStringLiteral("Topmira");
        const QString autor = russian ? QStringLiteral("НОРДА") : QStringLiteral("NORDA");
        const QString description = russian ? QStringLiteral("Позволяет анализировать\rповерхность")
                                            : QStringLiteral("Allows to analyze surface");
        Topmira().Language = Language;
        Topmira().Caption = name;
        info.Ver1 = 0;
        info.Ver2 = 2;
        info.Autor = WideStr(autor);
        info.NameFilter = WideStr(name);
        info.Description = WideStr(description);
        info.Kind = mkFilter;
    });
    return info;
}

TOPMIRA_EXPORT void Initialize() {
    Guarded([] {
        if (!QCoreApplication::instance()) return;
        // A style file that cannot be read or names no style is left out by the reader.
        Topmira().Styles =
            ReadStyleList(QCoreApplication::applicationDirPath() + QStringLiteral("/Styles"));
    });
}

TOPMIRA_EXPORT void Run(void* MainFormHandle, const char16_t* StyleName) {
    Guarded([&] {
        // The window needs the host's widget application.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        TTopmiraState& state = Topmira();
        state.Busy = false;
        state.CloseRequested = false;
        state.MainForm = static_cast<QWidget*>(MainFormHandle);
        const QString styleName = StyleName ? QString::fromUtf16(StyleName) : QString();
        if (styleName != state.ActiveStyle && FindStyle(styleName)) state.ActiveStyle = styleName;

        if (TPlugInForm1* open = OpenForm()) {
            // A host asking twice gets the one window back.
            open->show();
            return;
        }
        delete state.Form.data();  // closed, not yet freed
        auto* form = new TPlugInForm1;
        state.Form = form;
        form->setWindowTitle(state.Caption);
        // In one process the window would follow the host's application sheet anyway;
        // its own sheet keeps the plug-in's look for a host that styles only its windows.
        if (const TStyleEntry* style = FindStyle(state.ActiveStyle))
            form->setStyleSheet(style->Sheet);
        form->show();
    });
}

TOPMIRA_EXPORT void Terminate() {
    Guarded([] {
        TTopmiraState& state = Topmira();
        if (TPlugInForm1* open = OpenForm()) open->close();
        // Freed now, not later: the host may unload the library right after this call.
        delete state.Form.data();
        state.CallBack = nullptr;
    });
}

TOPMIRA_EXPORT void ReceiveData(int32_t TypeD, void* Data) {
    Guarded([&] {
        if (TPlugInForm1* form = OpenForm()) form->ReceiveData(TypeD, Data);
    });
}

TOPMIRA_EXPORT void SetCallBack(TCallBackProc Proc) {
    // Kept for the window; the host learns nothing through it yet.
    if (OpenForm()) Topmira().CallBack = Proc;
}
