/*
 * Checks the framing functions against byte sequences written out by hand and against frames that
 * BuildFrame makes. Requests are built first, then replies are judged by CheckReply, matched to
 * their request by IsStaleReply, and opened by ExtractData and ExtractValue. In a tunnelled
 * exchange a whole inner frame, with its own count and checksum, travels as the data of an outer
 * frame, so most checks are made at both levels. The tests share no state, and the tables name
 * their cases so that a failure can be traced to one row.
 */
#include "link/VeskFrame.h"

#include <gtest/gtest.h>

namespace {

// Returns n bytes that count up from the given start and wrap past 255, for tests where the length
// matters more than the content.
Bytes Seq(size_t n, uint8_t from = 0)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(from + i);
    return b;
}

TEST(VeskFrame, RequestVectors)
{
    struct Case {
        const char* what;
        uint16_t point;
        bool write;
        Bytes data;
        uint16_t tunnel;
        Bytes expected;
    };
    // The low seven bits of the first byte count the bytes before the checksum, itself included,
    // and the top bit marks a write. The point follows, high byte first, then the data. The
    // checksum makes the whole frame add up to 0 modulo 256: 03 + 00 + 61 is 64, so 9C follows.
    // The tunnelled read carries those four bytes as data of a write to point 0x0100, giving a
    // count of 1 + 2 + 4 = 7 and a first byte of 0x87.
    const Case cases[] = {
        {"read 0x0061", 0x0061, false, {}, 0, {0x03, 0x00, 0x61, 0x9C}},
        {"write U8 1 to 0x0017", 0x0017, true, {0x01}, 0, {0x84, 0x00, 0x17, 0x01, 0x64}},
        {"write float 1.5 to 0x0606", 0x0606, true, {0x3F, 0xC0, 0x00, 0x00}, 0,
         {0x87, 0x06, 0x06, 0x3F, 0xC0, 0x00, 0x00, 0x6E}},
        {"tunnelled read 0x0061 via 0x0100", 0x0061, false, {}, 0x0100,
         {0x87, 0x01, 0x00, 0x03, 0x00, 0x61, 0x9C, 0x78}},
    };
    for (const Case& c : cases) {
        // Preset to a value that is no expected result, so the test fails if BuildRequest leaves
        // the code unset on success.
        uint8_t rc = 99;
        EXPECT_EQ(BuildRequest(c.point, c.write, c.data, c.tunnel, &rc), c.expected) << c.what;
        EXPECT_EQ(rc, 0) << c.what;
    }
}

