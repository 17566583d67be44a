// Prints milliseconds per read for ReadHR/TCP_ReadHR and for a bare libmodbus loop that
// sends the same requests (125 registers at most each), and the ratio of the two rates.
// Rounds alternate between the two so that drift of the machine hits both alike.

#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "link/ComPorts.h"
#include "support/emulator/EmulatorProcess.h"
#include "link/ModBus.h"
#include "core/Paths.h"

namespace {

// COM number shared by the emulator's --com argument, OpenPort/ClosePort/ReadHR and ComPortDevice,
// so both clients reach the emulator's serial side.
constexpr uint8_t kCom = 9;
constexpr int kTimeoutMs = 1000;

// Takes the vector by value so sorting leaves the caller's order alone. With 7 rounds it returns
// sorted element 3, the true middle.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds per call of `read` over `reps` calls; a failed read aborts the figure.
double MsPerRead(int reps, const std::function<bool()>& read) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
        if (!read()) return -1;
    }
    const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    return d.count() / reps;
}

// Splits the range into requests of at most MODBUS_MAX_READ_REGISTERS, reading register `at` into
// buf[at]. For 40100 registers that is 320 reads of 125 and one of 100. Any short or failed reply
// fails the whole read.
bool BareRead(modbus_t* ctx, int count, uint16_t* buf) {
    for (int at = 0; at < count; at += MODBUS_MAX_READ_REGISTERS) {
        const int n = std::min(MODBUS_MAX_READ_REGISTERS, count - at);
        if (modbus_read_registers(ctx, at, n, buf + at) != n) return false;
    }
    return true;
}

// One transport seen two ways: through the program's own calls (open, read, close) and through a
// bare libmodbus context made by `bare`.
struct Link {
    const char* name;
    std::function<void()> open, close;
    std::function<uint8_t(uint16_t, uint16_t*)> read;  // ours: count, buffer
    std::function<modbus_t*()> bare;                   // a connected bare context
};

void Measure(const Link& link, int count, int reps, int rounds) {
    // One buffer, large enough for every count measured, serves both clients.
    std::vector<uint16_t> buf(65535);
    std::vector<double> ours, bare;
    // Each round times ours, then bare. Ours is closed before the bare context connects, so the
    // two never hold the link together.
    for (int r = 0; r < rounds; ++r) {
        link.open();
        ours.push_back(MsPerRead(reps, [&] { return link.read(count, buf.data()) == MbOk; }));
        link.close();
        modbus_t* ctx = link.bare();
        // A context that cannot connect ends this link's figure with no numbers printed.
        if (ctx == nullptr) {
            std::printf("%s: bare libmodbus context failed to connect\n", link.name);
            return;
        }
        bare.push_back(MsPerRead(reps, [&] { return BareRead(ctx, count, buf.data()); }));
        modbus_close(ctx);
        modbus_free(ctx);
    }
    // Any round that hit a failed read shows as a negative entry, and the whole figure is dropped.
    if (*std::min_element(ours.begin(), ours.end()) < 0 ||
        *std::min_element(bare.begin(), bare.end()) < 0) {
        std::printf("%-4s %5d registers: a read failed, no figure\n", link.name, count);
        return;
    }
    // Rates are inverse times, so the ratio is b/o. Ours at 2 ms and bare at 1.5 ms gives 0.750:
    // ours reads at three quarters of bare's rate.
    const double o = Median(ours), b = Median(bare);
    std::printf(
        "%-4s %5d registers: ours %8.3f ms/read (%8.1f reads/s), bare libmodbus %8.3f "
        "ms/read (%8.1f reads/s), ours/bare rate %.3f\n",
        link.name, count, o, 1000.0 / o, b, 1000.0 / b, b / o);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The executable directory is pointed at a temporary one before ComLinkDir is created and
    // handed to the emulator. The directory is removed when the program ends.
    QTemporaryDir exe;
    SetExeDirOverride(exe.path());
    QDir().mkpath(ComLinkDir());

    EmulatorProcess emu;
    if (!emu.Start({"--rtu", "--link-dir", ComLinkDir(), "--com", QString::number(kCom)})) {
        std::printf("emulator did not start: %s\n", qPrintable(emu.ErrorText()));
        return 1;
    }
    // Both links talk to this single emulator: TCP through its port, RTU through the device of COM
    // kCom.
    const uint16_t port = emu.TcpPort();
    // Kept in a local QByteArray that lives until main returns, so constData stays valid when the
    // RTU lambda runs later.
    const QByteArray pty = ComPortDevice(kCom).toLocal8Bit();

    // Ours connects to the zero-padded loopback text, bare libmodbus to the plain form. Both name
    // the same address.
    const Link tcp{"TCP", [&] { TCP_Connect(u"127.000.000.001", port, kTimeoutMs); },
                   [] { TCP_Disconnect(); },
                   [](uint16_t count, uint16_t* buf) { return TCP_ReadHR(0, count, buf, 65534); },
                   [&]() -> modbus_t* {
                       modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
                       if (ctx && modbus_connect(ctx) == 0) return ctx;
                       if (ctx) modbus_free(ctx);
                       return nullptr;
                   }};
    const Link rtu{
        "RTU", [] { OpenPort(kCom, 115200, 0, 0, kTimeoutMs); }, [] { ClosePort(kCom); },
        [](uint16_t count, uint16_t* buf) { return ReadHR(kCom, 1, 0, count, buf, 65534); },
        [&]() -> modbus_t* {
            // 115200 baud, no parity, 8 data bits, 1 stop bit, unit 1. The speed matches the one
            // OpenPort is given.
            modbus_t* ctx = modbus_new_rtu(pty.constData(), 115200, 'N', 8, 1);
            if (ctx && modbus_set_slave(ctx, 1) == 0 && modbus_connect(ctx) == 0) return ctx;
            if (ctx) modbus_free(ctx);
            return nullptr;
        }};

    std::printf("median of 7 rounds; each round times consecutive reads of registers 0..count-1\n");
    for (const Link* link : {&tcp, &rtu}) {
        // A 40100-register read, timed over 10 calls, and a 73-register read, timed over 400, per
        // link and round.
        Measure(*link, 40100, 10, 7);
        Measure(*link, 73, 400, 7);
    }
    emu.Stop();
    // The override is cleared again before the temporary directory goes away.
    SetExeDirOverride({});
    return 0;
}
