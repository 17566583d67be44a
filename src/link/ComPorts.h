#pragma once
// COM numbers on Linux. The settings keep a serial port as the 8-bit n of "COMn"; this maps
// n to a device and back, the same way on every run:
//
//   1. A symbolic link Config/ports/COM<n> (under ExeDir) names the device for n, whatever
//      it points at. It is resolved at every open, so a link re-created for a new device
//      (an emulator's pty, a USB adapter under /dev/serial/by-id/...) is followed on reopen.
//   2. Otherwise fixed blocks of 32 numbers:
//        COM1  .. COM32   /dev/ttyS0   .. /dev/ttyS31    (on-board and PCI UARTs)
//        COM33 .. COM64   /dev/ttyUSB0 .. /dev/ttyUSB31  (USB serial adapters)
//        COM65 .. COM96   /dev/ttyACM0 .. /dev/ttyACM31  (USB CDC-ACM virtual ports)
//      COM0 and COM97 .. COM255 have no device unless a link names one.

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

struct ComPortEntry {
    uint8_t Number;  // the n of COMn
    QString Device;  // device path, e.g. "/dev/ttyUSB0" or a link's target
    bool operator==(const ComPortEntry&) const = default;
};

// The folder of the COM<n> links: ConfigDir() + "ports/".
QString ComLinkDir();

// A device path with its links resolved, so that /dev/serial/by-id/... and /dev/ttyUSB0
// compare equal; the cleaned path itself when it does not resolve.
QString CanonicalDevicePath(const QString& path);

// Device path for COMn (a link's target, made absolute; or the block device); empty when
// n has none.
QString ComPortDevice(uint8_t n);

// The number a device is known by: a link pointing at it wins, then the blocks above;
// 0 when it has none. Paths are compared after resolving links (/dev/serial/by-id/...).
uint8_t ComPortNumber(const QString& device);

// Serial ports present now, by number, smallest first: every COM<n> link whose target
// exists, and every ttyS/ttyUSB/ttyACM device that the kernel reports as real hardware
// under `sysClassTty` (a ttyS with UART type 0 is a placeholder and left out). A device
// already reached through a link is listed only under the link's number.
QList<ComPortEntry> ListComPorts(const QString& sysClassTty = QStringLiteral("/sys/class/tty/"));

// Line speed. Linux keeps a rate either as one of the fixed B<rate> codes or, with BOTHER,
// as a plain number; the device's own USB port runs at 7000000, which has no code.
struct SerialRateCode {
    uint32_t CBaud;  // the B<rate> code for c_cflag, or SerialRateOther
    uint32_t Speed;  // the rate itself, for c_ispeed/c_ospeed
    bool operator==(const SerialRateCode&) const = default;
};
extern const uint32_t SerialRateOther;  // the kernel's BOTHER
SerialRateCode TermiosRate(uint32_t rate);

// Character frame of the settings (parity 0 none, 1 odd, 2 even; stop bits 0 one, 1 one and
// a half, 2 two) in libmodbus's terms: parity 'N', 'O' or 'E' and 1 or 2 stop bits.
// Linux termios has no 1.5 stop bits; 2 is used for it, which a receiver expecting 1.5
// still accepts. Empty for values outside those lists.
struct SerialFrame {
    char Parity;
    int StopBits;
    bool operator==(const SerialFrame&) const = default;
};
std::optional<SerialFrame> SerialFrameFor(uint8_t parity, uint8_t stopBits);

// Sets input and output rate of an open tty through the termios2 interface; false when
// the driver refuses. A pty accepts and keeps any rate (it has no line to clock).
bool SetSerialRate(int fd, uint32_t rate);
// The output rate the tty reports; 0 when it cannot be read.
uint32_t GetSerialRate(int fd);
