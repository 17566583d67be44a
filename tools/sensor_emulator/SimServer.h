#pragma once
// The emulator's I/O: one poll() loop over the listening socket, the TCP clients, the
// pty of the serial line and a signal descriptor. Requests go to the SensorBank;
// replies pass the FaultPlan and wait in a per-link queue until they are due (and with a
// trickle go out a byte at a time). The time faults (a stall, a disconnect) act on all
// links at their times.

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sensor_emulator/FaultPlan.h"
#include "sensor_emulator/ModbusCodec.h"
#include "sensor_emulator/SensorBank.h"
#include "sensor_emulator/SimOptions.h"

namespace sensorsim {

class SimServer {
public:
    SimServer(const SimOptions& options, SensorBank& bank);
    ~SimServer();  // closes every descriptor and removes the COM link
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Opens the listening socket, the pty and the link. False with a message on failure.
    bool Open(std::string& error);
    uint16_t TcpPort() const { return tcpPort; }
    const std::string& PtyPath() const { return ptyPath; }
    // Serves until `signalFd` (a signalfd) becomes readable.
    void Run(int signalFd);

private:
    struct Pending {
        double Due;
        Bytes Frame;
    };
    struct Link {
        int Fd = -1;
        bool Tcp = true;
        bool Closed = false;
        TcpReceiver TcpIn;
        RtuReceiver RtuIn;
        LinkState State;
        std::deque<Pending> Queue;  // replies not yet due, in order
        Bytes Out;                  // due bytes not yet written
        size_t OutPos = 0;
        double NextByte = 0;  // with a trickle: when the next byte may go
    };

    double Now() const;
    bool OpenTcp(std::string& error);
    bool OpenPty(std::string& error);
    bool MakeComLink(std::string& error);
    void AcceptClients();
    void ReadTcp(Link& link, double now);
    void ReadPty(double now);
    // Answers one request unless the emulator is stalled; the reply PDU, or none.
    std::optional<Bytes> Answer(Link& link, const Bytes& pdu, double now);
    void ApplyDisconnect(double now);
    void TakeRtuFrames(double now);
    // The reply frame for `pdu`, malformed when the fault says so.
    Bytes MakeReply(bool tcp, uint16_t transaction, uint8_t unit, Bytes pdu,
                    const FaultDecision& fault) const;
    void Reply(Link& link, Bytes frame, const FaultDecision& fault, double now);
    void Flush(Link& link, double now);
    int PollTimeoutMs(double now) const;
    void CloseLink(Link& link);

    SimOptions options;
    SensorBank& bank;
    FaultPlan faults;
    TimedFaults timed;
    std::chrono::steady_clock::time_point start;
    int listenFd = -1;
    uint16_t tcpPort = 0;
    int ptySlaveFd = -1;  // held open so the master never sees a hang-up between clients
    std::string ptyPath;
    std::string comLink;
    std::unique_ptr<Link> rtu;
    std::vector<std::unique_ptr<Link>> clients;
};

}  // namespace sensorsim
