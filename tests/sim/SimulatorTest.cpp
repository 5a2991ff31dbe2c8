/*
 * Checks the simulator at three levels: the request cutter on plain byte buffers, Feed on a
 * simulator that was not started, and whole exchanges over its pseudo-terminal. The fixture starts
 * one simulator per test, freezes its channels and opens the terminal as the client. A test then
 * sets points or faults directly on the simulator, sends frames through the port and compares the
 * reply bytes, often along with the simulator's own values and counts. Serving runs beside the
 * test, so state is read once a reply, a quiet spell or a hang-up has shown that the request was
 * handled.
 */
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "sim/QvxSimulator.h"
#include "sim/RequestFrames.h"
#include "tests/sim/SimClient.h"

using namespace simtest;
using qvxsim::Fault;
using qvxsim::FaultKind;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Turns bytes into text so that a failed comparison prints readable frames. Each byte takes three
// characters, two digits and a space, which with the terminating null fill the 4 of buf exactly.
std::string Hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (uint8_t x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

Bytes Str(const char* s) { return Bytes(s, s + std::strlen(s)); }

long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<milliseconds>(Clock::now() - since).count());
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/qvx-sim-test-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// lstat does not follow links, so a link whose target is gone still counts as an entry. The checks
// that an entry was really removed depend on this.
bool EntryExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string LinkTarget(const std::string& path) {
    std::error_code ec;
    return std::filesystem::read_symlink(path, ec).string();
}

class simDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Start());
        // Drifting channels would change the reply bytes from one read to the next; tests that
        // need a certain channel value set it themselves.
        sim.FreezeChannels(true);
        port = std::make_unique<Port>(sim.TerminalPath());
        ASSERT_TRUE(port->IsOpen()) << sim.TerminalPath();
    }

    Bytes Transact(const Bytes& request) { return port->Transact(request); }

    qvxsim::Simulator sim;
    // Declared after sim and so destroyed before it: the client closes its end while the simulator
    // still exists.
    std::unique_ptr<Port> port;
};

}  // namespace

// The frames are literals, so a mistake in the client helpers cannot hide one in the simulator.
// The last byte brings the sum of a frame to 0 modulo 256: 03 + 00 + 61 + 9C = 0x100. An accepted
// write is answered with its own bytes and the 0x80 write bit cleared, which moves the checksum
// from 64 to E4. An error reply starts with 0x84 and carries a code in place of data.
TEST_F(simDevice, AnswersKnownFramesByteForByte) {
    struct Case {
        Bytes request, reply;
    } cases[] = {
        {{0x03, 0x00, 0x61, 0x9C}, {0x05, 0x00, 0x61, 0x00, 0x3A, 0x60}},                     // device type 58
        {{0x84, 0x00, 0x17, 0x01, 0x64}, {0x04, 0x00, 0x17, 0x01, 0xE4}},                     // write U8
        {{0x87, 0x06, 0x06, 0x3F, 0xC0, 0x00, 0x00, 0x6E}, {0x07, 0x06, 0x06, 0x3F, 0xC0, 0x00, 0x00, 0xEE}},  // float 1.5
        {{0x03, 0x06, 0x06, 0xF1}, {0x07, 0x06, 0x06, 0x3F, 0xC0, 0x00, 0x00, 0xEE}},         // read back
        {{0x03, 0x00, 0x17, 0xE6}, {0x84, 0x00, 0x17, 0x3C, 0x29}},                           // write-only: 60
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Transact(c.request)), Hex(c.reply)) << "request " << Hex(c.request);
}

// Numbers go over the line high byte first: 123456 is 0x01E240, hence 01 E2 40, and 12.5 is the
// IEEE float 0x41480000.
TEST_F(simDevice, ReadsEveryKindOfPoint) {
    sim.SetFloat(0x0900, 12.5f);
    struct Case {
        uint16_t point;
        Bytes data;
    } cases[] = {
        {0x0401, {0x80}},                                     // U8
        {0x0503, {0x03}},                                     // U8
        {0x0068, {0x01, 0x02}},                               // U16
        {0x0A00, {0x00, 0x00}},                               // U16 channel status
        {0x006A, {0x01, 0xE2, 0x40}},                         // U24 123456
        {0x0075, {0x01, 0x02, 0x03}},                         // U24
        {0x001A, {0x00, 0x00, 0x00}},                         // U24 device status
        {0x0606, {0x00, 0x00, 0x00, 0x00}},                   // float 0.0
        {0x0900, {0x41, 0x48, 0x00, 0x00}},                   // channel float 12.5
        {0x006B, Str("QVX-0001")},                            // B:8
        {0x006C, {14, 6, 124}},                               // B:3
        {0x0515, {0x26, 0x01, 0x00, 0xA1, 0xB2, 0x05, 0x18}},  // B:7 PLV1 identity
        {0x0516, {0x2A, 0x15, 0x00, 0x03, 0xE9, 0x07, 0x10}},  // B:7 PLV2 identity
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(Transact(ReadRequest(c.point))), Hex(ReadReply(c.point, c.data))) << std::hex << c.point;
}

