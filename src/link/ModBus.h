#pragma once
// The sensor transport: Modbus RTU over a serial port and Modbus TCP, on libmodbus.
// Statuses: 0 success, anything else failure. Every call tolerates a link that is
// not open (the next read reports failure). Calls come from one thread at a time.

#include <cstdint>

// Serial (RTU). `port` is the n of COMn; see ComPorts.h for how n maps to a device.
// parity: 0 none, 1 odd, 2 even; stopBits: 0 one, 1 one and a half, 2 two.
void OpenPort(uint8_t port, uint32_t baudRate, uint8_t parity, uint8_t stopBits,
              uint16_t timeoutMs);
void ClosePort(uint8_t port);
// Reads `count` holding registers starting at `first` into buf[first .. first+count-1].
// `lastIndex` is the index of the buffer's last word (its length minus 1).
uint8_t ReadHR(uint8_t port, uint8_t slave, uint16_t first, uint16_t count, uint16_t* buf,
               uint32_t lastIndex);
uint8_t WriteHR(uint8_t port, uint8_t slave, uint16_t reg, uint16_t value);

// TCP. `address` is zero-terminated UTF-16 with three digits per octet
// ("192.168.001.103"); every octet is decimal.
void TCP_Connect(const char16_t* address, uint16_t tcpPort, uint16_t timeoutMs);
void TCP_Disconnect();
uint8_t TCP_ReadHR(uint16_t first, uint16_t count, uint16_t* buf, uint32_t lastIndex);
uint8_t TCP_WriteHR(uint16_t reg, uint16_t value);
