// Frames of the point protocol: building requests (plain and tunnelled) and
// checking replies. Pure data handling, no I/O.
//
// Frame: count byte (bit 7 write flag, bits 0-6 = bytes that follow), point
// high, point low, data, checksum (all bytes of a frame add up to 0 mod 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxFrameData = 124;   // the count's 7 bits limit a frame to 128 bytes
constexpr size_t kMaxTunnelData = 120;  // room for the inner frame's own four bytes

// The frame for a point; the caller keeps data within kMaxFrameData.
Bytes BuildFrame(uint16_t point, bool write, const Bytes& data);

// The frame to send, wrapped for the tunnel point when it is not 0. Data too
// long for the frame gives an empty frame and result code 136 (plain) or 200
// (tunnelled); otherwise the result code is set to 0.
Bytes BuildRequest(uint16_t point, bool write, const Bytes& data, uint16_t tunnel, uint8_t* resultCode);

// Length, checksum and error-reply check of one frame: 0, 129, 130, 131 or the
// device's code from an error reply (count byte 0x84).
uint8_t CheckFrame(const Bytes& frame);

// CheckFrame of the reply and, with a tunnel, of the inner frame it carries
// (inner failures of 129 and above are raised by 64).
uint8_t CheckReply(const Bytes& reply, uint16_t tunnel);

// Whether a well-formed reply answers another point than the request asked
// for: the outer point, and with a tunnel also the inner frame's point. Such a
// reply is a late answer to an earlier request. A frame that fails its length
// or checksum test is never judged stale; CheckReply reports it instead.
bool IsStaleReply(const Bytes& reply, const Bytes& request, uint16_t tunnel);

// The reply's data: offsets 3 .. end-1, or 6 .. end-2 with a tunnel; empty
// when the reply is too short to hold that range.
Bytes ExtractData(const Bytes& reply, uint16_t tunnel);

// A typed read's value (size 1 to 4 bytes) from a reply that passed
// CheckReply, most significant byte first. Data of another length give result
// code 136 and the value 0; otherwise the result code is 0.
uint8_t ExtractValue(const Bytes& reply, uint16_t tunnel, unsigned size, uint32_t* value);
