/*
 * Serves the SensorBank over Modbus TCP on the loopback address and Modbus RTU on a
 * pseudo-terminal, in one poll loop. Open must run before Run, and Run returns when the signal
 * descriptor fires. Each connection is a Link holding an input framer, a queue of replies with due
 * times and an output buffer. A request goes framer, then Answer, then AnswerPdu on the bank; the
 * reply gets a FaultDecision from one counter shared by all links, is queued by Reply and written
 * out by Flush. The timed plan decides stalls and the one disconnect, and its origin is either
 * start-up or the bank's first buffering reset.
 */
#include "sensor_emulator/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace sensorsim {

namespace {

// A client that sends requests without reading the replies is cut off here.
constexpr size_t MaxUnsentBytes = 4u << 20;

// Reads errno at call time, so it must be called right after the failing system call, before
// anything else can change errno.
std::string SysError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Also marks the descriptor close-on-exec. It returns false if any one of the three fcntl calls
// fails.
bool SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 &&
           fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

// start is time zero of Now(), and the same clock drives the bank, the fault plan and every due
// time.
SimServer::SimServer(const SimOptions& options, SensorBank& bank)
    : options(options),
      bank(bank),
      faults(options.Faults),
      timed(options.Faults),
      start(std::chrono::steady_clock::now()) {
    // With the origin at start-up the plan counts from 0 at once; otherwise Answer sets the origin
    // after the first 16 := 2.
    if (!timed.FromReset()) timed.SetOrigin(0.0);
}

// Closing is idempotent through CloseLink, so links already closed by a disconnect or an error are
// passed over.
SimServer::~SimServer() {
    for (auto& c : clients) CloseLink(*c);
    if (rtu) CloseLink(*rtu);
    if (ptySlaveFd >= 0) close(ptySlaveFd);
    if (listenFd >= 0) close(listenFd);
    if (!comLink.empty()) {
        // Only our own link: another emulator may have replaced it meanwhile.
        std::error_code ec;
        // The error_code overloads keep the destructor from throwing. A link that cannot be read
        // gives an empty path, which never equals ptyPath.
        if (std::filesystem::read_symlink(comLink, ec) == ptyPath)
            std::filesystem::remove(comLink, ec);
    }
}

// steady_clock is monotonic, so changes to the wall clock never move due times or fault times.
double SimServer::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The order matters: MakeComLink links to ptyPath, which OpenPty fills in. On failure, whatever
// was already opened is closed by the destructor.
bool SimServer::Open(std::string& error) {
    if (options.Tcp && !OpenTcp(error)) return false;
    if (options.Rtu && !OpenPty(error)) return false;
    if (!options.LinkDir.empty() && !MakeComLink(error)) return false;
    return true;
}

bool SimServer::OpenTcp(std::string& error) {
    listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The comma expression stores the message and returns false in one statement; the same form is
    // used throughout Open.
    if (listenFd < 0) return error = SysError("socket"), false;
    // A restarted emulator takes its old port back at once.
    const int one = 1;
    setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(options.TcpPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return error = SysError("bind 127.0.0.1:" + std::to_string(options.TcpPort)), false;
    if (listen(listenFd, 128) != 0) return error = SysError("listen"), false;
    socklen_t len = sizeof addr;
    // With --tcp-port 0 the kernel picks the port on bind, and getsockname reads the real port
    // back into tcpPort.
    getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    tcpPort = ntohs(addr.sin_port);
    return true;
}

bool SimServer::OpenPty(std::string& error) {
    int master = -1;
    termios raw{};
    // Raw mode passes every byte unchanged, with no echo or line editing, which binary RTU frames
    // need.
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    cfsetspeed(&raw, B115200);
    // The emulator keeps the master end as the RTU link. ptySlaveFd is never read but stays open,
    // so the slave side stays open between masters that open and close the path.
    if (openpty(&master, &ptySlaveFd, nullptr, &raw, nullptr) != 0)
        return error = SysError("openpty"), false;
    rtu = std::make_unique<Link>();
    rtu->Fd = master;
    rtu->Tcp = false;
    if (!SetNonBlocking(master) || fcntl(ptySlaveFd, F_SETFD, FD_CLOEXEC) != 0)
        return error = SysError("pty flags"), false;
    // The slave's device path is what masters open, and what the COM link points to.
    const char* name = ttyname(ptySlaveFd);
    if (name == nullptr) return error = SysError("ttyname"), false;
    ptyPath = name;
    return true;
}

bool SimServer::MakeComLink(std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(options.LinkDir, ec);
    if (ec) return error = "cannot create " + options.LinkDir + ": " + ec.message(), false;
    const fs::path link = fs::path(options.LinkDir) / ("COM" + std::to_string(options.Com));
    // symlink_status does not follow the link, so a dangling link from an earlier run is still
    // seen as existing and is replaced.
    const fs::file_status st = fs::symlink_status(link, ec);
    if (fs::exists(st)) {
        // Replace a stale link, never a real file.
        if (!fs::is_symlink(st)) return error = link.string() + " exists and is not a link", false;
        fs::remove(link, ec);
    }
    fs::create_symlink(ptyPath, link, ec);
    if (ec) return error = "cannot link " + link.string() + ": " + ec.message(), false;
    comLink = link.string();
    return true;
}

// Each round flushes due replies, polls with a timeout that wakes for the next timed event, then
// handles the signal, new connections, RTU input and TCP input, in that order.
void SimServer::Run(int signalFd) {
    std::vector<pollfd> fds;
    for (;;) {
        double now = Now();
        ApplyDisconnect(now);
        if (rtu) Flush(*rtu, now);
        for (auto& c : clients) Flush(*c, now);
        // Flush and ApplyDisconnect may close links, so closed clients are dropped here, before
        // the descriptor list is built.
        std::erase_if(clients, [](const std::unique_ptr<Link>& c) { return c->Closed; });

        // Nothing is sent during a stall, so waiting to send would only spin; a trickle
        // waits for its next byte's time instead.
        const bool sending = !timed.Stalled(now) && options.Faults.TrickleMs == 0;
        auto events = [sending](const Link& l) {
            return static_cast<short>(POLLIN | (sending && l.OutPos < l.Out.size() ? POLLOUT : 0));
        };
        fds.clear();
        // The signal descriptor is always fds[0]; the listen socket, RTU and client entries follow
        // in that order, which the index i below relies on.
        fds.push_back({signalFd, POLLIN, 0});
        if (listenFd >= 0) fds.push_back({listenFd, POLLIN, 0});
        if (rtu) fds.push_back({rtu->Fd, events(*rtu), 0});
        for (auto& c : clients) fds.push_back({c->Fd, events(*c), 0});
        // After an interrupted poll the revents are cleared, so the round handles nothing and the
        // loop starts over.
        if (poll(fds.data(), fds.size(), PollTimeoutMs(now)) < 0) {
            if (errno != EINTR) return;
            for (pollfd& p : fds) p.revents = 0;
        }
        now = Now();
        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info;
            // Reading the siginfo consumes the signal; returning lets the destructor close
            // everything.
            [[maybe_unused]] const ssize_t got = read(signalFd, &info, sizeof info);
            return;
        }
        // Before the accept: a connection made after the disconnect time stays.
        ApplyDisconnect(now);
        size_t i = 1;
        // i advances only for entries that were pushed, keeping it in step with the order above.
        if (listenFd >= 0 && (fds[i++].revents & POLLIN)) AcceptClients();
        if (rtu) {
            if (fds[i++].revents & (POLLIN | POLLHUP | POLLERR)) ReadPty(now);
            // Asked every round, not only after input: an RTU frame can become complete by silence
            // alone, and its Deadline in PollTimeoutMs wakes the loop for that.
            TakeRtuFrames(now);
        }
        // Clients accepted above are polled from the next round on.
        for (size_t c = 0; i < fds.size(); ++c, ++i)
            if (!clients[c]->Closed && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                ReadTcp(*clients[c], now);
    }
}

// The listen socket is non-blocking, so this accepts every pending connection and stops at EAGAIN
// or any other error.
void SimServer::AcceptClients() {
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        // Replies are small; without this every reply waits for the client's delayed ACK.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto link = std::make_unique<Link>();
        link->Fd = fd;
        clients.push_back(std::move(link));
    }
}

void SimServer::ReadTcp(Link& link, double now) {
    uint8_t buf[4096];
    // Drains the socket until EAGAIN; a read of 0 is end of stream.
    for (;;) {
        const ssize_t got = read(link.Fd, buf, sizeof buf);
        if (got > 0) {
            link.TcpIn.Append(buf, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got == 0 || errno != EAGAIN) {
            // The client is gone: close at once, or a long run of short connections
            // exhausts the descriptors.
            CloseLink(link);
            return;
        }
        break;
    }
    while (auto frame = link.TcpIn.Take()) {
        std::optional<Bytes> pdu = Answer(link, frame->Pdu, now);
        if (!pdu) continue;
        // The fault counter advances only for requests that get a reply; a request met during a
        // stall consumes no number.
        const FaultDecision fault = faults.Next();
        const uint16_t transaction =
            fault.Corrupt ? frame->Transaction ^ 0x8000 : frame->Transaction;
        Reply(link, MakeReply(true, transaction, frame->Unit, std::move(*pdu), fault), fault, now);
    }
    // The framer reports input it cannot resynchronise from, and the connection is dropped.
    if (link.TcpIn.Broken()) CloseLink(link);
}

void SimServer::ReadPty(double now) {
    uint8_t buf[4096];
    for (;;) {
        const ssize_t got = read(rtu->Fd, buf, sizeof buf);
        if (got > 0) {
            rtu->RtuIn.Append(buf, static_cast<size_t>(got), now);
            // Frames are taken after each chunk, so their arrival times stay accurate. The loop
            // ends at EAGAIN, end of file or any error.
            TakeRtuFrames(now);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return;
    }
}

void SimServer::TakeRtuFrames(double now) {
    while (auto frame = rtu->RtuIn.Take(now)) {
        const bool write = !frame->Pdu.empty() &&
                           (frame->Pdu[0] == FnWriteSingle || frame->Pdu[0] == FnWriteMultiple);
        // Reads sent to address 0 are ignored, since the slave address is never 0. Broadcasts and
        // frames for other addresses use no fault number.
        if (frame->Address == 0 && write) {
            // Broadcast: every slave acts, none answers.
            Answer(*rtu, frame->Pdu, now);
            continue;
        }
        if (frame->Address != options.Slave) continue;  // another device on the bus
        std::optional<Bytes> pdu = Answer(*rtu, frame->Pdu, now);
        if (!pdu) continue;
        const FaultDecision fault = faults.Next();
        Bytes out =
            MakeReply(false, 0, static_cast<uint8_t>(options.Slave), std::move(*pdu), fault);
        if (fault.Corrupt) {
            // An RTU frame ends with its two CRC bytes; inverting both guarantees the check fails.
            out[out.size() - 2] ^= 0xFF;
            out[out.size() - 1] ^= 0xFF;
        }
        Reply(*rtu, std::move(out), fault, now);
    }
}

std::optional<Bytes> SimServer::Answer(Link& link, const Bytes& pdu, double now) {
    // A stalled sensor neither carries out nor answers what it receives; reading the
    // requests away keeps stale ones from being answered after the stall.
    if (timed.Stalled(now)) return std::nullopt;
    Bytes reply = AnswerPdu(bank, link.State, pdu.data(), pdu.size(), now);
    if (timed.FromReset()) {
        // The bank keeps only the first reset time, so every later call passes the same origin.
        if (const auto reset = bank.FirstBufferReset()) timed.SetOrigin(*reset);
    }
    return reply;
}

Bytes SimServer::MakeReply(bool tcp, uint16_t transaction, uint8_t unit, Bytes pdu,
                           const FaultDecision& fault) const {
    const FaultSettings& f = options.Faults;
    // A malformed reply replaces the normal frame completely; MakeMalformedFrame builds it from
    // the chosen kind and length.
    if (fault.Malform)
        return MakeMalformedFrame(tcp, transaction, unit, std::move(pdu), f.Malformed, f.BadLength);
    return tcp ? MakeTcpFrame(transaction, unit, pdu) : MakeRtuFrame(unit, pdu);
}

void SimServer::ApplyDisconnect(double now) {
    if (!timed.TakeDisconnect(now)) return;
    // Only TCP clients are closed; the listen socket and the RTU link remain.
    for (auto& c : clients) CloseLink(*c);
}

void SimServer::Reply(Link& link, Bytes frame, const FaultDecision& fault, double now) {
    // A dropped reply has already used its fault number but is never queued.
    if (fault.Drop || link.Closed) return;
    // Example: DelayMs 250 at now 3.0 gives due time 3.25 s. The immediate Flush sends an
    // undelayed reply without waiting for the next round.
    link.Queue.push_back({now + fault.DelayMs / 1000.0, std::move(frame)});
    Flush(link, now);
}

void SimServer::Flush(Link& link, double now) {
    // During a stall replies already made wait, as in a sensor that stopped sending.
    if (link.Closed || timed.Stalled(now)) return;
    // A late reply holds back the ones behind it, as a device answers in order.
    while (!link.Queue.empty() && link.Queue.front().Due <= now) {
        const Bytes& f = link.Queue.front().Frame;
        link.Out.insert(link.Out.end(), f.begin(), f.end());
        link.Queue.pop_front();
    }
    const int trickleMs = options.Faults.TrickleMs;
    while (link.OutPos < link.Out.size()) {
        // A trickling sender lets out one byte, then waits.
        if (trickleMs > 0 && now < link.NextByte) break;
        // Without trickling, everything unsent is offered in one call; a partial send leaves the
        // rest for POLLOUT.
        const size_t size = trickleMs > 0 ? 1 : link.Out.size() - link.OutPos;
        const ssize_t sent = link.Tcp
                                 ? send(link.Fd, link.Out.data() + link.OutPos, size, MSG_NOSIGNAL)
                                 : write(link.Fd, link.Out.data() + link.OutPos, size);
        if (sent > 0) {
            link.OutPos += static_cast<size_t>(sent);
            // NextByte is set on every send but only consulted when trickling.
            link.NextByte = now + trickleMs / 1000.0;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EAGAIN) break;
        // A send error other than EAGAIN, or a send of 0, ends a TCP link. The pty has no peer to
        // close, so its pending bytes are discarded instead.
        if (link.Tcp) {
            CloseLink(link);
            return;
        }
        link.OutPos = link.Out.size();  // nobody on the line: the bytes are lost
        break;
    }
    // Once everything is sent the buffer is emptied, so it does not grow with every reply.
    if (link.OutPos == link.Out.size()) {
        link.Out.clear();
        link.OutPos = 0;
    } else if (link.Out.size() - link.OutPos > MaxUnsentBytes) {
        if (link.Tcp) {
            CloseLink(link);
        } else {
            link.Out.clear();
            link.OutPos = 0;
        }
    }
}

// Returns the wait until the earliest of: a due reply, the next trickle byte, an RTU frame
// deadline, or a change in the fault plan. -1 means waiting only for descriptors or the signal.
int SimServer::PollTimeoutMs(double now) const {
    double next = INFINITY;
    // During a stall the replies wait for its end, which NextChange reports.
    const bool sending = !timed.Stalled(now);
    auto consider = [&](const Link& l) {
        if (!sending) return;
        if (!l.Queue.empty()) next = std::min(next, l.Queue.front().Due);
        if (options.Faults.TrickleMs > 0 && l.OutPos < l.Out.size())
            next = std::min(next, l.NextByte);
    };
    if (rtu) {
        consider(*rtu);
        if (auto d = rtu->RtuIn.Deadline()) next = std::min(next, *d);
    }
    for (const auto& c : clients) consider(*c);
    if (const auto change = timed.NextChange(now)) next = std::min(next, *change);
    if (std::isinf(next)) return -1;
    // Rounding up keeps the loop from waking just before the event: 1.2 ms left gives 2. The clamp
    // keeps past events at 0 and caps the wait at 60 s.
    return static_cast<int>(std::clamp(std::ceil((next - now) * 1000.0), 0.0, 60000.0));
}

// Fd is set to -1, so a second call does not close the descriptor again, and Closed tells Run to
// drop the link.
void SimServer::CloseLink(Link& link) {
    if (link.Fd >= 0) close(link.Fd);
    link.Fd = -1;
    link.Closed = true;
    link.Queue.clear();
    link.Out.clear();
    link.OutPos = 0;
}

}  // namespace sensorsim
