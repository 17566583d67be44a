#include "link/ModBusFrame.h"

namespace mbframe {

namespace {

constexpr size_t TcpHeader = 7;    // transaction, protocol, length, unit
constexpr size_t RtuOverhead = 3;  // address and CRC

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void PutWord(uint8_t* p, uint16_t w) {
    p[0] = static_cast<uint8_t>(w >> 8);
    p[1] = static_cast<uint8_t>(w & 0xFF);
}

bool IsRead(const Request& r) { return r.Function == FnReadHolding; }

// PDU of the good reply: function and byte count and data, or the echo of a write.
size_t GoodPduSize(const Request& r) { return IsRead(r) ? 2u + 2u * r.CountOrValue : 5u; }

constexpr size_t ExceptionPduSize = 2;

// The part after the function code agrees with the request (the byte count of a read, the
// echo of a write); `pdu` is complete.
bool BodyMatches(const Request& r, const uint8_t* pdu) {
    if (IsRead(r)) return pdu[1] == 2u * r.CountOrValue;
    return Word(pdu + 1) == r.Address && Word(pdu + 3) == r.CountOrValue;
}

ReplyCheck Complete(const Request& r, const uint8_t* pdu, size_t frameSize, size_t have) {
    if (have > frameSize) return {Verdict::Bad, frameSize};  // bytes no request asked for
    if (have < frameSize) return {Verdict::Incomplete, frameSize};
    if (pdu[0] != r.Function) return {Verdict::Exception, frameSize};
    return {BodyMatches(r, pdu) ? Verdict::Good : Verdict::Bad, frameSize};
}

// Size of the reply PDU that starts with `function`; 0 when no reply to `r` starts so.
size_t PduSize(const Request& r, uint8_t function) {
    if (function == r.Function) return GoodPduSize(r);
    if (function == (r.Function | 0x80)) return ExceptionPduSize;
    return 0;
}

ReplyCheck CheckTcp(const Request& r, const uint8_t* d, size_t size) {
    if (size <= TcpHeader) return {Verdict::Incomplete, ReplySize(r)};
    if (Word(d) != r.Transaction || Word(d + 2) != 0 || d[6] != r.Unit) return {Verdict::Bad, 0};
    const size_t pdu = PduSize(r, d[7]);
    if (pdu == 0) return {Verdict::Bad, 0};
    // The length field counts the unit id and the PDU; one that disagrees leaves no way
    // to tell where this frame ends.
    if (Word(d + 4) != pdu + 1) return {Verdict::Bad, 0};
    return Complete(r, d + TcpHeader, TcpHeader + pdu, size);
}

ReplyCheck CheckRtu(const Request& r, const uint8_t* d, size_t size) {
    if (size == 0) return {Verdict::Incomplete, ReplySize(r)};
    if (d[0] != r.Unit) return {Verdict::Bad, 0};
    if (size < 2) return {Verdict::Incomplete, ReplySize(r)};
    const size_t pdu = PduSize(r, d[1]);
    if (pdu == 0) return {Verdict::Bad, 0};
    // A read's byte count is the third byte: a wrong one need not be waited out.
    if (d[1] == FnReadHolding && size >= 3 && d[2] != 2u * r.CountOrValue) return {Verdict::Bad, 0};
    const size_t frameSize = RtuOverhead + pdu;
    if (size >= frameSize) {
        const size_t body = frameSize - 2;
        const uint16_t crc = static_cast<uint16_t>(d[body] | d[body + 1] << 8);
        if (Crc16(d, body) != crc) return {Verdict::Bad, 0};
    }
    return Complete(r, d + 1, frameSize, size);
}

}  // namespace

Frame Encode(const Request& r) {
    Frame f;
    uint8_t* p = f.Bytes.data();
    size_t at = 0;
    if (r.Kind == Framing::Tcp) {
        PutWord(p, r.Transaction);
        PutWord(p + 2, 0);
        PutWord(p + 4, 6);  // unit id and a PDU of 5 bytes
        at = 6;
    }
    p[at++] = r.Unit;
    p[at++] = r.Function;
    PutWord(p + at, r.Address);
    PutWord(p + at + 2, r.CountOrValue);
    at += 4;
    if (r.Kind == Framing::Rtu) {
        const uint16_t crc = Crc16(p, at);
        p[at++] = static_cast<uint8_t>(crc & 0xFF);
        p[at++] = static_cast<uint8_t>(crc >> 8);
    }
    f.Size = at;
    return f;
}

size_t ReplySize(const Request& r) {
    return (r.Kind == Framing::Tcp ? TcpHeader : RtuOverhead) + GoodPduSize(r);
}

ReplyCheck CheckReply(const Request& r, const uint8_t* data, size_t size) {
    return r.Kind == Framing::Tcp ? CheckTcp(r, data, size) : CheckRtu(r, data, size);
}

void DecodeRegisters(const Request& r, const uint8_t* reply, uint16_t* out) {
    const uint8_t* data = reply + (r.Kind == Framing::Tcp ? TcpHeader + 2 : 3);
    for (uint16_t i = 0; i < r.CountOrValue; ++i) out[i] = Word(data + 2 * i);
}

uint16_t Crc16(const uint8_t* data, size_t size) {
    // A byte at a time from a table: a block read checks 80 kB of replies.
    static constexpr std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned v = byte;
            for (int bit = 0; bit < 8; ++bit) v = (v >> 1) ^ ((v & 1) != 0 ? 0xA001u : 0u);
            t[byte] = static_cast<uint16_t>(v);
        }
        return t;
    }();
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i)
        crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
    return crc;
}

}  // namespace mbframe
