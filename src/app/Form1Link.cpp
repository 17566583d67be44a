// The device link as the frame shows it: the connect button, the refresh operations the
// polling thread has run on this thread after its monitor turns, and the status bar's
// painting.

#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include "app/Form1.h"
#include "app/StatusPanels.h"
#include "link/ConfigConection.h"
#include "monitor/DistanceTab.h"
#include "monitor/MonitorWidgets.h"
#include "monitor/StatusLine.h"
#include "storage/StorageTab.h"

void TForm1::ConnectLinkHandlers() {
    TOprosContr& thread = *DeviceLink->Opros_Contr;
    thread.RefreshDistanceView = [this] { RefreshDistanceView(); };
    thread.UpdateStatusLine = [this] { UpdateStatusLine(); };
    // The scan tab's timer. An armed timer keeps its countdown: its handler runs at most
    // once per interval however fast the turns come.
    connect(&thread, &TOprosContr::ScanTurnDone, Timer2, [this] {
        if (!Timer2->isActive()) Timer2->start();
    });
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
    if (linkChanging) return;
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
    const int choice = accepted ? Form5->StatConnect : 0;
    const TLinkTarget target{Form5->ComPort, Form5->USB_PortSelect, Form5->IP, Form5->Port};
    if (!DeviceLink->Connect(target, choice)) return;
    ShowConnectButton(true);
    UpdateStatusLine();
}

void TForm1::DisconnectLink() {
    DeviceLink->Disconnect();
    ShowConnectButton(false);
    UpdateStatusLine();
}

void TForm1::RefreshDistanceView() {
    // Each word is read once: while a storage or scan turn fills the image, one refresh
    // may combine words of two reads, but never a torn word.
    const TRegView image = DeviceLink->RegImageView();
    const auto word = [&image](std::size_t adr) { return image.Read(adr).value_or(0); };
    const TDistanceInputs in{word(0), word(4), word(5), word(6),
                             DeviceLink->PollState.DistScale.load()};
    const TDistanceRefresh refresh = ComputeDistanceRefresh(in);

    SB1->Panel(3)->SetText(refresh.DeviceText);
    ShowParamValues(CB_MenuSel->currentIndex());
    TabSheet_Dis->ShowDistance(refresh);
}

void TForm1::UpdateStatusLine() {
    const TPollState& state = DeviceLink->PollState;
    TStatusInputs in;
    in.Connected = LinkConnected();
    in.LinkOk = state.LinkOk.load();
    in.TurnDone = state.TurnDone.load();
    in.ErrCount = int32_t(state.ErrCount.load());
    in.RateWord = DeviceLink->RegImageView().Read(13).value_or(0);
    in.StoreCount = StoreCountSource ? StoreCountSource() : 0;
    const TStatusTexts texts = UpdateStatusTexts(in);
    SB1->Panel(0)->SetText(texts.Panel0);
    SB1->Panel(2)->SetText(texts.Panel2);
    TabSheet_DataStorage->Label62->setText(texts.Label62);
    TabSheet_DataStorage->Label63->setText(texts.Label63);
}

void TForm1::SB1DrawPanel(TStatusPanels& bar, TStatusPanel& panel, QPainter& painter,
                          const QRect& rect) {
    painter.setFont(bar.font());
    if (panel.Index() == 0)
        PaintStatusPanel0(painter, rect, panel.Text());
    else if (panel.Index() == 1)
        PaintStatusPanel1(painter, rect);
}
