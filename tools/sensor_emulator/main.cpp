// sondrel-sensor-sim: a DId sensor on Modbus TCP and RTU for work without hardware.

#include <sys/signalfd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sensor_emulator/CncScan.h"
#include "sensor_emulator/SensorBank.h"
#include "sensor_emulator/SimOptions.h"
#include "sensor_emulator/SimServer.h"

int main(int argc, char** argv) {
    using namespace sensorsim;
    const ParseResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.Ok) {
        std::fprintf(stderr, "sondrel-sensor-sim: %s\nTry 'sondrel-sensor-sim --help'.\n",
                     parsed.Error.c_str());
        return 2;
    }
    const SimOptions& options = parsed.Options;
    if (options.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    // A machine program that cannot run is a wrong argument, found before anything opens.
    std::shared_ptr<const CncSetup> machine;
    if (!options.Cnc.Program.empty()) {
        std::string why;
        machine = LoadCncSetup(options.Cnc, why);
        if (!machine) {
            std::fprintf(stderr, "sondrel-sensor-sim: %s\n", why.c_str());
            return 2;
        }
    }

    // Signals arrive through a descriptor in the poll loop, so shutdown runs the
    // destructors (the COM link is removed) instead of dying inside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("sondrel-sensor-sim: signalfd");
        return 1;
    }

    SensorBank bank(static_cast<uint8_t>(options.Slave), options.Clocks);
    bank.AttachMachine(machine);
    SimServer server(options, bank);
    std::string error;
    if (!server.Open(error)) {
        std::fprintf(stderr, "sondrel-sensor-sim: %s\n", error.c_str());
        return 1;
    }
    if (options.Tcp) std::printf("TCP %u\n", static_cast<unsigned>(server.TcpPort()));
    if (options.Rtu) std::printf("RTU %s\n", server.PtyPath().c_str());
    std::printf("READY\n");
    std::fflush(stdout);
    server.Run(signalFd);
    return 0;
}
