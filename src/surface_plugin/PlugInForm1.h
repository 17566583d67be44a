#pragma once
// The analyzer window of the plug-in. For now it opens, takes the host's packets and
// closes; the surface graph and its controls come later.

#include <QMainWindow>

#include "plugins/PluginTypes.h"

class TPlugInForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TPlugInForm1(QWidget* parent = nullptr);

    // A packet of the host (TypeD 0 to 3); anything else is ignored.
    void ReceiveData(int32_t TypeD, void* Data);
    // True once the window has closed; it is freed right after.
    bool Closed() const { return FClosed; }
    const T3DXYField& ReceivedGrid() const { return FReceivedGrid; }

    // Places the window centred over another one.
    void CenterOverWindow(const QWidget* other);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The host's grid: a counted reference that keeps it alive until the next packet
    // 0, 1 or 2 or the close. Only read.
    T3DXYField FReceivedGrid;
    bool FClosed = false;
};