// The setters are not bound by the access rules of the line: 0x001A can be set here, though a
// client's write to it is refused with code 61.
TEST_F(simDevice, SettersShowOnTheLine) {
    sim.SetValue(0x0061, 57);
    sim.SetValue(0x001A, 0x050001);   // PLV1 hw fail, PLV2 hw fail, device error bit 0
    sim.SetValue(0x0401, 0x1FF);      // cut to the point's size
    sim.SetBytes(0x006B, Str("AB"));  // zero-filled to 8
    sim.SetFloat(0x0910, 4.0f);
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x39})));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x001A))), Hex(ReadReply(0x001A, {0x05, 0x00, 0x01})));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0401))), Hex(ReadReply(0x0401, {0xFF})));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x006B))), Hex(ReadReply(0x006B, {'A', 'B', 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0910))), Hex(ReadReply(0x0910, {0x40, 0x80, 0x00, 0x00})));
}

TEST_F(simDevice, WritesChangeStateAndReadBack) {
    Bytes model(24, 0);
    std::memcpy(model.data(), "QVX-58/GW", 9);
    struct Case {
        uint16_t point;
        Bytes data;
        bool readable;
    } cases[] = {
        {0x0017, {0x01}, false},
        {0x0405, {0x1E}, true},
        {0x0069, {0x03, 0x04}, true},
        {0x006A, {0x0A, 0x0B, 0x0C}, true},
        {0x006B, Str("TANK-17 "), true},
        {0x006C, {1, 2, 125}, true},
        {0x006D, model, false},
        {0x0606, {0xC1, 0x20, 0x00, 0x00}, true},
        {0x0800, {0x01}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        // The answer to an accepted write is the same frame that a read of the new value would
        // give.
        EXPECT_EQ(Hex(Transact(WriteRequest(c.point, c.data))), Hex(ReadReply(c.point, c.data)));
        EXPECT_EQ(Hex(sim.GetBytes(c.point)), Hex(c.data));
        if (c.readable) {
            EXPECT_EQ(Hex(Transact(ReadRequest(c.point))), Hex(ReadReply(c.point, c.data)));
        }
    }
    EXPECT_EQ(sim.GetValue(0x0069), 0x0304u);
    EXPECT_EQ(sim.GetValue(0x006A), 0x0A0B0Cu);
    EXPECT_EQ(sim.GetFloat(0x0606), -10.0f);
}

// The codes follow from the cases: 60 for reading a write-only point, 61 for writing a read-only
// one, 62 for an unknown point, 2 for a length that does not suit the request, 19 for a wrong
// checksum. A read has the wrong length as soon as it carries data.
TEST_F(simDevice, RejectsWithDeviceErrorCodes) {
    struct Case {
        const char* what;
        Bytes request;
        uint16_t point;
        uint8_t code;
    } cases[] = {
        {"write read-only U24", WriteRequest(0x001A, {0, 0, 1}), 0x001A, 61},
        {"write read-only channel", WriteRequest(0x0900, {0x41, 0, 0, 0}), 0x0900, 61},
        {"write read-only identity", WriteRequest(0x0515, Bytes(7, 1)), 0x0515, 61},
        {"read write-only U8", ReadRequest(0x0017), 0x0017, 60},
        {"read write-only model", ReadRequest(0x006D), 0x006D, 60},
        {"read unknown", ReadRequest(0x1234), 0x1234, 62},
        {"write unknown", WriteRequest(0x0930, {1}), 0x0930, 62},
        {"write U8 too long", WriteRequest(0x0401, {1, 2}), 0x0401, 2},
        {"write without data", WriteRequest(0x0401, {}), 0x0401, 2},
        {"write tag too short", WriteRequest(0x006B, Bytes(7, 'x')), 0x006B, 2},
        {"write float too short", WriteRequest(0x0606, {0x3F, 0xC0}), 0x0606, 2},
        {"read carrying data", Frame(false, 0x0061, {0}), 0x0061, 2},
        {"bad checksum", {0x03, 0x00, 0x61, 0x9D}, 0x0061, 19},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Transact(c.request)), Hex(ErrorReply(c.point, c.code))) << c.what;
    // Rejected writes leave the value alone.
    EXPECT_EQ(sim.GetValue(0x0401), 0x80u);
    EXPECT_EQ(sim.GetValue(0x001A), 0u);
    EXPECT_EQ(Hex(sim.GetBytes(0x006B)), Hex(Str("QVX-0001")));
}

