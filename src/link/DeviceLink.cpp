/*
 * Passes the link's calls on to free functions over PollState and the polling controller. Connect
 * clears the previous kind and error count, closes the target's serial port, opens the new link,
 * records its kind, and only then starts the polling thread.
 */
#include "link/DeviceLink.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "link/ModBus.h"

TDeviceLink::TDeviceLink(const TRegImageAllocator& allocateRegImage)
    : Opros_Contr(std::make_unique<TOprosContr>(PollState)) {
    // Without the image the program still starts and can be closed.
    if (!PollState.AllocateRegImage(allocateRegImage)) ShowPlainMessage(MsgText[0]);
}

TDeviceLink::~TDeviceLink() = default;

bool TDeviceLink::Connect(const TLinkTarget& target, int kind) {
    PollState.LinkKind = lkNone;
    PollState.ErrCount = 0;
    if (kind != lkSerial && kind != lkTcp) return false;
    // The target's serial port is closed even for a TCP kind; closing a port that was never opened
    // only advances that link's close count.
    ClosePort(target.ComPort.Port);
    OpenLink(target, uint8_t(kind), TOprosContr::ConnectTimeoutMs);
    PollState.LinkKind = uint8_t(kind);
    Opros_Contr->SetTarget(target);
    Opros_Contr->Start();
    return true;
}

void TDeviceLink::Disconnect() {
    // Polling stops first; then both the stored target's serial port and the TCP link are closed,
    // whichever kind was connected.
    StopPolling();
    ClosePort(Opros_Contr->Target().ComPort.Port);
    TCP_Disconnect();
}

bool TDeviceLink::StopPolling() { return ::StopPolling(*Opros_Contr, PollState); }

bool TDeviceLink::QueueWrite(uint16_t reg, uint16_t val) {
    return ::QueueWrite(PollState, reg, val);
}

bool TDeviceLink::WriteAndWait(uint16_t reg, uint16_t val) {
    return ::WriteAndWait(PollState, reg, val);
}

bool TDeviceLink::WaitForWrites() const { return ::WaitForWrites(PollState); }

TRegView TDeviceLink::RegImageView() const {
    return TRegView(PollState.RegImage.get(), TPollState::RegImageWords);
}
