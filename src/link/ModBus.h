#pragma once
// The sensor transport: Modbus RTU over a serial port and Modbus TCP. libmodbus opens the
// port or connection; the exchanges are done here (framing in ModBusFrame.h), so that every
// reply is bounded as a whole and checked in every field before a word of it is used.
// Statuses: 0 success, anything else failure (the MbStatus values below). Every call
// tolerates a link that is not open (the next read reports failure). The program calls
// from one thread at a time; a misuse from two threads is serialised per link, except that
// closing never waits: ClosePort and TCP_Disconnect abort an exchange under way on another
// thread and return at once, whatever the peer does.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum MbStatus : uint8_t {
    MbOk = 0,
    MbNotOpen = 1,    // no open link for that port / no TCP connection
    MbBadArgs = 2,    // refused before anything was sent (buffer bound, count, slave)
    MbNoReply = 3,    // timeout, broken frame, lost link, or a reply that may be stale
    MbException = 4,  // the sensor answered with a Modbus exception (write refused)
};

// Serial (RTU). `port` is the n of COMn; see ComPorts.h for how n maps to a device.
// parity: 0 none, 1 odd, 2 even; stopBits: 0 one, 1 one and a half, 2 two.
// Opening a port that is open reopens it with the new settings.
void OpenPort(uint8_t port, uint32_t baudRate, uint8_t parity, uint8_t stopBits,
              uint16_t timeoutMs);
void ClosePort(uint8_t port);
// Reads `count` holding registers starting at `first` into buf[first .. first+count-1].
// `lastIndex` is the index of the buffer's last word (its length minus 1); a read that
// would reach past it is refused. Long reads go out as requests of at most 125 registers.
// Slave addresses 0 (broadcast, never answered) and 248..255 (reserved) are refused.
// Each reply must be complete within the timeout of the open (on a serial line plus twice
// its time on the wire at the port's rate). A request that fails is sent again, at most
// twice, when the link answered the request before it, so a lost reply does not cost the
// whole read; a broken connection or an exception ends the read at once.
// `failedRequests`, when given, receives the number of requests that failed, those sent
// again included: on success the losses the read got over, on failure one more.
uint8_t ReadHR(uint8_t port, uint8_t slave, uint16_t first, uint16_t count, uint16_t* buf,
               uint32_t lastIndex, uint32_t* failedRequests = nullptr);
uint8_t WriteHR(uint8_t port, uint8_t slave, uint16_t reg, uint16_t value);

// TCP. `address` is zero-terminated UTF-16 with three digits per octet
// ("192.168.001.103"); every octet is decimal. The timeout bounds the connect and every
// reply as a whole. A disconnect while the connect waits discards the connection.
void TCP_Connect(const char16_t* address, uint16_t tcpPort, uint16_t timeoutMs);
void TCP_Disconnect();
uint8_t TCP_ReadHR(uint16_t first, uint16_t count, uint16_t* buf, uint32_t lastIndex,
                   uint32_t* failedRequests = nullptr);
uint8_t TCP_WriteHR(uint16_t reg, uint16_t value);

// "192.168.010.020" -> "192.168.10.20": four groups of one to three decimal digits, each
// at most 255 (spaces around a group are ignored). The C resolvers read "010" as octal 8
// and refuse "008", so the text is rewritten before it reaches them. Empty when invalid.
std::optional<std::string> NormalizeIPv4(std::u16string_view text);
