// The main window's side of the device link: the connect button, the polling thread it
// owns, and the waits on the write queue.

#include <QTimer>
#include <QToolButton>
#include <string>

#include "link/ConfigConection.h"
#include "app/Form1.h"
#include "link/ModBus.h"
#include "monitor/StatusLine.h"

void TForm1::CreateOprosContr() {
    Opros_Contr = std::make_unique<TOprosContr>(PollState);
    Opros_Contr->RefreshDistanceView = [this] { RefreshDistanceView(); };
    Opros_Contr->UpdateStatusLine = [this] { UpdateStatusLine(); };
    Opros_Contr->Timer2 = Timer2;
    Opros_Contr->Timer_DataStorage = Timer_DataStorage;
    connect(TB_Connect, &QToolButton::clicked, this, [this] { TB_ConnectClick(); });
}

bool TForm1::LinkConnected() const { return IsConnectedCaption(TB_Connect->text()); }

void TForm1::ShowConnectButton(bool connected) {
    const QString& caption = MsgStr[connected ? 1 : 0];
    TB_Connect->setText(caption);
    TB_Connect->setToolTip(caption);
    TB_Connect->setIcon(ImageList1[connected ? 1 : 0]);
}

void TForm1::TB_ConnectClick() {
    // Stopping the thread pumps events: a second click meanwhile must not nest.
    if (linkChanging || !Opros_Contr) return;
    linkChanging = true;
    if (LinkConnected())
        DisconnectLink();
    else
        ConnectLink();
    linkChanging = false;
}

void TForm1::ConnectLink() {
    if (Form5 == nullptr) return;
    // Closing the dialog by its window button is a cancel too, whatever the last
    // button pressed in an earlier showing was.
    const bool accepted = Form5->exec() == QDialog::Accepted;
    PollState.LinkKind = lkNone;
    PollState.ErrCount = 0;
    const int choice = accepted ? Form5->StatConnect : 0;
    if (choice != lkSerial && choice != lkTcp) return;

    const TLinkTarget target{Form5->ComPort, Form5->USB_PortSelect, Form5->IP, Form5->Port};
    ClosePort(target.ComPort.Port);
    OpenLink(target, uint8_t(choice), TOprosContr::ConnectTimeoutMs);
    PollState.LinkKind = uint8_t(choice);

    ShowConnectButton(true);
    Opros_Contr->SetTarget(target);
    Opros_Contr->Start();
    UpdateStatusLine();
}

void TForm1::DisconnectLink() {
    StopPolling();
    ShowConnectButton(false);
    UpdateStatusLine();
    ClosePort(Opros_Contr->Target().ComPort.Port);
    TCP_Disconnect();
}

bool TForm1::StopPolling() { return Opros_Contr ? ::StopPolling(*Opros_Contr, PollState) : true; }

bool TForm1::WriteAndWait(uint16_t reg, uint16_t val) {
    return ::WriteAndWait(PollState, reg, val);
}
