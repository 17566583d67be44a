#include "link/ModBus.h"

#include <modbus/modbus.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>

#include "link/ComPorts.h"

namespace {

// One lock for all links: the callers never overlap, but the links are program-wide and a
// misuse from two threads must not tear a context apart.
std::mutex gLock;

struct Link {
    modbus_t* Ctx = nullptr;
    int TimeoutMs = 1000;
    // Set when an exchange ended without its reply: the reply may still be on its way and
    // must not be taken for the answer to a later request. Survives a reopen, because a
    // serial driver keeps receiving whatever the line carries.
    bool Suspect = false;
};

// RTU links by COM number; the suspect mark stays with the number across close/open.
std::array<Link, 256> gRtu;
Link gTcp;

void SetTimeouts(modbus_t* ctx, int ms) {
    const auto sec = static_cast<uint32_t>(ms / 1000);
    const auto usec = static_cast<uint32_t>(ms % 1000) * 1000;
    modbus_set_response_timeout(ctx, sec, usec);
    // A gap of a whole timeout inside a frame means the sender is gone.
    modbus_set_byte_timeout(ctx, sec, usec);
}

void Release(Link& link) {
    if (link.Ctx == nullptr) return;
    modbus_close(link.Ctx);
    modbus_free(link.Ctx);
    link.Ctx = nullptr;
}

bool IsException(int err) { return err >= MODBUS_ENOBASE && err < EMBBADCRC; }

// True when nothing arrives on the link's descriptor within `ms`.
bool StaysQuiet(modbus_t* ctx, int ms) {
    pollfd p{modbus_get_socket(ctx), POLLIN, 0};
    int rc;
    do {
        rc = poll(&p, 1, ms);
    } while (rc < 0 && errno == EINTR);
    return rc == 0;
}

// One request/reply. `op` returns libmodbus's result (-1 on failure, errno set).
//
// Serial Modbus has no transaction id: a reply that arrives after its timeout looks exactly
// like the answer to the next request with the same function and length, and if it is
// taken, every later read is one reply behind for good. So after a lost or broken reply
// the link is suspect: input is discarded before each request, and the first reply on a
// suspect RTU link counts only if the line then stays quiet for a timeout (a stale reply
// is followed at once by the genuine one, which a device sends in order). Waiting one
// timeout and flushing, as libmodbus's own link recovery does, misses replies later than
// twice the timeout. TCP replies carry a transaction id that libmodbus checks, so there a
// matching reply proves the stream is in step again; the discard stops one late reply
// from failing every request after it.
// A link in good standing sends without the discard: that system call per request would
// cost a tenth of the rate on a fast local link.
template <typename Op>
uint8_t Exchange(Link& link, bool serial, Op op) {
    if (link.Suspect) modbus_flush(link.Ctx);
    const int rc = op();
    const int err = errno;
    if (rc == -1 && !IsException(err)) {
        link.Suspect = true;
        return MbNoReply;
    }
    if (link.Suspect) {
        if (serial && !StaysQuiet(link.Ctx, link.TimeoutMs)) {
            modbus_flush(link.Ctx);
            return MbNoReply;
        }
        link.Suspect = false;
    }
    return rc == -1 ? MbException : MbOk;
}

uint8_t ReadBlock(Link& link, bool serial, uint16_t first, uint16_t count, uint16_t* buf,
                  uint32_t lastIndex) {
    if (buf == nullptr || count == 0) return MbBadArgs;
    const uint32_t end = uint32_t{first} + count;  // one past the last register
    if (end - 1 > lastIndex || end > 0x10000) return MbBadArgs;
    if (link.Ctx == nullptr) return MbNotOpen;
    for (uint32_t at = first; at < end; at += MODBUS_MAX_READ_REGISTERS) {
        const int n = static_cast<int>(std::min<uint32_t>(MODBUS_MAX_READ_REGISTERS, end - at));
        const uint8_t status = Exchange(link, serial, [&] {
            return modbus_read_registers(link.Ctx, static_cast<int>(at), n, buf + at);
        });
        if (status != MbOk) return status;  // the rest would be wasted on a broken link
    }
    return MbOk;
}

uint8_t WriteOne(Link& link, bool serial, uint16_t reg, uint16_t value) {
    if (link.Ctx == nullptr) return MbNotOpen;
    return Exchange(link, serial, [&] { return modbus_write_register(link.Ctx, reg, value); });
}

int ClampTimeout(uint16_t ms) { return ms == 0 ? 1 : ms; }

// 1..247: 0 is the broadcast address, which never answers, and 248..255 are reserved
// (libmodbus refuses them on a serial line).
bool SelectSlave(Link& link, uint8_t slave) {
    return slave != 0 && modbus_set_slave(link.Ctx, slave) == 0;
}

}  // namespace