TEST(VeskFrame, SizeLimits)
{
    uint8_t rc = 0;
    // The largest write: 1 count byte, 2 point bytes and 124 data bytes make a count of 127, and
    // the checksum brings the frame to 128. With the write bit set, the first byte becomes 0xFF.
    const Bytes full = BuildRequest(0x0107, true, Seq(124), 0, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(full.size(), 128u);
    EXPECT_EQ(full[0], 0xFF);
    EXPECT_EQ(CheckFrame(full), 0);

    // One byte more would need a count of 128, which does not fit in seven bits. The result is
    // then an empty frame and code 136.
    EXPECT_TRUE(BuildRequest(0x0107, true, Seq(125), 0, &rc).empty());
    EXPECT_EQ(rc, 136);

    // The inner frame adds 4 bytes of its own, so 120 data bytes become 124 and just fill the
    // outer frame. With 121 the inner frame is 125 bytes long, and the code is 200, which is 136
    // raised by 64.
    const Bytes tunnelled = BuildRequest(0x0107, true, Seq(120), 0x0100, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(tunnelled.size(), 128u);
    EXPECT_TRUE(BuildRequest(0x0107, true, Seq(121), 0x0100, &rc).empty());
    EXPECT_EQ(rc, 200);
}

TEST(VeskFrame, ReplyChecks)
{
    // Tunnelled reply of point 0x0100 carrying the inner reply 05 00 61 00 3A 60.
    const Bytes inner = {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60};
    const Bytes tunnelReply = BuildFrame(0x0100, false, inner);
    Bytes badOuter = tunnelReply;
    // Flipping one bit of the checksum spoils the sum but keeps the length, so only the checksum
    // test can object.
    badOuter.back() ^= 0x01;
    Bytes badInner = inner;
    badInner.back() ^= 0x01;
    Bytes innerError = {0x84, 0x00, 0x61, 0x03, 0x18};
    Bytes innerShort = {0x05, 0x00, 0x61, 0x00, 0x3A};  // one byte missing

    struct Case {
        const char* what;
        Bytes reply;
        uint16_t tunnel;
        uint8_t expected;
    };
    // Without a tunnel, 129 means too long, 130 a wrong checksum and 131 too short. The same
    // findings on the inner frame come back raised by 64, as 193, 194 and 195, which tells the two
    // levels apart. The outer frame is checked first. Error code 3 from the inner reply and code
    // 62 from the tunnel point itself pass through unchanged.
    const Case cases[] = {
        {"U16 reply", {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60}, 0, 0},
        {"error reply code 3", {0x84, 0x00, 0x61, 0x03, 0x18}, 0, 3},
        {"error reply code 0 is success", BuildFrame(0x0061, true, {0x00}), 0, 0},
        {"checksum", {0x05, 0x00, 0x61, 0x00, 0x3A, 0x61}, 0, 130},
        {"longer than its count", {0x03, 0x00, 0x61, 0x9C, 0x00}, 0, 129},
        {"shorter than its count", {0x05, 0x00, 0x61, 0x00}, 0, 131},
        {"empty", {}, 0, 131},
        {"tunnel ok", tunnelReply, 0x0100, 0},
        {"tunnel outer checksum wins", badOuter, 0x0100, 130},
        {"tunnel inner checksum", BuildFrame(0x0100, false, badInner), 0x0100, 194},
        {"tunnel inner short", BuildFrame(0x0100, false, innerShort), 0x0100, 195},
        {"tunnel inner long", BuildFrame(0x0100, false, Bytes{0x03, 0x00, 0x61, 0x9C, 0x00}), 0x0100, 193},
        {"tunnel inner missing", BuildFrame(0x0100, false, {}), 0x0100, 195},
        {"tunnel inner device error", BuildFrame(0x0100, false, innerError), 0x0100, 3},
        {"tunnel point's own error reply", BuildFrame(0x0100, true, {62}), 0x0100, 62},
        {"inner device code 130 raised", BuildFrame(0x0100, false, BuildFrame(0x61, true, {130})), 0x0100, 194},
        // Raising 192 by 64 would wrap round to 0 and turn a device error into success.
        {"inner device code 192 kept", BuildFrame(0x0100, false, BuildFrame(0x61, true, {192})), 0x0100, 192},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckReply(c.reply, c.tunnel), c.expected) << c.what;
}

// A reply that answers another point than the request asked for is a late
// reply to an earlier request; a broken frame is left to the frame check.
TEST(VeskFrame, StaleReplies)
{
    uint8_t rc = 0;
    const Bytes plain = BuildRequest(0x0068, false, {}, 0, &rc);
    const Bytes tunnelled = BuildRequest(0x0068, false, {}, 0x0100, &rc);
    const Bytes own = BuildFrame(0x0068, false, {0x01, 0x02});
    const Bytes other = {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60};
    Bytes otherBroken = other;
    otherBroken.back() ^= 0x01;

    struct Case {
        const char* what;
        Bytes reply;
        // A reference, so the request frames declared above must outlive the table.
        const Bytes& request;
        uint16_t tunnel;
        bool stale;
    };
    // Staleness is decided by the point alone, for data and error replies alike. In a tunnel both
    // the outer and the inner point must match the request. A damaged or truncated frame counts as
    // not stale even if its point differs, because its point bytes cannot be relied on.
    const Case cases[] = {
        {"own reply", own, plain, 0, false},
        {"own error reply", BuildFrame(0x0068, true, {3}), plain, 0, false},
        {"other point", other, plain, 0, true},
        {"other point's error reply", {0x84, 0x00, 0x61, 0x03, 0x18}, plain, 0, true},
        {"other point, bad checksum", otherBroken, plain, 0, false},
        {"other point, cut short", {0x05, 0x00, 0x61, 0x00}, plain, 0, false},
        {"tunnel, own inner reply", BuildFrame(0x0100, false, own), tunnelled, 0x0100, false},
        {"tunnel, other inner point", BuildFrame(0x0100, false, other), tunnelled, 0x0100, true},
        {"tunnel, other inner point's error", BuildFrame(0x0100, false, BuildFrame(0x0061, true, {3})), tunnelled,
         0x0100, true},
        {"tunnel, other outer point", BuildFrame(0x0200, false, own), tunnelled, 0x0100, true},
        {"tunnel point's own error reply", BuildFrame(0x0100, true, {62}), tunnelled, 0x0100, false},
        {"tunnel, inner broken", BuildFrame(0x0100, false, otherBroken), tunnelled, 0x0100, false},
        {"tunnel, inner missing", BuildFrame(0x0100, false, {}), tunnelled, 0x0100, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStaleReply(c.reply, c.request, c.tunnel), c.stale) << c.what;
}

TEST(VeskFrame, ExtractData)
{
    // The count, the point and the checksum are stripped, which leaves 00 3A.
    EXPECT_EQ(ExtractData({0x05, 0x00, 0x61, 0x00, 0x3A, 0x60}, 0), (Bytes{0x00, 0x3A}));
    // A correct frame with a count below 3 has no data.
    EXPECT_TRUE(ExtractData({0x02, 0x00, 0xFE}, 0).empty());
    const Bytes inner = {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60};
    EXPECT_EQ(ExtractData(BuildFrame(0x0100, false, inner), 0x0100), (Bytes{0x00, 0x3A}));
    // The outer frame is correct, but its data is the single byte 03, which announces an inner
    // frame of four bytes. Nothing can be taken from it.
    EXPECT_TRUE(ExtractData({0x04, 0x01, 0x00, 0x03, 0xF8}, 0x0100).empty());
}

// A typed read takes the value only from data of exactly its size.
TEST(VeskFrame, TypedValues)
{
    const Bytes u16 = {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60};
    struct Case {
        const char* what;
        Bytes reply;
        uint16_t tunnel;
        unsigned size;
        uint8_t code;
        uint32_t value;
    };
    // Values are read high byte first: 01 E2 40 is 65536 + 57856 + 64 = 123456. Two data bytes
    // asked for as one or three give code 136 rather than a cut or padded value.
    const Case cases[] = {
        {"U16", u16, 0, 2, 0, 0x003A},
        {"U16 asked as U8", u16, 0, 1, 136, 0},
        {"U16 asked as U24", u16, 0, 3, 136, 0},
        {"U24", BuildFrame(0x006A, false, {0x01, 0xE2, 0x40}), 0, 3, 0, 123456},
        {"U32 high bit", BuildFrame(0x0606, false, {0xBF, 0xC0, 0x00, 0x00}), 0, 4, 0, 0xBFC00000},
        {"no data", {0x03, 0x00, 0x61, 0x9C}, 0, 1, 136, 0},
        {"tunnelled U16", BuildFrame(0x0100, false, u16), 0x0100, 2, 0, 0x003A},
        {"tunnelled, inner missing", BuildFrame(0x0100, false, {}), 0x0100, 1, 136, 0},
    };
    for (const Case& c : cases) {
        // A recognisable preset shows that a failed read sets the value to 0 instead of leaving it
        // alone.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(ExtractValue(c.reply, c.tunnel, c.size, &value), c.code) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

}  // namespace
