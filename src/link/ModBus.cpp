#include "link/ModBus.h"

#include <fcntl.h>
#include <modbus/modbus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>

#include "link/ComPorts.h"
#include "link/ModBusFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
using mbframe::Framing;
using mbframe::Request;
using mbframe::Verdict;

// A failed request inside a read is sent again at most this often, on a link that
// answered the request before it: one lost reply must not cost the whole block.
constexpr int kRetries = 2;

// One open port or connection. libmodbus opens it (serial settings, the TCP connect with
// its timeout); the exchanges are our own, so that every reply is bounded as a whole and
// checked field by field. A close takes the connection out of its link and wakes the
// exchange that may still use it; whoever lets go of it last closes the descriptor.
struct Conn {
    modbus_t* Ctx = nullptr;
    int Fd = -1;
    int Wake = -1;  // eventfd, readable once the connection is abandoned
    bool Serial = false;
    uint32_t BaudRate = 0;
    int TimeoutMs = 1000;
    // Used under the link's exchange lock only.
    uint16_t NextTransaction = 0;
    bool Answering = false;  // the last exchange got its reply
    std::atomic<bool> Abandoned{false};

    ~Conn() {
        if (Serial) tcflush(Fd, TCIOFLUSH);  // a close must not wait for output to drain
        modbus_close(Ctx);
        modbus_free(Ctx);
        if (Wake >= 0) close(Wake);
    }
};

struct Link {
    // One exchange (or open) at a time. Closing never takes it.
    std::mutex Exchanges;
    // Guards Current and Generation only; never held across I/O.
    std::mutex Slot;
    std::shared_ptr<Conn> Current;
    uint64_t Generation = 0;  // counts closes, so an open that raced one is discarded
    // Set when an exchange ended without its reply: the reply may still be on its way and
    // must not be taken for the answer to a later request. Survives a reopen, because a
    // serial driver keeps receiving whatever the line carries. Guarded by Exchanges.
    bool Suspect = false;
};

// RTU links by COM number; the suspect mark stays with the number across close/open.
std::array<Link, 256> gRtu;
Link gTcp;

std::shared_ptr<Conn> CurrentConn(Link& link) {
    std::lock_guard lock(link.Slot);
    return link.Current;
}

// Takes the connection out of the link and aborts the exchange running on it, without
// waiting for that exchange.
void CloseLink(Link& link) {
    std::shared_ptr<Conn> conn;
    {
        std::lock_guard lock(link.Slot);
        ++link.Generation;
        conn = std::move(link.Current);
    }
    if (!conn) return;
    conn->Abandoned = true;
    [[maybe_unused]] const int rc = eventfd_write(conn->Wake, 1);
}

uint64_t GenerationOf(Link& link) {
    std::lock_guard lock(link.Slot);
    return link.Generation;
}

// Makes `ctx`, connected, the link's connection unless a close came since `generation`.
void Install(Link& link, modbus_t* ctx, uint64_t generation, bool serial, uint32_t baudRate,
             int timeoutMs) {
    auto conn = std::make_shared<Conn>();
    conn->Ctx = ctx;
    conn->Fd = modbus_get_socket(ctx);
    conn->Serial = serial;
    conn->BaudRate = baudRate;
    conn->TimeoutMs = timeoutMs;
    conn->Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int flags = fcntl(conn->Fd, F_GETFL);
    if (conn->Wake < 0 || flags < 0 || fcntl(conn->Fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
    std::lock_guard lock(link.Slot);
    if (link.Generation == generation) link.Current = std::move(conn);
}

enum class Ready { Yes, Timeout, Gone };

// Waits for `events` on the connection until `deadline`; Gone when it was abandoned or
// failed.
Ready WaitFor(const Conn& c, short events, Clock::time_point deadline) {
    pollfd p[2] = {{c.Fd, events, 0}, {c.Wake, POLLIN, 0}};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int rc = poll(p, 2, static_cast<int>(std::max<int64_t>(0, left.count())));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || p[1].revents != 0) return Ready::Gone;
        if (rc == 0) return Ready::Timeout;
        if (p[0].revents & events) return Ready::Yes;
        return Ready::Gone;  // error or hang-up without data
    }
}

