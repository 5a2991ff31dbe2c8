/*
 * Checks transfer batches and the barrels that carry one transfer each, with a mock in place of
 * the link. Add calls queue work without touching the link; TransferNext then makes one link call,
 * returns its answer and moves on whatever that answer was. Rewind goes back to the first transfer
 * and Clear empties the batch. The barrel tests set up a barrel through its base class and run
 * Transfer directly. StrictMock turns a link call that no test expects into a failure.
 */
#include "client/VeskXferBarrel_Bytes.h"
#include "client/VeskXferBarrel_Float.h"
#include "client/VeskXferBarrel_U16.h"
#include "client/VeskXferBarrel_U24.h"
#include "client/VeskXferBarrel_U8.h"
#include "client/VeskXferBatch.h"
#include "tests/client/MockVesk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using ::testing::_;
using ::testing::DoAll;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrictMock;

namespace {

// Every add operation reaches the link as the call of its own kind and
// direction, with its point and value or destination, in insertion order.
TEST(VeskXferBatch, RunsEachKindAsItsOwnLinkCall)
{
    StrictMock<MockVesk> link;
    VeskXferBatch batch(&link);
    const uint8_t bytes[] = {0xDE, 0xAD, 0xBE};
    uint8_t bytesIn[4] = {};
    float floatIn = 0;
    uint32_t u24In = 0;
    uint16_t u16In = 0;
    uint8_t u8In = 0;
    // No expectation exists yet, so an add that called the link at once would fail here.
    batch.AddWriteBytes(0x0101, 3, bytes);
    batch.AddWriteFloat(0x0102, 2.5f);
    // The value fills all 24 bits. Cut to 16 bits it would be 0xCDEF and miss the expectation.
    batch.AddWriteU24(0x0103, 0xABCDEF);
    batch.AddWriteU16(0x0104, 0xBEEF);
    batch.AddWriteU8(0x0105, 0x7E);
    batch.AddReadBytes(0x0201, 4, bytesIn);
    batch.AddReadFloat(0x0202, &floatIn);
    batch.AddReadU24(0x0203, &u24In);
    batch.AddReadU16(0x0204, &u16In);
    batch.AddReadU8(0x0205, &u8In);
    ASSERT_EQ(batch.Size(), 10);

    {
        // Expectations made while this object lives must be met in the order written, even though
        // the calls come after the block ends.
        InSequence order;
        // The pointer is left open because a write may hand over a copy of the bytes. The reads
        // below match the exact address, since the result must land in the caller's variable.
        EXPECT_CALL(link, WriteBytes(0x0101, 3, _)).WillOnce(Return(true));
        EXPECT_CALL(link, WriteFloat(0x0102, 2.5f)).WillOnce(Return(true));
        EXPECT_CALL(link, WriteU24(0x0103, 0xABCDEFu)).WillOnce(Return(true));
        EXPECT_CALL(link, WriteU16(0x0104, 0xBEEF)).WillOnce(Return(true));
        EXPECT_CALL(link, WriteU8(0x0105, 0x7E)).WillOnce(Return(true));
        EXPECT_CALL(link, ReadBytes(0x0201, 4, bytesIn)).WillOnce(Return(true));
        EXPECT_CALL(link, ReadFloat(0x0202, &floatIn)).WillOnce(Return(true));
        EXPECT_CALL(link, ReadU24(0x0203, &u24In)).WillOnce(Return(true));
        EXPECT_CALL(link, ReadU16(0x0204, &u16In)).WillOnce(Return(true));
        EXPECT_CALL(link, ReadU8(0x0205, &u8In)).WillOnce(Return(true));
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(batch.TransferNext()) << "transfer " << i;
    EXPECT_EQ(batch.Remaining(), 0);
    // False means either a failed transfer or nothing left. Remaining tells the two apart.
    EXPECT_FALSE(batch.TransferNext());
}

// Five reads, the third of which fails: a caller stopping at the failure has
// the first two values and nothing else; the batch has moved past the failed
// read and goes on with the fourth.
TEST(VeskXferBatch, FailedTransferIsPassedAndTheRestStillRuns)
{
    StrictMock<MockVesk> link;
    VeskXferBatch batch(&link);
    // The variables start with recognisable values, so one that was never written can be told from
    // one that was.
    uint8_t first = 0x11;
    uint16_t second = 0x2222;
    uint32_t third = 0x333333;
    float fourth = 4.0f;
    uint8_t fifth[2] = {0x55, 0x55};
    batch.AddReadU8(0x0010, &first);
    batch.AddReadU16(0x0011, &second);
    batch.AddReadU24(0x0012, &third);
    batch.AddReadFloat(0x0013, &fourth);
    batch.AddReadBytes(0x0014, 2, fifth);

    {
        InSequence order;
        EXPECT_CALL(link, ReadU8(0x0010, &first)).WillOnce(DoAll(SetArgPointee<1>(0xA1), Return(true)));
        EXPECT_CALL(link, ReadU16(0x0011, &second)).WillOnce(DoAll(SetArgPointee<1>(0xA2A2), Return(true)));
        // No value is stored along with the failure, so the destination must keep 0x333333.
        EXPECT_CALL(link, ReadU24(0x0012, &third)).WillOnce(Return(false));
    }
    int transferred = 0;
    while (batch.TransferNext())
        ++transferred;
    EXPECT_EQ(transferred, 2);
    EXPECT_EQ(first, 0xA1);
    EXPECT_EQ(second, 0xA2A2);
    EXPECT_EQ(third, 0x333333u);
    EXPECT_EQ(fourth, 4.0f);
    EXPECT_THAT(fifth, ElementsAre(0x55, 0x55));
    // The loop counted two successes but used up three transfers, which leaves 5 - 3 = 2.
    EXPECT_EQ(batch.Remaining(), 2);
    ::testing::Mock::VerifyAndClearExpectations(&link);

    {
        // These are set only now, so a fourth read sent during the loop above would have been an
        // unexpected call.
        InSequence order;
        EXPECT_CALL(link, ReadFloat(0x0013, &fourth)).WillOnce(DoAll(SetArgPointee<1>(-1.5f), Return(true)));
        EXPECT_CALL(link, ReadBytes(0x0014, 2, fifth)).WillOnce(Return(true));
    }
    EXPECT_TRUE(batch.TransferNext());
    EXPECT_TRUE(batch.TransferNext());
    EXPECT_EQ(fourth, -1.5f);
    EXPECT_EQ(batch.Remaining(), 0);
    EXPECT_FALSE(batch.TransferNext());
    EXPECT_EQ(batch.Remaining(), 0);
}

TEST(VeskXferBatch, RewindReplaysFromTheFirstTransfer)
{
    StrictMock<MockVesk> link;
    VeskXferBatch batch(&link);
    batch.AddWriteU8(0x0001, 1);
    batch.AddWriteU16(0x0002, 2);
    {
        InSequence order;
        EXPECT_CALL(link, WriteU8(0x0001, 1)).WillOnce(Return(true));
        // The same call is expected twice. This one cannot match until the one before it is
        // satisfied, so the pair stands for the first run and the replay.
        EXPECT_CALL(link, WriteU8(0x0001, 1)).WillOnce(Return(true));
        EXPECT_CALL(link, WriteU16(0x0002, 2)).WillOnce(Return(false));
    }
    EXPECT_TRUE(batch.TransferNext());
    batch.Rewind();
    // The count goes 2, 1, back to 2 on the rewind, then 1 and 0. The last write fails and is
    // still counted as done.
    EXPECT_EQ(batch.Remaining(), 2);
    EXPECT_TRUE(batch.TransferNext());
    EXPECT_FALSE(batch.TransferNext());
    EXPECT_EQ(batch.Remaining(), 0);
}

TEST(VeskXferBatch, EmptyOrClearedBatchHasNothingToTransfer)
{
    StrictMock<MockVesk> link;  // any call to the link fails the test
    VeskXferBatch batch(&link);
    EXPECT_EQ(batch.Remaining(), 0);
    EXPECT_FALSE(batch.TransferNext());
    EXPECT_EQ(batch.Remaining(), 0);

    batch.AddWriteU8(0x0001, 1);
    // The null destination is never used, because the batch is cleared before this read has its
    // turn.
    batch.AddReadU16(0x0002, nullptr);
    EXPECT_CALL(link, WriteU8(0x0001, 1)).WillOnce(Return(true));
    EXPECT_TRUE(batch.TransferNext());
    // Cleared with one transfer done and one waiting, so both the entries and the position have to
    // be reset.
    batch.Clear();
    EXPECT_EQ(batch.Size(), 0);
    EXPECT_EQ(batch.Remaining(), 0);
    EXPECT_FALSE(batch.TransferNext());

    // Cleared also means rewound: a new first transfer runs first.
    batch.AddWriteU8(0x0003, 3);
    EXPECT_EQ(batch.Remaining(), 1);
    EXPECT_CALL(link, WriteU8(0x0003, 3)).WillOnce(Return(true));
    EXPECT_TRUE(batch.TransferNext());
}

// The device gets the bytes as they were when the write was added, and the
// link's scribbling on the buffer it was handed does not reach a replay.
TEST(VeskXferBarrelBytes, WriteSendsTheBytesAsTheyWereWhenAdded)
{
    StrictMock<MockVesk> link;
    VeskXferBatch batch(&link);
    uint8_t source[] = {1, 2, 3, 4};
    batch.AddWriteBytes(0x006B, 4, source);
    // Changed after the add, so a batch that kept only the pointer would send 9, 2, 3, 9.
    source[0] = 9;
    source[3] = 9;

    std::vector<std::vector<uint8_t>> sent;
    auto record = [&](uint16_t, uint8_t count, const uint8_t* bytes) {
        // The bytes are copied out at once, because the buffer is changed on the next line and
        // need not outlive the call.
        sent.emplace_back(bytes, bytes + count);
        // Plays a link that alters its input. If the stored bytes themselves were handed over, the
        // replay would send 1, 255, 3, 4. The write is defined only while the buffer is not a
        // const object.
        const_cast<uint8_t*>(bytes)[1] = 0xFF;
        return true;
    };
    EXPECT_CALL(link, WriteBytes(0x006B, 4, _)).Times(2).WillRepeatedly(Invoke(record));
    EXPECT_TRUE(batch.TransferNext());
    batch.Rewind();
    EXPECT_TRUE(batch.TransferNext());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_THAT(sent[0], ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(sent[1], ElementsAre(1, 2, 3, 4));
}

TEST(VeskXferBarrelBytes, ReadPassesCountAndDestinationAndTheAnswer)
{
    StrictMock<MockVesk> link;
    VeskXferBarrel_Bytes barrel(&link);
    std::array<uint8_t, 8> tag{};
    VeskXferBarrel& base = barrel;
    base.SetReadBytes(0x006B, 8, tag.data());
    EXPECT_FALSE(barrel.IsWrite());
    // The link answers false so that the last check shows Transfer passing the answer on.
    EXPECT_CALL(link, ReadBytes(0x006B, 8, tag.data())).WillOnce(Return(false));
    EXPECT_FALSE(base.Transfer());
}

// Calls every set-up of the other kinds, both directions, with a point and
// value the barrel was not set up with.
enum class Kind { Bytes, Float, U24, U16, U8 };

// Each pair ends with a write, so a barrel that wrongly accepted one would still report a write;
// the foreign point 0x0999 and the value 9 or -9 give it away. The destinations are locals, so a
// barrel must not keep their addresses.
void SetUpEveryOtherKind(VeskXferBarrel& barrel, Kind own)
{
    constexpr uint16_t kOther = 0x0999;
    uint8_t bytes[2] = {0xEE, 0xEE};
    float f = 0;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    uint16_t u16 = 0;
    int16_t s16 = 0;
    uint8_t u8 = 0;
    int8_t s8 = 0;
    if (own != Kind::Bytes) {
        barrel.SetReadBytes(kOther, 2, bytes);
        barrel.SetWriteBytes(kOther, 2, bytes);
    }
    if (own != Kind::Float) {
        barrel.SetReadFloat(kOther, &f);
        barrel.SetWriteFloat(kOther, 9.0f);
    }
    // The 32-bit and the signed kinds have no guard because no barrel tested here is of such a
    // kind. Adding one needs a new Kind and a guard here.
    barrel.SetReadU32(kOther, &u32);
    barrel.SetWriteU32(kOther, 9);
    barrel.SetReadS32(kOther, &s32);
    barrel.SetWriteS32(kOther, -9);
    if (own != Kind::U24) {
        barrel.SetReadU24(kOther, &u32);
        barrel.SetWriteU24(kOther, 9);
    }
    barrel.SetReadS24(kOther, &s32);
    barrel.SetWriteS24(kOther, -9);
    if (own != Kind::U16) {
        barrel.SetReadU16(kOther, &u16);
        barrel.SetWriteU16(kOther, 9);
    }
    barrel.SetReadS16(kOther, &s16);
    barrel.SetWriteS16(kOther, -9);
    if (own != Kind::U8) {
        barrel.SetReadU8(kOther, &u8);
        barrel.SetWriteU8(kOther, 9);
    }
    barrel.SetReadS8(kOther, &s8);
    barrel.SetWriteS8(kOther, -9);
}

// The kind must match the barrel that make builds. Otherwise the helper would call the barrel's
// own set-up and overwrite the write under test.
struct WrongKindCase {
    const char* name;
    Kind kind;
    std::function<std::unique_ptr<VeskXferBarrel>(IVesk*)> make;
    std::function<void(VeskXferBarrel&)> setUp;           // a write to point 0x0042
    std::function<void(StrictMock<MockVesk>&)> expect;    // that write, unchanged
};

// Prints the name, since the function members have no readable form.
void PrintTo(const WrongKindCase& c, std::ostream* os) { *os << c.name; }

class VeskXferBarrelWrongKind : public ::testing::TestWithParam<WrongKindCase> {};

TEST_P(VeskXferBarrelWrongKind, OtherKindsLeaveTheBarrelUnchanged)
{
    const WrongKindCase& c = GetParam();
    StrictMock<MockVesk> link;
    std::unique_ptr<VeskXferBarrel> barrel = c.make(&link);
    c.setUp(*barrel);
    SetUpEveryOtherKind(*barrel, c.kind);
    EXPECT_TRUE(barrel->IsWrite());
    EXPECT_EQ(barrel->Point(), 0x0042);
    // Set after all the set-ups, so one that reached the link would already have failed.
    c.expect(link);
    EXPECT_TRUE(barrel->Transfer());
}

// At namespace scope, so the set-up and the expectation can both use it without a capture.
const uint8_t kWrongKindBytes[] = {0x01, 0x02, 0x03};

// The function at the end takes each test's name from its case, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    AllBarrels, VeskXferBarrelWrongKind,
    ::testing::Values(
        WrongKindCase{"Bytes", Kind::Bytes,
                      [](IVesk* l) { return std::make_unique<VeskXferBarrel_Bytes>(l); },
                      [](VeskXferBarrel& b) { b.SetWriteBytes(0x0042, 3, kWrongKindBytes); },
                      [](StrictMock<MockVesk>& l) {
                          EXPECT_CALL(l, WriteBytes(0x0042, 3, _))
                              .WillOnce(Invoke([](uint16_t, uint8_t n, const uint8_t* p) {
                                  // The comparison becomes the link's answer: wrong bytes make
                                  // Transfer return false, which fails the test.
                                  return std::vector<uint8_t>(p, p + n) ==
                                         std::vector<uint8_t>(std::begin(kWrongKindBytes),
                                                              std::end(kWrongKindBytes));
                              }));
                      }},
        WrongKindCase{"Float", Kind::Float,
                      [](IVesk* l) { return std::make_unique<VeskXferBarrel_Float>(l); },
                      [](VeskXferBarrel& b) { b.SetWriteFloat(0x0042, 1.25f); },
                      [](StrictMock<MockVesk>& l) { EXPECT_CALL(l, WriteFloat(0x0042, 1.25f)).WillOnce(Return(true)); }},
        WrongKindCase{"U24", Kind::U24,
                      [](IVesk* l) { return std::make_unique<VeskXferBarrel_U24>(l); },
                      [](VeskXferBarrel& b) { b.SetWriteU24(0x0042, 0x123456); },
                      [](StrictMock<MockVesk>& l) { EXPECT_CALL(l, WriteU24(0x0042, 0x123456u)).WillOnce(Return(true)); }},
        WrongKindCase{"U16", Kind::U16,
                      [](IVesk* l) { return std::make_unique<VeskXferBarrel_U16>(l); },
                      [](VeskXferBarrel& b) { b.SetWriteU16(0x0042, 0x1234); },
                      [](StrictMock<MockVesk>& l) { EXPECT_CALL(l, WriteU16(0x0042, 0x1234)).WillOnce(Return(true)); }},
        WrongKindCase{"U8", Kind::U8,
                      [](IVesk* l) { return std::make_unique<VeskXferBarrel_U8>(l); },
                      [](VeskXferBarrel& b) { b.SetWriteU8(0x0042, 0x12); },
                      [](StrictMock<MockVesk>& l) { EXPECT_CALL(l, WriteU8(0x0042, 0x12)).WillOnce(Return(true)); }}),
    [](const ::testing::TestParamInfo<WrongKindCase>& info) { return std::string(info.param.name); });

// A read set up after a write turns the barrel into a read, and back.
TEST(VeskXferBarrel, LastSetUpDecidesTheDirection)
{
    StrictMock<MockVesk> link;
    VeskXferBarrel_U16 barrel(&link);
    VeskXferBarrel& base = barrel;
    // A barrel counts as a write before its first set-up.
    EXPECT_TRUE(base.IsWrite());
    uint16_t value = 0;
    base.SetWriteU16(0x0001, 7);
    // Replaces the point along with the direction: the write of 7 to point 1 is never sent. The
    // barrel passes on the address of value, which must therefore live until Transfer.
    base.SetReadU16(0x0002, &value);
    EXPECT_FALSE(base.IsWrite());
    EXPECT_EQ(base.Point(), 0x0002);
    EXPECT_CALL(link, ReadU16(0x0002, &value)).WillOnce(Return(true));
    EXPECT_TRUE(base.Transfer());
    base.SetWriteU16(0x0003, 8);
    EXPECT_CALL(link, WriteU16(0x0003, 8)).WillOnce(Return(true));
    EXPECT_TRUE(base.Transfer());
}

}  // namespace
