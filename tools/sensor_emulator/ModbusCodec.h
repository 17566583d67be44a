#pragma once
// Modbus framing and request handling of the emulator, without any I/O: request
// bytes in, reply bytes out. The server owns the sockets and the pty.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sensor_emulator/FaultPlan.h"
#include "sensor_emulator/SensorBank.h"

namespace sensorsim {

using Bytes = std::vector<uint8_t>;

inline constexpr uint8_t FnReadHolding = 0x03;
inline constexpr uint8_t FnWriteSingle = 0x06;
inline constexpr uint8_t FnWriteMultiple = 0x10;
inline constexpr uint16_t MaxReadCount = 125;
inline constexpr uint16_t MaxWriteCount = 123;

// Modbus CRC-16 (polynomial 0xA001, start 0xFFFF); low byte goes first on the wire.
uint16_t Crc16(const uint8_t* data, size_t size);

// Answers one request PDU (function code first) and returns the reply PDU: the data,
// or the function code with bit 7 set and an exception code. Reads may span any part
// of 0..40099; function codes other than 0x03, 0x06 and 0x10 get exception 0x01.
Bytes AnswerPdu(SensorBank& bank, LinkState& link, const uint8_t* pdu, size_t size, double now);

// An RTU frame: address, PDU, CRC.
Bytes MakeRtuFrame(uint8_t address, const Bytes& pdu);
// A TCP frame: MBAP header (transaction, protocol 0, length, unit) and PDU.
Bytes MakeTcpFrame(uint16_t transaction, uint8_t unit, const Bytes& pdu);

// The reply frame for `pdu` broken as `how` says, with the data words of a read reply
// inverted. The kinds only TCP has (protocol, length) leave an RTU reply intact: a frame
// that a master cannot tell from a good one would prove nothing.
Bytes MakeMalformedFrame(bool tcp, uint16_t transaction, uint8_t unit, Bytes pdu, Malformation how,
                         uint16_t badLength);

// Splits the byte stream of a serial line into request frames. Request lengths follow
// from the function code; a frame of an unknown function ends with a pause of `gap`
// seconds, as RTU frames end with silence. A frame with a bad CRC is dropped together
// with whatever came after it, so the line resynchronises on the next request.
class RtuReceiver {
public:
    struct Frame {
        uint8_t Address;
        Bytes Pdu;
    };
    explicit RtuReceiver(double gap = 0.05) : gap(gap) {}
    void Append(const uint8_t* data, size_t size, double now);
    // The next complete frame, if any.
    std::optional<Frame> Take(double now);
    // When Take must be called again although no byte arrives (a pending pause).
    std::optional<double> Deadline() const;

private:
    Bytes buf;
    double gap;
    double lastByte = 0;
};

// Splits a TCP stream into MBAP frames.
class TcpReceiver {
public:
    struct Frame {
        uint16_t Transaction;
        uint8_t Unit;
        Bytes Pdu;
    };
    void Append(const uint8_t* data, size_t size) { buf.insert(buf.end(), data, data + size); }
    // The next complete frame, if any. A header no client would send (protocol other than
    // 0, impossible length) sets Broken: the connection is to be closed.
    std::optional<Frame> Take();
    bool Broken() const { return broken; }

private:
    Bytes buf;
    bool broken = false;
};

}  // namespace sensorsim
