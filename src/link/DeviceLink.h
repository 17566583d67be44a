#pragma once
// The device link: the poll state, the polling thread that alone exchanges registers
// with the sensor, connecting and disconnecting, and the waits on the write queue. Not a
// window: the main window owns one for the life of the program and hands it to the tabs
// that record through it.

#include <cstdint>
#include <memory>

#include "core/RegView.h"
#include "link/OprosContr.h"
#include "link/PollState.h"

class TDeviceLink {
public:
    // Allocates the register image through `allocateRegImage` (empty: the ordinary
    // allocation) and tells the user when memory is short; the link works without it.
    // The polling thread is created stopped.
    explicit TDeviceLink(const TRegImageAllocator& allocateRegImage = {});
    TDeviceLink(const TDeviceLink&) = delete;
    TDeviceLink& operator=(const TDeviceLink&) = delete;
    // Stops the turns; synchronised calls still queued are dropped, not run.
    ~TDeviceLink();

    TPollState PollState;
    // Refers to PollState, so it is declared after it and goes first.
    const std::unique_ptr<TOprosContr> Opros_Contr;

    // Forgets the previous link's kind and error count; then, for a `kind` of lkSerial or
    // lkTcp, opens the link to `target` and starts the turns. False, with nothing opened,
    // for any other kind.
    bool Connect(const TLinkTarget& target, int kind);
    // Stops the turns (pumping events while it waits) and closes the link.
    void Disconnect();
    // Stops the polling thread, pumping events while it waits; true when it stopped.
    bool StopPolling();

    // Queues a register write for the polling thread (it goes out after the next
    // successful read). With all 16 slots taken it tells the user "Нет доступа" and
    // returns false.
    bool QueueWrite(uint16_t reg, uint16_t val);
    // Queues a write and waits until the polling thread has taken it (about a second at
    // most); false when it did not, or the queue was full.
    bool WriteAndWait(uint16_t reg, uint16_t val);
    // The waiting half of WriteAndWait, for writes already queued.
    bool WaitForWrites() const;

    // The register image as the GUI reads it: one word at a time.
    TRegView RegImageView() const;
};
