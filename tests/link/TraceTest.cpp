// The trace ring's bound and numbering, and the text form of a trace line.
#include "link/TraceLine.h"
#include "link/TraceRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a frame from zeroed fields, so the address is empty and the port reads as COM2. The time
// of 1234567890 microseconds prints as 1234.567890 seconds. The bytes must fit in the frame's data
// array, as the loop does not check.
VeskTraceFrame Frame(uint8_t kind, std::vector<uint8_t> bytes, uint8_t code = 0, uint8_t attempt = 1)
{
    VeskTraceFrame f{};
    f.timeUs = 1234567890;
    f.port = 2;
    f.kind = kind;
    f.vesk_code = code;
    f.attempt = attempt;
    f.size = uint8_t(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        f.data[i] = bytes[i];
    return f;
}

TEST(TraceRing, KeepsTheNewestFramesAndNumbersThemWithoutGaps)
{
    TraceRing ring;
    EXPECT_EQ(ring.LastSequence(), 0u);
    // Ten more than the ring holds, so numbers 1 to 10 are overwritten and the oldest left is 11,
    // whose data byte is 10 because the bytes count from 0.
    const size_t total = TraceRing::kCapacity + 10;
    for (size_t i = 0; i < total; ++i) {
        VeskTraceFrame f = Frame(VESK_TRACE_TX, {uint8_t(i)});
        ring.Add(&f);
        // Add writes the number into the caller's frame, starting at 1; 0 is left to mean that
        // nothing was added yet.
        EXPECT_EQ(f.sequence, i + 1);
    }
    EXPECT_EQ(ring.LastSequence(), total);

    // Room for five more than the ring can hold, so the count returned is set by the ring and not
    // by the buffer.
    std::vector<VeskTraceFrame> out(TraceRing::kCapacity + 5);
    // From the start: the ten oldest are gone, the rest come oldest first.
    ASSERT_EQ(ring.Read(0, out.size(), out.data()), TraceRing::kCapacity);
    EXPECT_EQ(out[0].sequence, 11u);
    EXPECT_EQ(out[TraceRing::kCapacity - 1].sequence, total);
    EXPECT_EQ(out[0].data[0], uint8_t(10));
    // Since a number, limited by the room given, and nothing after the newest.
    ASSERT_EQ(ring.Read(total - 3, 2, out.data()), 2u);
    // Three frames are newer than total - 3 but only two fit. The older two are returned, so a
    // reader that goes on from the last number it got skips none.
    EXPECT_EQ(out[0].sequence, total - 2);
    EXPECT_EQ(out[1].sequence, total - 1);
    EXPECT_EQ(ring.Read(total, out.size(), out.data()), 0u);
}

TEST(TraceLine, EachKindReadsAsALine)
{
    // An answer shows its code even when it is 0, while a sent frame shows only the attempt. The
    // late frame, with attempt 0, ends after its bytes.
    const std::pair<VeskTraceFrame, std::string> cases[] = {
        {Frame(VESK_TRACE_TX, {0x03, 0x00, 0x61, 0x9C}), "  1234.567890  COM2  TX       03 00 61 9C  attempt 1"},
        {Frame(VESK_TRACE_RX, {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60}, 0, 2),
         "  1234.567890  COM2  RX       05 00 61 00 3A 60  code 0, attempt 2"},
        {Frame(VESK_TRACE_RX, {0x84, 0x00, 0x61, 0x03, 0x18}, 3), "  1234.567890  COM2  RX       84 00 61 03 18  code 3, attempt 1"},
        {Frame(VESK_TRACE_TIMEOUT, {}, 135, 3), "  1234.567890  COM2  TIMEOUT  code 135, attempt 3"},
        {Frame(VESK_TRACE_LATE, {0x05, 0x00, 0x60, 0x00, 0x01, 0x9A}, 0, 0),
         "  1234.567890  COM2  LATE     05 00 60 00 01 9A"},
    };
    for (const auto& [frame, line] : cases)
        EXPECT_EQ(FormatTraceLine(frame), line);

    VeskTraceFrame failed = Frame(VESK_TRACE_FAIL, {});
    // A failure prints hr in hexadecimal in place of the code.
    failed.hr = int32_t(0x28000005);
    EXPECT_EQ(FormatTraceLine(failed), "  1234.567890  COM2  FAIL     error 0x28000005, attempt 1");
}

TEST(TraceLine, APortOnTheNetworkIsNamedByItsAddress)
{
    VeskTraceFrame f = Frame(VESK_TRACE_TX, {0x03, 0x00, 0x61, 0x9C});
    const std::string address = "rfc2217://gw7.site.example:4001";
    // copy() adds no closing 0; the zeroed frame supplies it, as the last byte of the field is
    // left alone. The address then takes the place of COM2 although port is still 2.
    address.copy(f.address, sizeof f.address - 1);
    EXPECT_EQ(FormatTraceLine(f), "  1234.567890  rfc2217://gw7.site.example:4001  TX       03 00 61 9C  attempt 1");
    // A field filled to its end (no closing 0 byte) is read no further.
    std::fill(std::begin(f.address), std::end(f.address), 'x');
    EXPECT_EQ(TracePortName(f), std::string(VESK_TRACE_ADDRESS_SIZE, 'x'));
}

}  // namespace
