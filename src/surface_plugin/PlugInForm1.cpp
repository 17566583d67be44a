/*
 * The plug-in's analyzer window: it centres itself on the primary screen, takes the host's packets
 * through ReceiveData, and keeps the last received grid. It shares the Busy and CloseRequested
 * flags with the graph build through Topmira(), so that a close asked for during a build is
 * deferred rather than freeing the window under it.
 */
#include "surface_plugin/PlugInForm1.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "surface_plugin/TopmiraState.h"

TPlugInForm1::TPlugInForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("PlugInForm1"));
    // Once a close is accepted, Qt frees the window, and the QPointer in the shared state becomes
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1149, 531);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TPlugInForm1::ReceiveData(int32_t TypeD, void* Data) {
    TTopmiraState& state = Topmira();
    switch (TypeD) {
        case pdModelCleared:
            FReceivedGrid.Clear();
            break;
        case pdFirstModel:
            // While a build is marked busy, first and changed models are dropped, and the grid in
            // use stays as it is.
            if (state.Busy || !Data) break;
            CenterOverWindow(state.MainForm);
            showMaximized();
            FReceivedGrid = *static_cast<const T3DXYField*>(Data);
            break;
        case pdModelChanged:
            if (state.Busy || !Data) break;
            FReceivedGrid = *static_cast<const T3DXYField*>(Data);
            break;
        case pdWindowState:
            if (!Data) break;
            // 0 restores the window maximized and brings it to the front, 1 minimizes it, and any
            // other value does nothing.
            if (*static_cast<const int32_t*>(Data) == 0) {
                showMaximized();
                raise();
                activateWindow();
            } else if (*static_cast<const int32_t*>(Data) == 1) {
                showMinimized();
            }
            break;
        default:
            break;
    }
}

void TPlugInForm1::CenterOverWindow(const QWidget* other) {
    if (!other) return;
    const QRect r = other->frameGeometry();
    move(r.left() + (r.width() - frameGeometry().width()) / 2,
         r.top() + (r.height() - frameGeometry().height()) / 2);
}

void TPlugInForm1::closeEvent(QCloseEvent* event) {
    TTopmiraState& state = Topmira();
    state.CloseRequested = true;
    // A running build lets events in; it closes the window itself when it stops.
    if (state.Busy) {
        event->ignore();
        return;
    }
    // From here Closed() is true, so OpenForm treats the window as gone before Qt frees it.
    FClosed = true;
    FReceivedGrid.Clear();
    event->accept();
}
