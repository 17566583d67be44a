#pragma once
// The plug-in list of the 3D tab's page "Обработка данных": the group "Уcтановленные
// плагины:" with the list and the selected plug-in's description, and the two buttons
// that undo or commit what the plug-ins changed. A thin window over TPluginHost.

#include <QWidget>
#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TPluginHost;

class TPluginGroup : public QWidget {
    Q_OBJECT
public:
    // `host` must outlive this widget.
    explicit TPluginGroup(TPluginHost& host, QWidget* parent = nullptr);

    // The name of the current visual style, handed to a plug-in when it opens.
    void SetStyleNameSource(std::function<QString()> source) {
        StyleNameSource = std::move(source);
    }

    // Loads the plug-ins of `folder` (the program's: PluginsDir()) and lists them.
    void ScanPlugins(const QString& folder);
    // Terminates and unloads every plug-in and empties the list: at shut-down.
    void FreePlugins();

    // Handlers.
    void ListBox1Click();
    void ListBox1DblClick();
    void B_SavePlugClick();
    void B_CancelPlugClick();
    // The main window calls these when it is minimised and restored.
    void ApplicationEvents1Minimize();
    void ApplicationEvents1Restore();

    QGroupBox* GB_Plug;
    QListWidget* ListBox1;
    QGroupBox* GB_DescPlug;
    QLabel* L_PlugAutor;
    QLabel* L_PlugVer;
    QLabel* L_Description;
    QPushButton* B_SavePlug;
    QPushButton* B_CancelPlug;

private:
    TPluginHost& Host;
    std::function<QString()> StyleNameSource;
};