// The faults in the table start from the same correct reply, 05 00 61 00 3A 60. BadChecksum adds 1
// to the last byte. Truncated drops bytes from the end, one unless count says otherwise, and
// leaves the count byte as it was. WrongLength instead builds a consistent frame around the wrong
// amount of data: with 3 the data is 00 3A 00, the count byte 06 and the checksum 5F.
TEST_F(simDevice, FaultKindsShapeTheReply) {
    const Bytes normal = ReadReply(0x0061, {0x00, 0x3A});
    struct Case {
        const char* what;
        Fault fault;
        Bytes reply;
    } cases[] = {
        {"none", {FaultKind::None}, normal},
        {"silence", {FaultKind::Silence}, {}},
        {"error code", {.kind = FaultKind::ErrorCode, .code = 3}, {0x84, 0x00, 0x61, 0x03, 0x18}},
        {"bad checksum", {FaultKind::BadChecksum}, {0x05, 0x00, 0x61, 0x00, 0x3A, 0x61}},
        {"truncated by 1", {FaultKind::Truncated}, {0x05, 0x00, 0x61, 0x00, 0x3A}},
        {"truncated by 2", {.kind = FaultKind::Truncated, .count = 2}, {0x05, 0x00, 0x61, 0x00}},
        {"wrong length 3", {.kind = FaultKind::WrongLength, .count = 3}, {0x06, 0x00, 0x61, 0x00, 0x3A, 0x00, 0x5F}},
        {"wrong length 1", {.kind = FaultKind::WrongLength, .count = 1}, {0x04, 0x00, 0x61, 0x00, 0x9B}},
    };
    for (const Case& c : cases) {
        sim.SetFault(0x0061, c.fault);
        tcflush(port->Fd(), TCIFLUSH);
        port->Send(ReadRequest(0x0061));
        // ReadAll rather than ReadFrame, because it does not go by the count byte: missing and
        // surplus bytes both show. Silence is accepted after 300 ms without a byte.
        EXPECT_EQ(Hex(port->ReadAll(c.reply.empty() ? 300 : 1000)), Hex(c.reply)) << c.what;
    }

    sim.SetFault(0x0061, {.kind = FaultKind::Overlong, .count = 3});
    port->Send(ReadRequest(0x0061));
    Bytes got = port->ReadAll();
    ASSERT_EQ(got.size(), normal.size() + 3);
    EXPECT_EQ(Hex(Bytes(got.begin(), got.begin() + 6)), Hex(normal));

    sim.SetFault(0x0061, {.kind = FaultKind::Garbage, .count = 5});
    for (int i = 0; i < 5; ++i) {
        port->Send(ReadRequest(0x0061));
        got = port->ReadAll();
        ASSERT_EQ(got.size(), 5u);
        // ReadFrame would take a first byte of 0 for a complete one-byte frame. Several rounds
        // give a zero more chances to turn up.
        EXPECT_NE(got[0], 0);
    }
}

// The fault spoils the reply, not the write. The right checksum for 04 04 01 42 is B5; B6 is that
// plus 1.
TEST_F(simDevice, FaultOnWriteStillStoresTheValue) {
    sim.SetFault(0x0401, {FaultKind::BadChecksum});
    Bytes reply = Transact(WriteRequest(0x0401, {0x42}));
    EXPECT_EQ(Hex(reply), Hex({0x04, 0x04, 0x01, 0x42, 0xB6}));
    EXPECT_EQ(sim.GetValue(0x0401), 0x42u);
}

