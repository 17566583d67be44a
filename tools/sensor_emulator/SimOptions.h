#pragma once
// Command line of sondrel-sensor-sim. Options are rows of one table, so a new mode
// (a sample clock rate, a machine program for the scan modes) is one more row and one
// more field here.

#include <cstdint>
#include <string>
#include <vector>

#include "sensor_emulator/BufferMode.h"
#include "sensor_emulator/CncScan.h"
#include "sensor_emulator/FaultPlan.h"

namespace sensorsim {

inline constexpr int DefaultTcpPort = 1502;

struct SimOptions {
    bool Tcp = true;
    int TcpPort = DefaultTcpPort;  // 0: the system picks a free port
    bool Rtu = false;
    std::string LinkDir;  // with Com: DIR/COM<n> links to the pty
    int Com = 0;
    int Slave = 1;  // RTU slave address
    FaultSettings Faults;
    SampleClocks Clocks;
    bool Help = false;
    // The virtual CNC of the scan modes; its program is read at start-up (LoadCncSetup).
    CncSettings Cnc;
};

struct ParseResult {
    bool Ok = false;
    std::string Error;  // one line, when !Ok
    SimOptions Options;
};

// Parses the arguments after the program name. "--name value" and "--name=value" are
// both accepted; numbers are plain decimal integers inside each option's range, except
// the clock rates, which are decimal numbers ("2500", "1e6", "0.5").
ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace sensorsim
