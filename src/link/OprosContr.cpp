#include "link/OprosContr.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <exception>
#include <string>

#include "core/Messages.h"
#include "link/ModBus.h"
#include "link/WakeLatency.h"

namespace {

// Qt's event queue and thread join synchronise through futexes that the race detector
// cannot see; these tell it about the ordering they provide. Nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define SONDREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SONDREL_TSAN 1
#endif
#endif
#ifdef SONDREL_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
void HandOver(void* edge) { __tsan_release(edge); }
void TakeOver(void* edge) { __tsan_acquire(edge); }
#else
void HandOver(void*) {}
void TakeOver(void*) {}
#endif

// Lowers this thread's nice value as far as the system allows. Qt's time-critical
// priority means nothing under Linux's normal scheduling class (its range is 0..0), and
// a real-time class would let a busy link starve the desktop; the lowest nice value is
// the strongest claim inside the normal class.
int RaiseOwnPriority() {
    const pid_t tid = gettid();
    for (int nice = -20; nice < 0; ++nice)
        if (setpriority(PRIO_PROCESS, id_t(tid), nice) == 0) return nice;
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, id_t(tid));
    return errno == 0 ? now : 0;
}

}  // namespace

TOprosContr::TOprosContr(TPollState& state, QObject* parent)
    : QThread(parent), state(state), words(BlockRegs, 0) {
    setObjectName(QStringLiteral("Opros_Contr"));
}

TOprosContr::~TOprosContr() {
    closing = true;
    stopRequested = true;
    // A synchronised call the thread is waiting on sits in this object's queue: deliver
    // it (it does nothing now) so the thread can finish its turn.
    while (!wait(QDeadlineTimer(5))) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    TakeOver(&runEdge);
}

void TOprosContr::SetTarget(const TLinkTarget& t) {
    std::lock_guard guard(targetLock);
    target = t;
}

TLinkTarget TOprosContr::Target() const {
    std::lock_guard guard(targetLock);
    return target;
}

void TOprosContr::Start() {
    std::lock_guard guard(runLock);
    stopRequested = false;
    // A thread that did not stop in time goes on with its turns instead of leaving the
    // link without a poller; one already leaving has only its exit left to run.
    if (isRunning() && !leaving) return;
    wait();
    TakeOver(&runEdge);
    leaving = false;
    start(QThread::TimeCriticalPriority);
}

void TOprosContr::Stop() { stopRequested = true; }

void TOprosContr::run() {
    grantedNice = RaiseOwnPriority();
    // Held through the block turns of a recording, where every read must come in time.
    TWakeLatencyRequest fastWake;
    for (;;) {
        bool leave;
        {
            std::lock_guard guard(runLock);
            leave = stopRequested.load();
            if (leave) leaving = true;
        }
        if (leave) {
            // The last thing this thread does, the unlock above included.
            HandOver(&runEdge);
            return;
        }
        if (state.PollMode.load() == pmMonitor)
            fastWake.Release();
        else
            fastWake.Hold();
        fastWakeHeld = fastWake.Held();
        Turn(Target());
        ++turns;
        QThread::msleep(1);
    }
}

void TOprosContr::Turn(const TLinkTarget& t) {
    state.TurnDone = false;
    try {
        switch (state.PollMode.load()) {
            case pmMonitor: {
                const bool ok = ReadParams(t);
                state.ScanTurn = false;
                // A recording that began with this turn's writes needs its first block
                // read now, not after a round trip through a busy window.
                if (state.PollMode.load() != pmMonitor) break;
                if (ok) CallGui(RefreshDistanceView);
                CallGui(UpdateStatusLine);
                break;
            }
            case pmScan:
                state.ScanTurn = true;
                if (SendQueuedWrites(t) && ReadBlock(t) && ScanIntake)
                    ScanIntake(std::span<const uint16_t>(words.data(), BlockRegs),
                               state.DistScale.load());
                TellTurnDone(true);
                break;
            case pmStorage:
                state.ScanTurn = false;
                if (SendQueuedWrites(t) && ReadBlock(t) && StorageIntake)
                    StorageIntake(std::span<const uint16_t>(words.data(), BlockRegs),
                                  state.DistScale.load());
                if (!state.StorageTimerBusy.load()) TellTurnDone(false);
                break;
            default:
                break;
        }
    } catch (...) {
        // A failing intake or refresh costs this turn only; the next one runs normally.
    }
    state.TurnDone = true;
}

bool TOprosContr::Read(const TLinkTarget& t, uint16_t count) {
    uint8_t status = MbNotOpen;
    uint32_t failed = 0;  // requests that failed inside the read, those sent again included
    const uint32_t lastIndex = uint32_t(words.size() - 1);
    switch (state.LinkKind.load()) {
        case lkSerial:
            status = ReadHR(t.ComPort.Port, t.ComPort.SlaveAddr, 0, count, words.data(), lastIndex,
                            &failed);
            break;
        case lkTcp:
            status = TCP_ReadHR(0, count, words.data(), lastIndex, &failed);
            break;
        default:
            break;
    }
    // Every failed exchange counts, also those the read got over; the one that ended a
    // failed read is counted by the recovery.
    state.ErrCount += status == MbOk || failed == 0 ? failed : failed - 1;
    if (status != MbOk) return false;
    // A failed read never reaches the image: the GUI keeps the last good values.
    if (state.RegImage)
        for (uint16_t i = 0; i < count; ++i)
            state.RegImage[i].store(words[i], std::memory_order_relaxed);
    state.DistScale = words[5] / 32768.0;
    state.LinkOk = true;
    return true;
}