TEST_F(simDevice, PointFaultOverridesAllPointsFault) {
    sim.SetFault(qvxsim::kAllPoints, {.kind = FaultKind::ErrorCode, .code = 3});
    sim.SetFault(0x0061, {FaultKind::BadChecksum});
    // A fault of kind None is still an entry for the point, and so exempts it from the all-points
    // fault.
    sim.SetFault(0x0069, {FaultKind::None});
    sim.SetFault(0x0068, {.kind = FaultKind::Silence, .times = 1});
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0075))), Hex(ErrorReply(0x0075, 3)));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex({0x05, 0x00, 0x61, 0x00, 0x3A, 0x61}));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0069))), Hex(ReadReply(0x0069, {0x02, 0x01})));
    // Once its uses are spent, a point's fault still keeps the all-points one off.
    port->Send(ReadRequest(0x0068));
    EXPECT_EQ(Hex(port->ReadAll(300)), "");
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0068))), Hex(ReadReply(0x0068, {0x01, 0x02})));

    sim.ClearFaults();
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0075))), Hex(ReadReply(0x0075, {0x01, 0x02, 0x03})));
}

TEST_F(simDevice, TimesLimitsTheFaultToTheFirstRequests) {
    // Answer only from the third attempt.
    sim.SetFault(0x0061, {.kind = FaultKind::Silence, .times = 2});
    for (int attempt = 1; attempt <= 2; ++attempt) {
        port->Send(ReadRequest(0x0061));
        EXPECT_EQ(Hex(port->ReadAll(300)), "") << "attempt " << attempt;
    }
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
    // Silenced requests count too: two without an answer and two with one.
    EXPECT_EQ(sim.RequestCount(0x0061), 4u);

    // An all-points fault's uses are shared by every point.
    sim.SetFault(qvxsim::kAllPoints, {.kind = FaultKind::ErrorCode, .code = 9, .times = 1});
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0068))), Hex(ErrorReply(0x0068, 9)));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0075))), Hex(ReadReply(0x0075, {0x01, 0x02, 0x03})));

    // Setting a fault again starts its count afresh.
    sim.SetFault(0x0061, {.kind = FaultKind::ErrorCode, .code = 3, .times = 1});
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(ErrorReply(0x0061, 3)));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
}

TEST_F(simDevice, DelayedReplyComesLate) {
    sim.SetFault(0x0061, {.kind = FaultKind::Delay, .delayMs = 400});
    port->Send(ReadRequest(0x0061));
    // Listens for 200 ms only, well inside the 400 ms delay; the next line then picks up the same
    // reply without sending again.
    EXPECT_EQ(Hex(port->ReadAll(200, 50)), "");
    EXPECT_EQ(Hex(port->ReadFrame(3000)), Hex(ReadReply(0x0061, {0x00, 0x3A})));
}

TEST_F(simDevice, StopIsPromptDuringALongDelay) {
    sim.SetFault(qvxsim::kAllPoints, {.kind = FaultKind::Delay, .delayMs = 60000});
    port->Send(ReadRequest(0x0061));
    while (sim.RequestCount(0x0061) == 0) std::this_thread::sleep_for(milliseconds(5));
    // The wait above makes sure that the simulator has taken the request, so Stop meets one in
    // progress. The limit of 5 s is far below the 60 s delay, which Stop therefore has to cut
    // short.
    auto start = Clock::now();
    sim.Stop();
    EXPECT_LT(ElapsedMs(start), 5000);
    EXPECT_FALSE(sim.Running());
}