enum class Outcome {
    Ok,
    Exception,  // the device refused the request
    NoReply,    // no reply in time, or one that is not the reply asked for
    Broken,     // the connection failed or was closed: sending again is pointless
};

Outcome Send(const Conn& c, const mbframe::Frame& f, Clock::time_point deadline) {
    size_t done = 0;
    while (done < f.Size) {
        const ssize_t n = c.Serial ? write(c.Fd, f.Bytes.data() + done, f.Size - done)
                                   : send(c.Fd, f.Bytes.data() + done, f.Size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return Outcome::Broken;
        const Ready r = WaitFor(c, POLLOUT, deadline);
        if (r != Ready::Yes) return r == Ready::Timeout ? Outcome::NoReply : Outcome::Broken;
    }
    return Outcome::Ok;
}

// Receives the reply to `r` into `reply`; never reads past the end of its frame.
Outcome Receive(const Conn& c, const Request& r, uint8_t* reply, Clock::time_point deadline) {
    size_t have = 0;
    size_t need = mbframe::ReplySize(r);
    for (;;) {
        const Ready ready = WaitFor(c, POLLIN, deadline);
        if (ready != Ready::Yes)
            return ready == Ready::Timeout ? Outcome::NoReply : Outcome::Broken;
        ssize_t n;
        do {
            n = read(c.Fd, reply + have, need - have);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return Outcome::Broken;  // end of stream, hang-up
        have += static_cast<size_t>(n);
        const mbframe::ReplyCheck check = mbframe::CheckReply(r, reply, have);
        switch (check.State) {
            case Verdict::Good:
                return Outcome::Ok;
            case Verdict::Exception:
                return Outcome::Exception;
            case Verdict::Bad:
                return Outcome::NoReply;
            case Verdict::Incomplete:
                need = check.Size;
                break;
        }
    }
}

// Discards whatever waits on the connection's input.
void Discard(const Conn& c) {
    if (c.Serial) {
        tcflush(c.Fd, TCIFLUSH);
        return;
    }
    // Bounded: a peer that floods the stream is failed by the exchange that follows.
    std::array<uint8_t, 4096> sink;
    for (int i = 0; i < 64; ++i)
        if (recv(c.Fd, sink.data(), sink.size(), MSG_DONTWAIT) <= 0) break;
}

// The reply must be complete this long after the request goes out. On TCP that is the
// reply timeout: the reply comes as a whole, and a peer that sends each byte just inside
// the timeout would otherwise hold one reply open for minutes. On a serial line the
// request and the reply also take their time on the wire, which at a low rate is more than
// the timeout (a 125-register reply at 1200 baud takes 2.3 s); twice that time is allowed
// for adapters that pass the bytes on in bursts. Eleven bits a character cover the start
// bit, eight data bits, parity and a stop bit.
Clock::duration ReplyDeadline(const Conn& c, const Request& r, size_t requestSize) {
    const std::chrono::milliseconds timeout(c.TimeoutMs);
    if (!c.Serial) return timeout;
    const uint64_t bits = (requestSize + mbframe::ReplySize(r)) * 11u;
    return timeout + std::chrono::microseconds(2 * bits * 1000000u / c.BaudRate);
}

// One request/reply. On success of a read, `reply` holds the checked frame.
//
// Serial Modbus has no transaction id: a reply that arrives after its timeout looks exactly
// like the answer to the next request with the same function and length, and if it is
// taken, every later read is one reply behind for good. So after a lost or broken reply
// the link is suspect: input is discarded before each request, and the first reply on a
// suspect RTU link counts only if the line then stays quiet for a timeout (a stale reply
// is followed at once by the genuine one, which a device sends in order). Waiting one
// timeout and flushing misses replies later than twice the timeout. TCP replies carry a
// transaction id, so there a matching reply proves the stream is in step again; the
// discard stops one late reply from failing every request after it.
// A link in good standing sends without the discard: that system call per request would
// cost a tenth of the rate on a fast local link.
Outcome Exchange(Link& link, Conn& c, Request& r, uint8_t* reply) {
    if (c.Abandoned.load()) return Outcome::Broken;
    if (link.Suspect) Discard(c);
    r.Transaction = c.NextTransaction++;
    const mbframe::Frame frame = mbframe::Encode(r);
    const Clock::time_point deadline = Clock::now() + ReplyDeadline(c, r, frame.Size);
    Outcome o = Send(c, frame, deadline);
    if (o == Outcome::Ok) o = Receive(c, r, reply, deadline);
    if (o == Outcome::NoReply || o == Outcome::Broken) {
        link.Suspect = true;
        c.Answering = false;
        return o;
    }
    if (link.Suspect) {
        if (c.Serial) {
            const Ready ready =
                WaitFor(c, POLLIN, Clock::now() + std::chrono::milliseconds(c.TimeoutMs));
            if (ready != Ready::Timeout) {
                Discard(c);
                c.Answering = false;
                return ready == Ready::Yes ? Outcome::NoReply : Outcome::Broken;
            }
        }
        link.Suspect = false;
    }
    c.Answering = true;
    return o;
}

Request MakeRequest(const Conn& c, uint8_t unit, uint8_t function, uint16_t address,
                    uint16_t countOrValue) {
    Request r;
    r.Kind = c.Serial ? Framing::Rtu : Framing::Tcp;
    r.Unit = c.Serial ? unit : mbframe::TcpUnit;
    r.Function = function;
    r.Address = address;
    r.CountOrValue = countOrValue;
    return r;
}

// Reads [first, first+count) in requests of at most 125 registers. A request that fails
// on a link that answered the one before is sent again, up to kRetries times; a broken
// connection or a refusal ends the read at once.
uint8_t ReadBlock(Link& link, uint8_t unit, uint16_t first, uint16_t count, uint16_t* buf,
                  uint32_t* failed) {
    std::lock_guard lock(link.Exchanges);
    const std::shared_ptr<Conn> c = CurrentConn(link);
    if (!c) return MbNotOpen;
    std::array<uint8_t, mbframe::MaxReplySize> reply;
    const uint32_t end = uint32_t{first} + count;
    for (uint32_t at = first; at < end; at += mbframe::MaxReadCount) {
        const auto n = static_cast<uint16_t>(std::min<uint32_t>(mbframe::MaxReadCount, end - at));
        Request r = MakeRequest(*c, unit, mbframe::FnReadHolding, static_cast<uint16_t>(at), n);
        const bool linkAnswers = c->Answering;
        for (int attempt = 0;; ++attempt) {
            const Outcome o = Exchange(link, *c, r, reply.data());
            if (o == Outcome::Ok) break;
            if (o == Outcome::Exception) return MbException;
            if (failed) ++*failed;
            if (o == Outcome::Broken || !linkAnswers || attempt == kRetries) return MbNoReply;
        }
        // Only a reply that passed every check reaches the caller's buffer.
        mbframe::DecodeRegisters(r, reply.data(), buf + at);
    }
    return MbOk;
}

uint8_t WriteOne(Link& link, uint8_t unit, uint16_t reg, uint16_t value) {
    std::lock_guard lock(link.Exchanges);
    const std::shared_ptr<Conn> c = CurrentConn(link);
    if (!c) return MbNotOpen;
    std::array<uint8_t, mbframe::MaxReplySize> reply;
    Request r = MakeRequest(*c, unit, mbframe::FnWriteSingle, reg, value);
    switch (Exchange(link, *c, r, reply.data())) {
        case Outcome::Ok:
            return MbOk;
        case Outcome::Exception:
            return MbException;
        default:
            return MbNoReply;
    }
}

// A read inside the buffer and the register space, with somewhere to put it.
bool ReadArgsOk(uint16_t first, uint16_t count, const uint16_t* buf, uint32_t lastIndex) {
    const uint32_t end = uint32_t{first} + count;  // one past the last register
    return buf != nullptr && count != 0 && end - 1 <= lastIndex && end <= 0x10000;
}

// 1..247: 0 is the broadcast address, which never answers, and 248..255 are reserved.
bool SlaveOk(uint8_t slave) { return slave >= 1 && slave <= 247; }

int ClampTimeout(uint16_t ms) { return ms == 0 ? 1 : ms; }

}  // namespace

void OpenPort(uint8_t port, uint32_t baudRate, uint8_t parity, uint8_t stopBits,
              uint16_t timeoutMs) {
    Link& link = gRtu[port];
    CloseLink(link);
    std::lock_guard lock(link.Exchanges);  // the aborted exchange leaves at once
    const uint64_t generation = GenerationOf(link);

    const std::optional<SerialFrame> frame = SerialFrameFor(parity, stopBits);
    if (!frame || baudRate == 0) return;
    const QString device = ComPortDevice(port);
    if (device.isEmpty()) return;

    // libmodbus knows a fixed list of rates and quietly uses 9600 for any other (7000000
    // among them); the real rate is set below through termios2 in every case.
    modbus_t* ctx =
        modbus_new_rtu(device.toLocal8Bit().constData(), 9600, frame->Parity, 8, frame->StopBits);
    if (ctx == nullptr) return;
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return;
    }
    if (!SetSerialRate(modbus_get_socket(ctx), baudRate)) {
        modbus_close(ctx);
        modbus_free(ctx);
        return;
    }
    modbus_flush(ctx);
    Install(link, ctx, generation, true, baudRate, ClampTimeout(timeoutMs));
}

