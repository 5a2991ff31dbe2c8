// Fuzz target: the bytes that answer one read request, taken off the line as
// CoVesk::ReceiveFrame takes them and judged and decoded by the same frame
// functions the component uses (IsStaleReply, CheckReply, ExtractData,
// ExtractValue), with the tunnel on and off and every value kind.
//
// Input: byte 0 chooses the read (bits 0-2 the kind, bit 3 the tunnel), bytes
// 1-2 the point asked for, bytes 3-4 the tunnel point; the rest is what
// arrives on the line.
#include "fuzz/FuzzSupport.h"
#include "link/VeskFrame.h"
#include "link/vesk_com.h"

namespace {

// The typed reads take 1 to 4 bytes; ReadBytes takes any length and is asked
// with an expected size of 0 (no data wanted) or not.
struct Kind {
    const char* name;
    unsigned size;  // 0: a byte string
    bool wantsData;
};
constexpr Kind kKinds[] = {
    {"U8", 1, true},    {"U16", 2, true},          {"U24", 3, true},          {"U32", 4, true},
    {"Float", 4, true}, {"Bytes", 0, true},        {"Bytes, size 0", 0, false}, {"U16", 2, true},
};

// As long as its count byte says and adding up to 0, checked here on its own
// (CheckFrame's codes cannot tell: an error reply may carry 129 to 131 too).
bool WellFormed(const Bytes& frame)
{
    uint8_t sum = 0;
    for (uint8_t b : frame)
        sum = static_cast<uint8_t>(sum + b);
    return !frame.empty() && frame.size() == (frame[0] & 0x7Fu) + 1 && sum == 0;
}

// The reply ReceiveFrame ends with: replies to other points are read past;
// no byte, or a count byte of 0, means no reply. Only the bytes that arrived
// count: a reply may be cut short by the end of the line.
bool TakeReply(const uint8_t*& line, size_t& left, const Bytes& request, uint16_t tunnel, Bytes* reply)
{
    for (;;) {
        if (left == 0 || line[0] == 0)
            return false;
        const size_t rest = line[0] & 0x7F;
        const size_t got = rest < left - 1 ? rest : left - 1;
        reply->assign(line, line + 1 + got);
        line += 1 + got;
        left -= 1 + got;
        if (!IsStaleReply(*reply, request, tunnel))
            return true;
        FUZZ_CHECK(WellFormed(*reply), "only a well-formed reply is judged stale");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const Kind& kind = kKinds[data[0] & 0x07];
    uint16_t tunnel = 0;
    if (data[0] & 0x08) {
        tunnel = static_cast<uint16_t>(data[3] << 8 | data[4]);
        if (tunnel == 0)
            tunnel = 0x0100;
    }
    const uint16_t point = static_cast<uint16_t>(data[1] << 8 | data[2]);
    const uint8_t* line = data + 5;
    size_t left = size - 5;

    uint8_t code = 0xEE;
    const Bytes request = BuildRequest(point, false, {}, tunnel, &code);
    FUZZ_CHECK(code == VESK_RC_OK && !request.empty(), "a read request is never refused");

    Bytes reply;
    if (!TakeReply(line, left, request, tunnel, &reply))
        return 0;  // no reply: result code 135, nothing to judge

    code = CheckReply(reply, tunnel);
    if (code != VESK_RC_OK)
        return 0;
    FUZZ_CHECK(WellFormed(reply), "a reply that passes has its length and checksum");
    const Bytes payload = ExtractData(reply, tunnel);
    FUZZ_CHECK(payload.size() <= kMaxFrameData, "the data fit in a frame");
    if (tunnel != 0) {
        // The tunnelled data are the inner frame's own data (an error reply of
        // the tunnel point itself, with code 0, carries a 1-byte inner frame).
        const Bytes inner(reply.begin() + 3, reply.end() - 1);
        FUZZ_CHECK(WellFormed(inner), "a tunnelled reply that passes carries a whole inner frame");
        FUZZ_CHECK(payload == ExtractData(inner, 0), "tunnelled data are the inner frame's data");
    }

    if (kind.size == 0) {
        // ReadBytes hands out a block of the data's length, as one byte.
        if (kind.wantsData)
            FUZZ_CHECK(static_cast<uint8_t>(payload.size()) == payload.size(), "the size fits its byte");
        return 0;
    }
    uint32_t value = 0xDEADBEEF;
    code = ExtractValue(reply, tunnel, kind.size, &value);
    if (code != VESK_RC_OK) {
        FUZZ_CHECK(code == VESK_RC_PAYLOAD && value == 0, "data of another size give 136 and no value");
        FUZZ_CHECK(payload.size() != kind.size, "data of the right size give a value");
        return 0;
    }
    FUZZ_CHECK(payload.size() == kind.size, "a value comes from data of its size");
    for (unsigned i = 0; i < kind.size; ++i)
        FUZZ_CHECK(payload[i] == static_cast<uint8_t>(value >> (8 * (kind.size - 1 - i))),
                   "the value is its data, most significant byte first");
    if (kind.size < 4)
        FUZZ_CHECK(value >> (8 * kind.size) == 0, "the value has no bits above its size");
    return 0;
}