// A tunnel request is an ordinary write whose data is a whole request frame. The answer is a frame
// of the tunnel point whose data is the whole inner reply.
TEST_F(simDevice, TunnelServesTheInnerFrame) {
    sim.SetTunnelPoint(0x0700);
    auto tunnel = [](const Bytes& inner) { return WriteRequest(0x0700, inner); };

    Bytes reply = Transact(tunnel(ReadRequest(0x0061)));
    // The six inner bytes give the outer count 6 + 3 = 9, and the outer checksum F0 covers the
    // inner frame including its own checksum 60.
    EXPECT_EQ(Hex(reply), Hex({0x09, 0x07, 0x00, 0x05, 0x00, 0x61, 0x00, 0x3A, 0x60, 0xF0}));
    EXPECT_EQ(sim.RequestCount(0x0061), 1u);
    EXPECT_EQ(sim.RequestCount(0x0700), 0u);

    EXPECT_EQ(Hex(Transact(tunnel(WriteRequest(0x0401, {0x11})))),
              Hex(ReadReply(0x0700, ReadReply(0x0401, {0x11}))));
    EXPECT_EQ(sim.GetValue(0x0401), 0x11u);

    // Device errors travel inside the outer frame.
    EXPECT_EQ(Hex(Transact(tunnel(ReadRequest(0x0017)))), Hex(ReadReply(0x0700, ErrorReply(0x0017, 60))));
    EXPECT_EQ(Hex(Transact(tunnel({0x03, 0x00, 0x61, 0x00}))), Hex(ReadReply(0x0700, ErrorReply(0x0061, 19))));

    // A fault on the inner point spoils the inner reply only ...
    sim.SetFault(0x0061, {FaultKind::BadChecksum});
    // The inner checksum is 61 instead of 60, while the outer one is right for the bytes it
    // carries.
    EXPECT_EQ(Hex(Transact(tunnel(ReadRequest(0x0061)))),
              Hex(ReadReply(0x0700, {0x05, 0x00, 0x61, 0x00, 0x3A, 0x61})));
    sim.ClearFaults();
    // ... one on the tunnel point the outer frame.
    sim.SetFault(0x0700, {FaultKind::BadChecksum});
    // Here the inner frame keeps its 60 and the outer F0 becomes F1.
    EXPECT_EQ(Hex(Transact(tunnel(ReadRequest(0x0061)))),
              Hex({0x09, 0x07, 0x00, 0x05, 0x00, 0x61, 0x00, 0x3A, 0x60, 0xF1}));
    sim.ClearFaults();

    // Data that is not a frame is refused; with the tunnel off the point is unknown.
    EXPECT_EQ(Hex(Transact(tunnel({0x01, 0x02}))), Hex(ErrorReply(0x0700, 3)));
    sim.SetTunnelPoint(0);
    EXPECT_EQ(Hex(Transact(tunnel(ReadRequest(0x0061)))), Hex(ErrorReply(0x0700, 62)));
}

// The outer frame holds 124 data bytes at most: an inner reply that a fault
// makes longer is cut to fit, and the frame around it stays whole.
TEST(simFeed, TunnelCutsAnInnerReplyTooLongForTheOuterFrame) {
    const Bytes deviceType = ReadReply(0x0061, {0x00, 0x3A});
    struct Case {
        const char* what;
        qvxsim::Fault fault;
        Bytes spoilt;  // the inner reply the fault makes, before any cut
    } cases[] = {
        {"overlong by 1", {FaultKind::Overlong, 0, 1}, {}},
        {"overlong by 120", {FaultKind::Overlong, 0, 120}, {}},
        {"124 data bytes", {FaultKind::WrongLength, 0, 124}, {}},
    };
    for (Case& c : cases) {
        if (c.fault.kind == FaultKind::WrongLength) {
            Bytes data;  // the value's own bytes, repeated
            for (size_t i = 0; i < c.fault.count; ++i) data.push_back(deviceType[3 + i % 2]);
            c.spoilt = ReadReply(0x0061, data);
        }
        // Only the WrongLength case has filled spoilt by now; the overlong ones are the good reply
        // followed by count bytes of 0x5A.
        if (c.spoilt.empty()) {
            c.spoilt = deviceType;
            c.spoilt.insert(c.spoilt.end(), c.fault.count, 0x5A);
        }
        qvxsim::Simulator sim;
        sim.SetTunnelPoint(0x0100);
        sim.SetFault(0x0061, c.fault);
        const std::vector<Bytes> replies = sim.Feed(WriteRequest(0x0100, ReadRequest(0x0061)));
        ASSERT_EQ(replies.size(), 1u) << c.what;
        const Bytes& reply = replies[0];
        ASSERT_GE(reply.size(), 4u) << c.what;
        // The count byte must match what was really sent. A full outer frame has the count 0x7F,
        // which is 127, and 128 bytes in all.
        EXPECT_EQ(reply.size(), size_t(reply[0] & 0x7F) + 1) << c.what;
        EXPECT_EQ(reply, WithChecksum(Bytes(reply.begin(), reply.end() - 1))) << c.what;
        // The count can be 127 at most and covers two point bytes and the checksum, which leaves
        // 124 for data. The 7 bytes of the first case fit whole; the 126 of the second lose 2, and
        // the 128 of the third lose 4, the inner checksum among them.
        const Bytes fits(c.spoilt.begin(), c.spoilt.begin() + static_cast<long>(std::min<size_t>(c.spoilt.size(), 124)));
        EXPECT_EQ(Bytes(reply.begin() + 3, reply.end() - 1), fits) << c.what;
    }
}

