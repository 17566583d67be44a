#pragma once
// Modbus framing of the transport: the requests it sends and the checks a reply must pass
// before any word of it is used. A reply is taken only when every field of it agrees with
// the request: on TCP the transaction id, protocol id 0, the unit id and a length field
// that matches the PDU; on RTU the slave address and the CRC; on both the function code,
// the byte count of a read and the echo of a write. No I/O here.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mbframe {

inline constexpr uint8_t FnReadHolding = 0x03;
inline constexpr uint8_t FnWriteSingle = 0x06;
inline constexpr uint16_t MaxReadCount = 125;
// The unit id of every TCP request (the TCP functions take no slave address).
inline constexpr uint8_t TcpUnit = 0xFF;
// The longest request and the longest reply this transport handles.
inline constexpr size_t MaxRequestSize = 12;
inline constexpr size_t MaxReplySize = 9 + 2 * MaxReadCount;

enum class Framing : uint8_t { Rtu, Tcp };

// Read `CountOrValue` holding registers from `Address`, or write the value `CountOrValue`
// to it.
struct Request {
    Framing Kind = Framing::Tcp;
    uint8_t Unit = TcpUnit;    // RTU slave address or TCP unit id
    uint16_t Transaction = 0;  // TCP only
    uint8_t Function = FnReadHolding;
    uint16_t Address = 0;
    uint16_t CountOrValue = 0;
};

struct Frame {
    std::array<uint8_t, MaxRequestSize> Bytes{};
    size_t Size = 0;
};
Frame Encode(const Request& r);

// Size of the good reply to `r`: a reply is never longer.
size_t ReplySize(const Request& r);

enum class Verdict : uint8_t {
    Incomplete,  // so far so good; Size says how long the whole frame is
    Good,        // the reply asked for
    Exception,   // a well-formed Modbus exception reply
    Bad,         // not a reply to `r` (wrong field, wrong CRC, bytes beyond the frame)
};
struct ReplyCheck {
    Verdict State;
    size_t Size;  // Incomplete: bytes the frame needs in all, as far as known yet
};
// Checks the first `size` bytes received after `r` was sent. Decides Bad as soon as the
// bytes allow it, so a reply with a broken header is never waited for to its end.
ReplyCheck CheckReply(const Request& r, const uint8_t* data, size_t size);

// The registers of a Good read reply into out[0 .. r.CountOrValue-1].
void DecodeRegisters(const Request& r, const uint8_t* reply, uint16_t* out);

// Modbus CRC-16 (polynomial 0xA001, start 0xFFFF); the low byte goes first on the wire.
uint16_t Crc16(const uint8_t* data, size_t size);

}  // namespace mbframe
