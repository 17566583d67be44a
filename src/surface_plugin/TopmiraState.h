#pragma once
// What the plug-in remembers between the host's calls. There is at most one analyzer
// window at a time.

#include <QList>
#include <QPointer>
#include <QString>

#include "app/StyleList.h"
#include "plugins/PluginTypes.h"

class QWidget;
class TPlugInForm1;

struct TTopmiraState {
    uint16_t Language = 570;      // 570: Russian texts, anything else: English
    QString Caption;              // NameFilter of the language: the window caption
    QWidget* MainForm = nullptr;  // the host main window, as given to Run
    TCallBackProc CallBack = nullptr;
    bool Busy = false;            // a graph build is running
    bool CloseRequested = false;  // a close was asked for during a build
    QList<TStyleEntry> Styles;    // read by Initialize
    QString ActiveStyle = DefaultStyleName;
    QPointer<TPlugInForm1> Form;  // the window; it may be closed and waiting to be freed
};

TTopmiraState& Topmira();
