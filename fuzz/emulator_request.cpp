// The emulator's request decoder: a byte stream as a serial line or a TCP connection
// delivers it, in reads of any size at any pace, split into frames and answered by a
// fresh sensor. Every reply is a well-formed answer to the request it belongs to.
//
// Input: one mode byte (bit 0: TCP rather than RTU; bit 1: the rest is one PDU), then
// reads, each a length byte, a pause byte (ms before it arrives) and the bytes.

#include "FuzzSupport.h"
#include "sensor_emulator/ModbusCodec.h"

using namespace sensorsim;

namespace {

// A reply PDU: the request's function with data, or with bit 7 set and an exception
// code; never more than a Modbus PDU holds.
void CheckReply(const Bytes& request, const Bytes& reply) {
    FUZZ_CHECK(reply.size() >= 2 && reply.size() <= 253);
    const uint8_t function = request.empty() ? 0 : request[0];
    if (reply[0] & 0x80) {
        FUZZ_CHECK(reply.size() == 2 && (reply[0] & 0x7F) == (function & 0x7F));
        return;
    }
    FUZZ_CHECK(reply[0] == function);
    if (function == FnReadHolding) FUZZ_CHECK(reply.size() == 2u + reply[1]);
}

Bytes Answer(SensorBank& bank, LinkState& link, const Bytes& pdu, double now) {
    const Bytes reply = AnswerPdu(bank, link, pdu.data(), pdu.size(), now);
    CheckReply(pdu, reply);
    return reply;
}

void RunRtu(fuzz::TInput& in) {
    SensorBank bank;
    LinkState link;
    RtuReceiver receiver;
    double now = 0;
    auto takeAll = [&] {
        while (auto frame = receiver.Take(now)) {
            const Bytes out = MakeRtuFrame(frame->Address, Answer(bank, link, frame->Pdu, now));
            FUZZ_CHECK(Crc16(out.data(), out.size()) == 0);  // a frame with its CRC sums to 0
        }
    };
    while (!in.Empty()) {
        const uint8_t length = in.Byte();
        now += in.Byte() / 1000.0;
        // A pause that passed with nothing arriving is noticed when its deadline comes.
        if (const auto deadline = receiver.Deadline(); deadline && *deadline <= now) takeAll();
        const QByteArray bytes = in.Take(length);
        receiver.Append(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size()), now);
        takeAll();
    }
    now += 1;
    takeAll();
    FUZZ_CHECK(!receiver.Deadline());  // whatever was left ended with the last pause
}

void RunTcp(fuzz::TInput& in) {
    SensorBank bank;
    LinkState link;
    TcpReceiver receiver;
    double now = 0;
    while (!in.Empty() && !receiver.Broken()) {
        const uint8_t length = in.Byte();
        now += in.Byte() / 1000.0;
        const QByteArray bytes = in.Take(length);
        receiver.Append(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        std::size_t(bytes.size()));
        while (auto frame = receiver.Take()) {
            const Bytes reply = Answer(bank, link, frame->Pdu, now);
            const Bytes out = MakeTcpFrame(frame->Transaction, frame->Unit, reply);
            FUZZ_CHECK(out.size() == 7 + reply.size());
            FUZZ_CHECK((out[4] << 8 | out[5]) == int(reply.size()) + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput in(data, size);
    const uint8_t mode = in.Byte();
    if (mode & 2) {
        SensorBank bank;
        LinkState link;
        const QByteArray pdu = in.Rest();
        Answer(bank, link, Bytes(pdu.begin(), pdu.end()), 0);
    } else if (mode & 1) {
        RunTcp(in);
    } else {
        RunRtu(in);
    }
    return 0;
}