TEST_F(simDevice, RecordsEveryFrameInOrder) {
    sim.SetFault(0x0068, {FaultKind::Silence});
    Transact(ReadRequest(0x0061));
    port->Send(ReadRequest(0x0068));
    // No reply will come, so this waits 200 ms rather than the 2 s that Transact would.
    port->ReadAll(200);
    Transact(WriteRequest(0x0401, {7}));
    Transact({0x03, 0x00, 0x61, 0x00});
    std::vector<Bytes> expected = {ReadRequest(0x0061), ReadRequest(0x0068), WriteRequest(0x0401, {7}),
                                   {0x03, 0x00, 0x61, 0x00}};
    EXPECT_EQ(sim.ReceivedFrames(), expected);
    EXPECT_EQ(sim.RequestCount(0x0068), 1u);
    sim.ClearReceivedFrames();
    EXPECT_TRUE(sim.ReceivedFrames().empty());
}

TEST_F(simDevice, StrayAndIncompleteBytesDoNotWedgeTheParser) {
    const Bytes reply = ReadReply(0x0061, {0x00, 0x3A});
    // Bytes that cannot be a count byte are skipped.
    port->Send({0x00, 0x01, 0x82});
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(reply));

    // A frame that stops arriving is dropped, and recorded.
    sim.ClearReceivedFrames();
    port->Send({0x03, 0x00});
    // The count byte 03 announces three more bytes and only one came. This pause is long enough
    // for the simulator to give up on the rest, while the 10 ms pauses below are not. If it kept
    // the piece, the start of the next request would be taken for the missing bytes.
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(Hex(Transact(ReadRequest(0x0061))), Hex(reply));
    std::vector<Bytes> expected = {{0x03, 0x00}, ReadRequest(0x0061)};
    EXPECT_EQ(sim.ReceivedFrames(), expected);

    // A frame sent in pieces with short pauses is still one request.
    const Bytes req = ReadRequest(0x0061);
    for (uint8_t b : req) {
        port->Send({b});
        std::this_thread::sleep_for(milliseconds(10));
    }
    EXPECT_EQ(Hex(port->ReadFrame()), Hex(reply));

    // Two requests sent back to back are both answered, in order.
    Bytes both = ReadRequest(0x0061);
    Bytes second = ReadRequest(0x0068);
    both.insert(both.end(), second.begin(), second.end());
    port->Send(both);
    // ReadFrame reads no further than the count byte announces, so the second reply is left for
    // the next call.
    EXPECT_EQ(Hex(port->ReadFrame()), Hex(reply));
    EXPECT_EQ(Hex(port->ReadFrame()), Hex(ReadReply(0x0068, {0x01, 0x02})));
}

// TakeRequest removes from pending what it has dealt with: the one frame it returns and the stray
// bytes, which go to dropped. An unfinished frame stays in pending, and the empty result then says
// that more bytes are needed. A write with no data is still cut out as a frame; refusing it with
// code 2 is left to the device.
TEST(simFrames, TakeRequestCutsFramesAndDropsStrayBytes) {
    const Bytes read = ReadRequest(0x0061);
    const Bytes second = ReadRequest(0x0068);
    Bytes both = read;
    both.insert(both.end(), second.begin(), second.end());
    struct Case {
        const char* what;
        Bytes pending, frame, left, dropped;
    } cases[] = {
        {"nothing", {}, {}, {}, {}},
        {"one frame", read, read, {}, {}},
        {"cut short", {0x03, 0x00}, {}, {0x03, 0x00}, {}},
        {"two back to back", both, read, second, {}},
        {"stray bytes first", {0x00, 0x01, 0x82, 0x03, 0x00, 0x61, 0x9C}, read, {}, {0x00, 0x01, 0x82}},
        {"only stray bytes", {0x80, 0x02}, {}, {}, {0x80, 0x02}},
        {"write with no data", {0x83, 0x00, 0x17, 0x66}, {0x83, 0x00, 0x17, 0x66}, {}, {}},
    };
    for (Case& c : cases) {
        Bytes dropped;
        EXPECT_EQ(qvxsim::TakeRequest(c.pending, &dropped), c.frame) << c.what;
        EXPECT_EQ(c.pending, c.left) << c.what;
        EXPECT_EQ(dropped, c.dropped) << c.what;
    }
}