void OpenPort(uint8_t port, uint32_t baudRate, uint8_t parity, uint8_t stopBits,
              uint16_t timeoutMs) {
    std::lock_guard lock(gLock);
    Link& link = gRtu[port];
    Release(link);
    link.TimeoutMs = ClampTimeout(timeoutMs);

    const std::optional<SerialFrame> frame = SerialFrameFor(parity, stopBits);
    if (!frame || baudRate == 0) return;
    const QString device = ComPortDevice(port);
    if (device.isEmpty()) return;

    // libmodbus knows a fixed list of rates and quietly uses 9600 for any other (7000000
    // among them); the real rate is set below through termios2 in every case.
    modbus_t* ctx =
        modbus_new_rtu(device.toLocal8Bit().constData(), 9600, frame->Parity, 8, frame->StopBits);
    if (ctx == nullptr) return;
    SetTimeouts(ctx, link.TimeoutMs);
    modbus_set_error_recovery(ctx, MODBUS_ERROR_RECOVERY_NONE);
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
    link.Ctx = ctx;
}

void ClosePort(uint8_t port) {
    std::lock_guard lock(gLock);
    Release(gRtu[port]);
}

uint8_t ReadHR(uint8_t port, uint8_t slave, uint16_t first, uint16_t count, uint16_t* buf,
               uint32_t lastIndex) {
    std::lock_guard lock(gLock);
    Link& link = gRtu[port];
    if (link.Ctx != nullptr && !SelectSlave(link, slave)) return MbBadArgs;
    return ReadBlock(link, true, first, count, buf, lastIndex);
}

uint8_t WriteHR(uint8_t port, uint8_t slave, uint16_t reg, uint16_t value) {
    std::lock_guard lock(gLock);
    Link& link = gRtu[port];
    if (link.Ctx != nullptr && !SelectSlave(link, slave)) return MbBadArgs;
    return WriteOne(link, true, reg, value);
}

void TCP_Connect(const char16_t* address, uint16_t tcpPort, uint16_t timeoutMs) {
    std::lock_guard lock(gLock);
    Release(gTcp);
    gTcp.TimeoutMs = ClampTimeout(timeoutMs);
    if (address == nullptr) return;
    const std::optional<std::string> ip = NormalizeIPv4(address);
    if (!ip) return;
    modbus_t* ctx = modbus_new_tcp(ip->c_str(), tcpPort);
    if (ctx == nullptr) return;
    // libmodbus connects without blocking and waits at most the response timeout.
    SetTimeouts(ctx, gTcp.TimeoutMs);
    modbus_set_error_recovery(ctx, MODBUS_ERROR_RECOVERY_NONE);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return;
    }
    gTcp.Ctx = ctx;
}

void TCP_Disconnect() {
    std::lock_guard lock(gLock);
    Release(gTcp);
}

uint8_t TCP_ReadHR(uint16_t first, uint16_t count, uint16_t* buf, uint32_t lastIndex) {
    std::lock_guard lock(gLock);
    return ReadBlock(gTcp, false, first, count, buf, lastIndex);
}

uint8_t TCP_WriteHR(uint16_t reg, uint16_t value) {
    std::lock_guard lock(gLock);
    return WriteOne(gTcp, false, reg, value);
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
