#pragma once
// The polling thread: while the link is up it alone exchanges registers with the sensor,
// one turn after another, each turn in the mode PollMode names at its start. What the GUI
// must do per turn is handed to it as callbacks; it never sees a window.

#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "link/ConnectionSettings.h"
#include "link/PollState.h"

// Where the link goes: the connection dialog's choice, copied at connect. A failed read
// reopens this link.
struct TLinkTarget {
    TComPort ComPort;
    bool USB_PortSelect = false;
    QString IP;  // "192.168.001.103"
    uint16_t Port = 502;
};

// Registers 0..40099 of one block read, and the scale that read gave.
using TIntake = std::function<void(std::span<const uint16_t> words, double distScale)>;
using TGuiCall = std::function<void()>;

class TOprosContr : public QThread {
    Q_OBJECT
public:
    static constexpr uint16_t MonitorRegs = 73;
    static constexpr uint16_t BlockRegs = 40100;
    // The program's own USB virtual port runs at this rate with no parity and one stop bit.
    static constexpr uint32_t UsbBaudRate = 7000000;
    static constexpr uint16_t ConnectTimeoutMs = 1000;

    // Lives in the GUI thread that creates it; the synchronised calls run there.
    explicit TOprosContr(TPollState& state, QObject* parent = nullptr);
    // Stops the turns; callbacks still queued are dropped, not run.
    ~TOprosContr() override;

    // Set by the owner while the thread is stopped.
    TGuiCall RefreshDistanceView;  // GUI thread, after a successful monitor read
    TGuiCall UpdateStatusLine;     // GUI thread, after every monitor turn
    TIntake ScanIntake;            // this thread, after a successful scan read
    TIntake StorageIntake;         // this thread, after a successful storage read

    void SetTarget(const TLinkTarget& target);
    TLinkTarget Target() const;

    // Starts the turns (again) at the highest priority the system grants.
    void Start();
    // Asks for the end after the current turn; returns at once.
    void Stop();

    // Turns completed since construction.
    uint64_t Turns() const { return turns.load(); }
    // The nice value the thread obtained for itself (lower runs first); 0 when the system
    // granted nothing above normal.
    int GrantedNice() const { return grantedNice.load(); }
    // Whether the last turn ran with the processors kept awake (block turns only, and
    // only where the system grants it: see WakeLatency.h).
    bool FastWakeHeld() const { return fastWakeHeld.load(); }

signals:
    // Emitted on the GUI thread after scan turns, and after storage turns while the
    // poll state's StorageTimerBusy is clear; the tabs arm their timers with them. At
    // most one of each is on its way at a time: the GUI may be slower than the turns.
    void ScanTurnDone();
    void StorageTurnDone();

protected:
    void run() override;

private slots:
    // GUI thread: the synchronised call in progress, and the turn hand-overs.
    void RunGuiCall();
    void HandOverScanTurn();
    void HandOverStorageTurn();

private:
    void Turn(const TLinkTarget& t);
    bool ReadParams(const TLinkTarget& t);
    bool ReadBlock(const TLinkTarget& t);
    // Block turns: writes queued meanwhile, sent after a monitor read; true when none
    // were waiting or the read succeeded.
    bool SendQueuedWrites(const TLinkTarget& t);
    bool Read(const TLinkTarget& t, uint16_t count);
    void SendPendingWrites(const TLinkTarget& t);
    void RecoverLink(const TLinkTarget& t);
    // Runs `fn` on the GUI thread and waits for it; an exception it throws comes back here.
    void CallGui(const TGuiCall& fn);
    void TellTurnDone(bool scan);

    TPollState& state;
    std::vector<uint16_t> words;  // what one read brings, before it enters RegImage
    mutable std::mutex targetLock;
    TLinkTarget target;
    // Orders a restart against the thread's decision to leave.
    std::mutex runLock;
    bool leaving = false;  // runLock
    // The synchronised call: set by this thread, run by the GUI thread while it waits.
    const TGuiCall* guiCall = nullptr;
    std::exception_ptr guiError;
    // Addresses that name the two hand-overs for the race detector.
    char guiEdge = 0;
    char runEdge = 0;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> closing{false};
    std::atomic<bool> scanDonePending{false};
    std::atomic<bool> storageDonePending{false};
    std::atomic<uint64_t> turns{0};
    std::atomic<int> grantedNice{0};
    std::atomic<bool> fastWakeHeld{false};
};

// Opens the link of kind `kind` (lkSerial or lkTcp) to `t`. The program's own USB virtual
// port gets `usbTimeoutMs`, any other serial port its configured timeout. The result is
// not examined: a dead link shows as failed turns.
void OpenLink(const TLinkTarget& t, uint8_t kind, uint16_t usbTimeoutMs);

// Queues a register write for the polling thread; with all 16 slots taken it tells the
// user "Нет доступа" and returns false.
bool QueueWrite(TPollState& state, uint16_t reg, uint16_t val);

// Queues a write and waits (pumping GUI events) until the polling thread has taken every
// pending write: true then, false after about a second without that. True does not mean
// the sensor accepted the value.
bool WriteAndWait(TPollState& state, uint16_t reg, uint16_t val);
// The waiting half of WriteAndWait, for writes already queued.
bool WaitForWrites(const TPollState& state);

// Asks the thread to stop and waits for it, at most 1100 rounds of: ask, run the GUI
// events once (so a synchronised call it is waiting on can finish), sleep 1 ms. Returns
// whether it stopped between turns.
bool StopPolling(TOprosContr& thread, const TPollState& state);
