#include "link/VeskFrame.h"

namespace {

uint8_t ChecksumOf(const uint8_t* bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(-sum);
}

// Length matches the count byte, the checksum holds, and there is a point.
bool WellFormed(const uint8_t* frame, size_t size)
{
    return size >= 4 && size == (frame[0] & 0x7Fu) + 1u && ChecksumOf(frame, size - 1) == frame[size - 1];
}

bool SamePoint(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1]; }

}  // namespace

Bytes BuildFrame(uint16_t point, bool write, const Bytes& data)
{
    Bytes frame;
    frame.reserve(data.size() + 4);
    frame.push_back(static_cast<uint8_t>(((data.size() + 3) & 0x7F) | (write ? 0x80 : 0x00)));
    frame.push_back(static_cast<uint8_t>(point >> 8));
    frame.push_back(static_cast<uint8_t>(point & 0xFF));
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(ChecksumOf(frame.data(), frame.size()));
    return frame;
}

Bytes BuildRequest(uint16_t point, bool write, const Bytes& data, uint16_t tunnel, uint8_t* resultCode)
{
    *resultCode = 0;
    if (tunnel != 0) {
        if (data.size() > kMaxTunnelData) {
            *resultCode = 200;
            return {};
        }
        return BuildFrame(tunnel, true, BuildFrame(point, write, data));
    }
    if (data.size() > kMaxFrameData) {
        *resultCode = 136;
        return {};
    }
    return BuildFrame(point, write, data);
}

uint8_t CheckFrame(const Bytes& frame)
{
    if (frame.empty())
        return 131;
    const size_t expected = (frame[0] & 0x7Fu) + 1;
    if (frame.size() > expected)
        return 129;
    if (frame.size() < expected)
        return 131;
    if (frame[expected - 1] != ChecksumOf(frame.data(), expected - 1))
        return 130;
    if (frame[0] == 0x84)
        return frame[3];
    return 0;
}

uint8_t CheckReply(const Bytes& reply, uint16_t tunnel)
{
    uint8_t r = CheckFrame(reply);
    if (tunnel == 0 || r != 0)
        return r;
    // A good outer frame of fewer than four bytes carries no inner frame at all.
    const Bytes inner = reply.size() >= 4 ? Bytes(reply.begin() + 3, reply.end() - 1) : Bytes();
    r = CheckFrame(inner);
    // Inner failures are raised into the tunnel range. An inner device code
    // above 191 cannot be raised without wrapping round (192 would become 0,
    // success), so it is passed on as it is.
    if (r >= 129 && r <= 191)
        r = static_cast<uint8_t>(r + 64);
    return r;
}

bool IsStaleReply(const Bytes& reply, const Bytes& request, uint16_t tunnel)
{
    if (!WellFormed(reply.data(), reply.size()) || request.size() < 4)
        return false;
    if (!SamePoint(reply.data() + 1, request.data() + 1))
        return true;
    // An error reply of the tunnel point itself carries no inner frame.
    if (tunnel == 0 || reply[0] == 0x84 || request.size() < 8)
        return false;
    const uint8_t* inner = reply.data() + 3;
    const size_t innerSize = reply.size() - 4;
    return WellFormed(inner, innerSize) && !SamePoint(inner + 1, request.data() + 4);
}

Bytes ExtractData(const Bytes& reply, uint16_t tunnel)
{
    if (tunnel == 0)
        return reply.size() >= 4 ? Bytes(reply.begin() + 3, reply.end() - 1) : Bytes();
    return reply.size() >= 8 ? Bytes(reply.begin() + 6, reply.end() - 2) : Bytes();
}

uint8_t ExtractValue(const Bytes& reply, uint16_t tunnel, unsigned size, uint32_t* value)
{
    *value = 0;
    const Bytes data = ExtractData(reply, tunnel);
    if (data.size() != size)
        return 136;
    for (uint8_t byte : data)
        *value = (*value << 8) | byte;
    return 0;
}