void ClosePort(uint8_t port) { CloseLink(gRtu[port]); }

uint8_t ReadHR(uint8_t port, uint8_t slave, uint16_t first, uint16_t count, uint16_t* buf,
               uint32_t lastIndex, uint32_t* failedRequests) {
    if (failedRequests) *failedRequests = 0;
    if (!ReadArgsOk(first, count, buf, lastIndex) || !SlaveOk(slave)) return MbBadArgs;
    return ReadBlock(gRtu[port], slave, first, count, buf, failedRequests);
}

uint8_t WriteHR(uint8_t port, uint8_t slave, uint16_t reg, uint16_t value) {
    if (!SlaveOk(slave)) return MbBadArgs;
    return WriteOne(gRtu[port], slave, reg, value);
}

void TCP_Connect(const char16_t* address, uint16_t tcpPort, uint16_t timeoutMs) {
    CloseLink(gTcp);
    std::lock_guard lock(gTcp.Exchanges);
    const uint64_t generation = GenerationOf(gTcp);
    if (address == nullptr) return;
    const std::optional<std::string> ip = NormalizeIPv4(address);
    if (!ip) return;
    modbus_t* ctx = modbus_new_tcp(ip->c_str(), tcpPort);
    if (ctx == nullptr) return;
    // libmodbus connects without blocking and waits at most the response timeout. No lock
    // a disconnect needs is held meanwhile.
    const int ms = ClampTimeout(timeoutMs);
    modbus_set_response_timeout(ctx, static_cast<uint32_t>(ms / 1000),
                                static_cast<uint32_t>(ms % 1000) * 1000);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return;
    }
    Install(gTcp, ctx, generation, false, 0, ms);
}