// A simulator that serves for hours keeps no frame log, only the counts.
TEST(simFeed, KeepsNoFramesWhenToldNotTo) {
    qvxsim::Options options;
    options.keepFrames = false;
    qvxsim::Simulator sim(options);
    EXPECT_EQ(sim.Feed(ReadRequest(0x0061)).size(), 1u);
    EXPECT_TRUE(sim.ReceivedFrames().empty());
    EXPECT_EQ(sim.RequestCount(0x0061), 1u);
}

TEST(simFeed, AnswersBytesWithoutAPty) {
    qvxsim::Simulator sim;
    const Bytes deviceType = ReadReply(0x0061, {0x00, 0x3A});
    EXPECT_EQ(sim.Feed(ReadRequest(0x0061)), std::vector<Bytes>{deviceType});

    // A frame in two pieces is answered once it is whole; stray bytes go.
    const Bytes request = ReadRequest(0x0061);
    EXPECT_TRUE(sim.Feed({0x00, request[0], request[1]}).empty());
    EXPECT_EQ(sim.Feed({request[2], request[3]}), std::vector<Bytes>{deviceType});

    // Writes change the state; a silent request still counts, with no reply.
    EXPECT_EQ(sim.Feed(WriteRequest(0x0601, {7})), std::vector<Bytes>{ReadReply(0x0601, {7})});
    EXPECT_EQ(sim.GetValue(0x0601), 7u);
    sim.SetFault(0x0061, {FaultKind::Silence});
    // A list with one empty reply says that a request was handled in silence; the empty list
    // further up says that no request was complete yet.
    EXPECT_EQ(sim.Feed(ReadRequest(0x0061)), std::vector<Bytes>{Bytes{}});
    // The read sent whole, the read in two pieces and the silenced one; the write went to another
    // point.
    EXPECT_EQ(sim.RequestCount(0x0061), 3u);
}

TEST(simPty, ClientMayCloseAndReopenBetweenTransactions) {
    qvxsim::Simulator sim;
    ASSERT_TRUE(sim.Start());
    // Each round takes both the lock and the exclusive mode afresh, so neither may outlive the
    // close of the port before it.
    for (int i = 0; i < 3; ++i) {
        Port port(sim.TerminalPath());
        ASSERT_TRUE(port.IsOpen());
        // What the PC side takes on every open.
        ASSERT_EQ(flock(port.Fd(), LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ioctl(port.Fd(), TIOCEXCL), 0);
        EXPECT_EQ(Hex(port.Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A}))) << "open " << i;
    }
    // With the port closed, the serving thread waits without spinning.
    timespec before{}, after{};
    // This clock adds up the time of the whole process, and the test's own thread sleeps. A
    // spinning thread would use nearly 500 ms; the limit of 200 leaves room for ordinary wake-ups.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(milliseconds(500));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 200.0);
}