bool TOprosContr::ReadParams(const TLinkTarget& t) {
    if (!Read(t, MonitorRegs)) {
        // Pending writes stay queued for the next good turn.
        RecoverLink(t);
        return false;
    }
    SendPendingWrites(t);
    return true;
}

bool TOprosContr::SendQueuedWrites(const TLinkTarget& t) {
    // Writes go out after a read that succeeded, as in a monitor turn. A recording is
    // started by queuing the sensor's buffer reset with the change of mode, so the reset
    // reaches the sensor right before the first block read.
    return state.Writes.WriteMask() == 0 || ReadParams(t);
}

bool TOprosContr::ReadBlock(const TLinkTarget& t) {
    if (Read(t, BlockRegs)) return true;
    RecoverLink(t);
    return false;
}

void TOprosContr::SendPendingWrites(const TLinkTarget& t) {
    const bool serial = state.LinkKind.load() == lkSerial;
    for (const TPendingWrite& w : state.Writes.Take()) {
        // Two attempts; a write that fails both is dropped.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const uint8_t status = serial
                                       ? WriteHR(t.ComPort.Port, t.ComPort.SlaveAddr, w.Reg, w.Val)
                                       : TCP_WriteHR(w.Reg, w.Val);
            if (status == MbOk) {
                state.LinkOk = true;
                break;
            }
            ++state.ErrCount;
            state.LinkOk = false;
        }
    }
}

void TOprosContr::RecoverLink(const TLinkTarget& t) {
    state.LinkOk = false;
    ++state.ErrCount;
    // A disconnect that did not wait for this turn closes the link after it; reopening
    // it here would leave it open behind the user's back.
    if (stopRequested.load()) return;
    const uint8_t kind = state.LinkKind.load();
    switch (kind) {
        case lkTcp:
            TCP_Disconnect();
            break;
        case lkSerial:
            ClosePort(t.ComPort.Port);
            break;
        default:
            return;
    }
    // Unlike the connect (1000 ms), the reopen keeps the configured timeout.
    OpenLink(t, kind, t.ComPort.TimeOut);
}

void OpenLink(const TLinkTarget& t, uint8_t kind, uint16_t usbTimeoutMs) {
    const TComPort& c = t.ComPort;
    if (kind == lkSerial) {
        if (t.USB_PortSelect)
            OpenPort(c.Port, TOprosContr::UsbBaudRate, 0, 0, usbTimeoutMs);
        else
            OpenPort(c.Port, uint32_t(c.Speed), c.Parity, c.StopBits, c.TimeOut);
    } else if (kind == lkTcp) {
        const std::u16string ip = t.IP.toStdU16String();
        TCP_Connect(ip.c_str(), t.Port, TOprosContr::ConnectTimeoutMs);
    }
}

void TOprosContr::CallGui(const TGuiCall& fn) {
    if (!fn) return;
    guiCall = &fn;
    guiError = nullptr;
    HandOver(&guiEdge);
    QMetaObject::invokeMethod(this, "RunGuiCall", Qt::BlockingQueuedConnection);
    TakeOver(&guiEdge);
    if (guiError) std::rethrow_exception(guiError);
}

void TOprosContr::RunGuiCall() {
    TakeOver(&guiEdge);
    // After the destructor began, the owner may be half gone.
    if (!closing.load()) {
        // An exception must not unwind through the GUI's event loop.
        try {
            (*guiCall)();
        } catch (...) {
            guiError = std::current_exception();
        }
    }
    HandOver(&guiEdge);
}

void TOprosContr::TellTurnDone(bool scan) {
    std::atomic<bool>& pending = scan ? scanDonePending : storageDonePending;
    // One hand-over in flight is enough: the GUI may be slower than the turns.
    if (pending.exchange(true)) return;
    QMetaObject::invokeMethod(this, scan ? "HandOverScanTurn" : "HandOverStorageTurn",
                              Qt::QueuedConnection);
}

void TOprosContr::HandOverScanTurn() {
    scanDonePending = false;
    // Delivered by the destructor: the receivers may be half gone.
    if (!closing.load()) emit ScanTurnDone();
}

void TOprosContr::HandOverStorageTurn() {
    storageDonePending = false;
    if (!closing.load()) emit StorageTurnDone();
}

bool QueueWrite(TPollState& state, uint16_t reg, uint16_t val) {
    if (state.Writes.Add(reg, val)) return true;
    ShowPlainMessage(QStringLiteral("Нет доступа"));
    return false;
}

bool WriteAndWait(TPollState& state, uint16_t reg, uint16_t val) {
    return QueueWrite(state, reg, val) && WaitForWrites(state);
}

bool WaitForWrites(const TPollState& state) {
    for (int round = 0; round < 100; ++round) {
        if (state.Writes.WriteMask() == 0) return true;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return state.Writes.WriteMask() == 0;
}

bool StopPolling(TOprosContr& thread, const TPollState& state) {
    for (int round = 0; round < 1100 && (thread.isRunning() || !state.TurnDone.load()); ++round) {
        thread.Stop();
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return !thread.isRunning() && state.TurnDone.load();
}
