/*
 * Turns Modbus request bytes into reply bytes with no I/O. AnswerPdu first advances the bank to
 * the request time, then dispatches on the function code to a handler that either returns the
 * reply PDU or an exception PDU. The Make*Frame functions wrap a reply PDU for RTU or TCP. The
 * receivers buffer incoming bytes until Take finds a whole request: RtuReceiver by expected
 * length, CRC and line pauses, TcpReceiver by the MBAP length field.
 */
#include "sensor_emulator/ModbusCodec.h"

namespace sensorsim {

namespace {

// Big-endian: the high byte comes first, as in every Modbus field.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void PutWord(Bytes& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w >> 8));
    out.push_back(static_cast<uint8_t>(w & 0xFF));
}

// An empty request reaches here with function 0, so its reply is 0x80 followed by the code.
Bytes Exception(uint8_t function, uint8_t code) {
    return {static_cast<uint8_t>(function | 0x80), code};
}

Bytes ReadHolding(const SensorBank& bank, const uint8_t* pdu, size_t size) {
    // Function, first register (2 bytes) and count (2 bytes): exactly 5 bytes.
    if (size != 5) return Exception(FnReadHolding, ExIllegalValue);
    const uint16_t first = Word(pdu + 1);
    const uint16_t count = Word(pdu + 3);
    // The cap of 125 keeps the byte count at most 250, so it fits the one-byte field at 476.
    if (count < 1 || count > MaxReadCount) return Exception(FnReadHolding, ExIllegalValue);
    std::vector<uint16_t> words(count);
    // Address checks are left to the bank; its exception code is passed through unchanged.
    const ModbusException ex = bank.Read(first, count, words.data());
    if (ex != ExNone) return Exception(FnReadHolding, ex);
    Bytes out{FnReadHolding, static_cast<uint8_t>(count * 2)};
    out.reserve(2 + count * 2);
    for (uint16_t w : words) PutWord(out, w);
    return out;
}

Bytes WriteSingle(SensorBank& bank, LinkState& link, const uint8_t* pdu, size_t size, double now) {
    if (size != 5) return Exception(FnWriteSingle, ExIllegalValue);
    const uint16_t value = Word(pdu + 3);
    const ModbusException ex = bank.Write(link, Word(pdu + 1), &value, 1, now);
    if (ex != ExNone) return Exception(FnWriteSingle, ex);
    return Bytes(pdu, pdu + size);  // the echo of the request
}

Bytes WriteMultiple(SensorBank& bank, LinkState& link, const uint8_t* pdu, size_t size,
                    double now) {
    if (size < 6) return Exception(FnWriteMultiple, ExIllegalValue);
    const uint16_t first = Word(pdu + 1);
    const uint16_t count = Word(pdu + 3);
    const uint8_t byteCount = pdu[5];
    // The byte count must match the register count and the bytes actually sent: count 2 needs byte
    // count 4 and a 10-byte PDU.
    if (count < 1 || count > MaxWriteCount || byteCount != count * 2 || size != 6u + byteCount)
        return Exception(FnWriteMultiple, ExIllegalValue);
    std::vector<uint16_t> values(count);
    for (uint16_t i = 0; i < count; ++i) values[i] = Word(pdu + 6 + 2 * i);
    const ModbusException ex = bank.Write(link, first, values.data(), count, now);
    if (ex != ExNone) return Exception(FnWriteMultiple, ex);
    return Bytes(pdu, pdu + 5);  // function, first register, count
}

// Length of a request frame with this function code including address and CRC, from
// the bytes seen so far; 0 while unknown, -1 for a function without a fixed layout.
int RtuRequestLength(const Bytes& buf) {
    // buf[1] is the function code; Take calls this only with at least 4 bytes buffered.
    switch (buf[1]) {
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x06:
            return 8;
        case 0x0F:
        case 0x10:
            // Address, function, first (2), count (2), byte count, data, CRC (2): 9 bytes plus the
            // data, so 4 data bytes make 13. Until byte 6 has arrived the length is unknown.
            return buf.size() < 7 ? 0 : 9 + buf[6];
        default:
            return -1;
    }
}

}  // namespace