void TCP_Disconnect() { CloseLink(gTcp); }

uint8_t TCP_ReadHR(uint16_t first, uint16_t count, uint16_t* buf, uint32_t lastIndex,
                   uint32_t* failedRequests) {
    if (failedRequests) *failedRequests = 0;
    if (!ReadArgsOk(first, count, buf, lastIndex)) return MbBadArgs;
    return ReadBlock(gTcp, mbframe::TcpUnit, first, count, buf, failedRequests);
}

uint8_t TCP_WriteHR(uint16_t reg, uint16_t value) {
    return WriteOne(gTcp, mbframe::TcpUnit, reg, value);
}

std::optional<std::string> NormalizeIPv4(std::u16string_view text) {
    if (const auto nul = text.find(u'\0'); nul != std::u16string_view::npos)
        text = text.substr(0, nul);
    std::string out;
    int groups = 0;
    size_t pos = 0;
    while (true) {
        const size_t dot = text.find(u'.', pos);
        std::u16string_view group = text.substr(
            pos, dot == std::u16string_view::npos ? std::u16string_view::npos : dot - pos);
        while (!group.empty() && group.front() == u' ') group.remove_prefix(1);
        while (!group.empty() && group.back() == u' ') group.remove_suffix(1);
        if (group.empty() || group.size() > 3) return std::nullopt;
        int value = 0;
        for (const char16_t c : group) {
            if (c < u'0' || c > u'9') return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        if (value > 255 || ++groups > 4) return std::nullopt;
        if (!out.empty()) out += '.';
        out += std::to_string(value);
        if (dot == std::u16string_view::npos) break;
        pos = dot + 1;
    }
    if (groups != 4) return std::nullopt;
    return out;
}
