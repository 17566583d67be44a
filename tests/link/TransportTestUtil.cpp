/*
 * Backs the transport fixtures with raw POSIX calls: a pty pair in raw mode, a short poll-driven
 * drain of what reached the master side, and loopback TCP ports that either refuse or leave a
 * handshake unanswered. Port numbers come from binding to port 0 and asking the socket which port
 * the system chose. Each class closes every descriptor it opened in its destructor, and
 * UnusedTcpPort closes its socket before returning.
 */
#include "TransportTestUtil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

Pty::Pty() {
    char name[256] = {};
    // On failure both descriptors are set to -1, which Ok() reports as false and the destructor
    // skips.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        master = slave = -1;
        return;
    }
    path = QString::fromLocal8Bit(name);
    // Raw mode on the slave side passes bytes untouched, with no echo, line editing or newline
    // translation that would alter binary Modbus frames.
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
}

Pty::~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
}

std::vector<uint8_t> Pty::ReadAvailable() {
    std::vector<uint8_t> out;
    pollfd p{master, POLLIN, 0};
    // Keeps reading while data turns up within 20 ms of the last poll, so a request split over
    // several writes is gathered; it returns once the line has been quiet for 20 ms or a read
    // fails.
    while (poll(&p, 1, 20) > 0 && (p.revents & POLLIN)) {
        uint8_t chunk[512];
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

namespace {
sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

uint16_t BoundPort(int s) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}
}  // namespace

uint16_t UnusedTcpPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    // Binding to port 0 lets the system pick a free port; closing without listen leaves nobody
    // behind it.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const uint16_t port = BoundPort(s);
    close(s);
    return port;
}

BlackholeListener::BlackholeListener() {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    // Any failure here leaves hanging false, so Ok() reports that no blackhole was made.
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 0) != 0)
        return;
    port = BoundPort(listener);
    a = Loopback(port);
    // Fill the accept queue until a handshake stays unanswered.
    for (int i = 0; i < 16 && !hanging; ++i) {
        const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        clients.push_back(c);
        // A connect that completes at once went into the queue; a pending one is polled for
        // writability, and 200 ms without it means the handshake is ignored, which sets hanging
        // and ends the loop.
        if (connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
        pollfd p{c, POLLOUT, 0};
        hanging = poll(&p, 1, 200) == 0;
    }
}

BlackholeListener::~BlackholeListener() {
    for (int c : clients) close(c);
    if (listener >= 0) close(listener);
}