uint16_t Crc16(const uint8_t* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

Bytes AnswerPdu(SensorBank& bank, LinkState& link, const uint8_t* pdu, size_t size, double now) {
    if (size == 0) return Exception(0, ExIllegalFunction);
    // Advancing before the dispatch makes reads and writes see the bank as it stands at `now`.
    bank.Advance(now);
    switch (pdu[0]) {
        case FnReadHolding:
            return ReadHolding(bank, pdu, size);
        case FnWriteSingle:
            return WriteSingle(bank, link, pdu, size, now);
        case FnWriteMultiple:
            return WriteMultiple(bank, link, pdu, size, now);
        default:
            return Exception(pdu[0], ExIllegalFunction);
    }
}

Bytes MakeRtuFrame(uint8_t address, const Bytes& pdu) {
    Bytes out;
    out.reserve(pdu.size() + 3);
    out.push_back(address);
    out.insert(out.end(), pdu.begin(), pdu.end());
    const uint16_t crc = Crc16(out.data(), out.size());
    out.push_back(static_cast<uint8_t>(crc & 0xFF));
    out.push_back(static_cast<uint8_t>(crc >> 8));
    return out;
}

Bytes MakeTcpFrame(uint16_t transaction, uint8_t unit, const Bytes& pdu) {
    Bytes out;
    out.reserve(pdu.size() + 7);
    PutWord(out, transaction);
    PutWord(out, 0);
    PutWord(out, static_cast<uint16_t>(pdu.size() + 1));
    out.push_back(unit);
    out.insert(out.end(), pdu.begin(), pdu.end());
    return out;
}

Bytes MakeMalformedFrame(bool tcp, uint16_t transaction, uint8_t unit, Bytes pdu, Malformation how,
                         uint16_t badLength) {
    // This frame is returned as built: its data bytes are not inverted either.
    if (!tcp && (how == Malformation::Protocol || how == Malformation::Length))
        return MakeRtuFrame(unit, pdu);
    // Only a read reply is touched; bytes from index 2 on are the data after the function and byte
    // count. An exception reply has bit 7 set in pdu[0], so it never matches.
    if (pdu.size() > 2 && pdu[0] == FnReadHolding)
        for (size_t i = 2; i < pdu.size(); ++i) pdu[i] = static_cast<uint8_t>(~pdu[i]);
    // The address wraps: unit 255 gives 0.
    const uint8_t otherUnit = static_cast<uint8_t>(unit + 1);
    if (!tcp) return MakeRtuFrame(how == Malformation::Unit ? otherUnit : unit, pdu);
    Bytes out = MakeTcpFrame(transaction, how == Malformation::Unit ? otherUnit : unit, pdu);
    // Byte 3 is the low byte of the protocol id at bytes 2 and 3.
    if (how == Malformation::Protocol) out[3] = 1;
    if (how == Malformation::Length) {
        out[4] = static_cast<uint8_t>(badLength >> 8);
        out[5] = static_cast<uint8_t>(badLength & 0xFF);
    }
    return out;
}

void RtuReceiver::Append(const uint8_t* data, size_t size, double now) {
    // Whatever waited longer than a frame pause belongs to no frame that is still coming.
    if (!buf.empty() && now >= lastByte + gap) buf.clear();
    buf.insert(buf.end(), data, data + size);
    // An empty append does not restart the pause.
    if (size > 0) lastByte = now;
}

std::optional<RtuReceiver::Frame> RtuReceiver::Take(double now) {
    const bool paused = now >= lastByte + gap;  // the same sum as Deadline()
    // Address, function and a two-byte CRC make at least 4 bytes. Shorter input is kept until the
    // pause ends.
    if (buf.size() < 4) {
        if (paused) buf.clear();
        return std::nullopt;
    }
    int length = RtuRequestLength(buf);
    // For an unknown function the pause marks the frame end, so everything buffered is the frame.
    if (length < 0 && paused) length = static_cast<int>(buf.size());
    if (length <= 0 || buf.size() < static_cast<size_t>(length)) {
        if (paused) buf.clear();
        return std::nullopt;
    }
    const size_t body = static_cast<size_t>(length) - 2;
    // The CRC is read low byte first, matching MakeRtuFrame.
    const uint16_t crc = static_cast<uint16_t>(buf[body] | buf[body + 1] << 8);
    if (Crc16(buf.data(), body) != crc) {
        // Clearing everything discards any bytes after the bad frame too.
        buf.clear();
        return std::nullopt;
    }
    Frame f{buf[0], Bytes(buf.begin() + 1, buf.begin() + static_cast<std::ptrdiff_t>(body))};
    // Only the frame is erased; bytes that follow stay for the next Take.
    buf.erase(buf.begin(), buf.begin() + length);
    return f;
}

std::optional<double> RtuReceiver::Deadline() const {
    if (buf.empty()) return std::nullopt;
    return lastByte + gap;
}

std::optional<TcpReceiver::Frame> TcpReceiver::Take() {
    // Seven bytes make the MBAP header with the unit id. Once broken, nothing more is taken.
    if (broken || buf.size() < 7) return std::nullopt;
    const uint16_t protocol = Word(buf.data() + 2);
    const uint16_t length = Word(buf.data() + 4);  // unit id + PDU
    // The length counts the unit id and the PDU, so 2 is the least (unit plus function).
    if (protocol != 0 || length < 2 || length > 254) {
        broken = true;
        return std::nullopt;
    }
    // The length field is counted after the first 6 header bytes: length 6 gives a 12-byte frame.
    const size_t total = 6u + length;
    if (buf.size() < total) return std::nullopt;
    Frame f{Word(buf.data()), buf[6],
            Bytes(buf.begin() + 7, buf.begin() + static_cast<std::ptrdiff_t>(total))};
    buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(total));
    return f;
}

}  // namespace sensorsim