TEST(simPty, PortEntryAppearsReplacesAStaleOneAndGoes) {
    TempDir dir;
    const std::string entry = dir.Path() + "/com7";
    // The link leads nowhere, as after a simulator that ended without cleaning up. Start has to
    // replace it and not fail because the name is taken.
    ASSERT_EQ(symlink("/dev/pts/does-not-exist", entry.c_str()), 0);
    {
        qvxsim::Simulator sim({.comNumber = 7, .portsDir = dir.Path()});
        ASSERT_TRUE(sim.Start());
        EXPECT_EQ(sim.PortEntryPath(), entry);
        EXPECT_EQ(LinkTarget(entry), sim.TerminalPath());
        Port port(entry);
        EXPECT_EQ(Hex(port.Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
        sim.Stop();
        EXPECT_FALSE(EntryExists(entry));
        ASSERT_TRUE(sim.Start());
        EXPECT_EQ(LinkTarget(entry), sim.TerminalPath());
    }
    EXPECT_FALSE(EntryExists(entry)) << "removed on destruction";

    // Without a directory in the options, $VESK_PORTS_DIR is used and made.
    const std::string envDir = dir.Path() + "/env/ports";
    setenv("VESK_PORTS_DIR", envDir.c_str(), 1);
    qvxsim::Options opts;
    opts.comNumber = 3;
    qvxsim::Simulator sim(opts);
    bool started = sim.Start();
    // Removed before the ASSERT, which would otherwise leave the variable set for later tests when
    // it fails.
    unsetenv("VESK_PORTS_DIR");
    ASSERT_TRUE(started);
    EXPECT_EQ(sim.PortEntryPath(), envDir + "/com3");
    EXPECT_EQ(LinkTarget(envDir + "/com3"), sim.TerminalPath());
}

TEST(simPty, ClosePtyHangsUpTheClient) {
    TempDir dir;
    qvxsim::Simulator sim({.comNumber = 4, .portsDir = dir.Path()});
    ASSERT_TRUE(sim.Start());
    Port port(sim.TerminalPath());
    ASSERT_EQ(Hex(port.Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));

    sim.ClosePty();
    EXPECT_FALSE(sim.Running());
    EXPECT_FALSE(EntryExists(sim.PortEntryPath()));
    pollfd p{port.Fd(), POLLIN, 0};
    // poll reports POLLHUP and POLLERR even though only POLLIN was asked for. The 2 s limit keeps
    // a missing hang-up from blocking the test for good.
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR)) << p.revents;
    uint8_t b;
    ssize_t r = read(port.Fd(), &b, 1);
    EXPECT_TRUE(r == 0 || (r < 0 && errno == EIO)) << r << " " << std::strerror(errno);

    // Plugged in again: a new terminal that answers.
    ASSERT_TRUE(sim.Start());
    Port again(sim.PortEntryPath());
    EXPECT_EQ(Hex(again.Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
}

TEST(simPty, ClosePtyFaultHangsUpOnTheRequest) {
    qvxsim::Simulator sim;
    ASSERT_TRUE(sim.Start());
    sim.SetFault(0x0068, {FaultKind::ClosePty});
    Port port(sim.TerminalPath());
    EXPECT_EQ(Hex(port.Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
    port.Send(ReadRequest(0x0068));
    pollfd p{port.Fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    EXPECT_TRUE(p.revents & POLLHUP) << p.revents;
    uint8_t b;
    EXPECT_LE(read(port.Fd(), &b, 1), 0);
    EXPECT_FALSE(sim.Running());
    EXPECT_EQ(sim.RequestCount(0x0068), 1u);
}

TEST(simPty, PacingAndLatencyHoldTheReplyBack) {
    // At 1200 baud a byte takes 8.3 ms: the 4-byte request and the 6-byte
    // reply take 83 ms on the line, after a 100 ms latency.
    qvxsim::Options opts;
    opts.paceBaud = 1200;
    opts.replyLatencyMs = 100;
    qvxsim::Simulator sim(opts);
    ASSERT_TRUE(sim.Start());
    Port port(sim.TerminalPath());
    auto start = Clock::now();
    EXPECT_EQ(Hex(port.Transact(ReadRequest(0x0061))), Hex(ReadReply(0x0061, {0x00, 0x3A})));
    // A byte is 10 bits on the line, so it takes 10 / 1200 s = 8.33 ms; ten bytes take 83 ms, and
    // the latency adds 100. Only a lower bound is checked, since a busy machine may add time.
    EXPECT_GE(ElapsedMs(start), 183);
}

TEST(simChannels, ValuesDriftUnlessFrozenOrSet) {
    qvxsim::Simulator sim;
    ASSERT_TRUE(sim.Start());
    // Setting a channel takes it out of the drift: it still holds 7.25 at the end, while its
    // neighbours move.
    sim.SetFloat(0x0901, 7.25f);
    float a = sim.GetFloat(0x0900), b = sim.GetFloat(0x0910);
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_NE(sim.GetFloat(0x0900), a);
    EXPECT_NE(sim.GetFloat(0x0910), b);
    EXPECT_GT(a, 4.0f);
    EXPECT_LT(a, 20.0f);
    EXPECT_EQ(sim.GetFloat(0x0901), 7.25f);

    sim.FreezeChannels(true);
    Port port(sim.TerminalPath());
    Bytes first = port.Transact(ReadRequest(0x0900));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(Hex(port.Transact(ReadRequest(0x0900))), Hex(first));
    // Two reads without any reply would be equal as well. Eight bytes are the count, two point
    // bytes, a four-byte float and the checksum, so a value did arrive.
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(sim.GetFloat(0x0901), 7.25f);
}
