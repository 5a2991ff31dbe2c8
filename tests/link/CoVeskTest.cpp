// The link component as a client sees it: registered with vesk-regsvr,
// created by program identifier, driven through its function table, against
// the simulated gateway on a pseudo-terminal.
#include "link/TraceLine.h"
#include "link/vesk_com.h"
#include "platform/com/ClassRegistry.h"
#include "sim/QvxSimulator.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <glib.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using qvxsim::Fault;
using qvxsim::FaultKind;

namespace {

long Ms(Clock::duration d) { return long(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char templ[] = "/tmp/vesk-link-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        setenv("VESK_COM_REGISTRY", (dir + "/classes.reg").c_str(), 1);
        setenv("VESK_PORTS_DIR", (dir + "/ports").c_str(), 1);
        const std::string command = std::string(VESK_REGSVR) + " " VESK_COM_LIBRARY " > /dev/null";
        ASSERT_EQ(system(command.c_str()), 0);
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        CoUninitialize();
        fs::remove_all(dir);
    }
    std::string dir;
};

Environment* g_env = static_cast<Environment*>(::testing::AddGlobalTestEnvironment(new Environment));

ICoVesk* Create()
{
    CLSID clsid{};
    if (CLSIDFromProgID("vesk_com.CoVesk", &clsid) != S_OK)
        return nullptr;
    ICoVesk* link = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_ICoVesk, reinterpret_cast<void**>(&link)) != S_OK)
        return nullptr;
    return link;
}

class CoVeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvxsim::Options options;
        options.comNumber = 1;
        options.portsDir = g_env->dir + "/ports";
        sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(sim->Start());
        sim->FreezeChannels(true);
        link = Create();
        ASSERT_NE(link, nullptr);
        link->put_port(1);
        link->put_baud(19200);
    }
    void TearDown() override
    {
        if (link)
            link->Release();
        sim.reset();
    }

    std::unique_ptr<qvxsim::Simulator> sim;
    ICoVesk* link = nullptr;
    BYTE code = 0xEE;
};

TEST_F(CoVeskTest, TypedReadsOfEveryKind)
{
    sim->SetValue(0x0503, 7);
    sim->SetValue(0x0069, 0x0201);
    sim->SetValue(0x006A, 0xABCDEF);
    sim->SetFloat(0x0606, -2.25f);
    sim->SetBytes(0x006B, {'T', 'A', 'G', '-', '0', '0', '4', '2'});

    BYTE u8 = 0;
    EXPECT_EQ(link->ReadU8(0x0503, &u8, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(u8, 7);
    USHORT u16 = 0;
    EXPECT_EQ(link->ReadU16(0x0069, &u16, &code), S_OK);
    EXPECT_EQ(u16, 0x0201);
    UINT u24 = 0;
    EXPECT_EQ(link->ReadU24(0x006A, &u24, &code), S_OK);
    EXPECT_EQ(u24, 0xABCDEFu);
    float f = 0;
    EXPECT_EQ(link->ReadFloat(0x0606, &f, &code), S_OK);
    EXPECT_EQ(f, -2.25f);
    // A 32-bit read of the float point hands out its bit pattern.
    UINT u32 = 0;
    EXPECT_EQ(link->ReadU32(0x0606, &u32, &code), S_OK);
    EXPECT_EQ(u32, 0xC0100000u);
    EXPECT_EQ(code, 0);

    BYTE size = 8;
    BYTE* block = nullptr;
    EXPECT_EQ(link->ReadBytes(0x006B, &size, &block, &code), S_OK);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), "TAG-0042");
    CoTaskMemFree(block);

    // Asking for no data still exchanges frames, and still hands out a block.
    sim->ClearReceivedFrames();
    size = 0;
    block = nullptr;
    EXPECT_EQ(link->ReadBytes(0x006B, &size, &block, &code), S_OK);
    EXPECT_EQ(size, 0);
    EXPECT_NE(block, nullptr);
    CoTaskMemFree(block);
    EXPECT_EQ(sim->ReceivedFrames().size(), 1u);
}

TEST_F(CoVeskTest, TypedWritesOfEveryKind)
{
    EXPECT_EQ(link->WriteU8(0x0503, 9, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sim->GetValue(0x0503), 9u);
    EXPECT_EQ(link->WriteU16(0x0069, 0x0305, &code), S_OK);
    EXPECT_EQ(sim->GetValue(0x0069), 0x0305u);
    EXPECT_EQ(link->WriteFloat(0x0606, 1.5f, &code), S_OK);
    EXPECT_EQ(sim->GetFloat(0x0606), 1.5f);
    EXPECT_EQ(link->WriteU32(0x0606, 0x40490FDBu, &code), S_OK);
    EXPECT_FLOAT_EQ(sim->GetFloat(0x0606), 3.14159274f);
    BYTE tag[8] = {'N', 'E', 'W', ' ', 'T', 'A', 'G', ' '};
    EXPECT_EQ(link->WriteBytes(0x006B, 8, tag, &code), S_OK);
    EXPECT_EQ(sim->GetBytes(0x006B), std::vector<uint8_t>(tag, tag + 8));

    // Only bits 0-23 of a 24-bit write are sent, most significant first.
    sim->ClearReceivedFrames();
    EXPECT_EQ(link->WriteU24(0x006A, 0xFF123456u, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sim->GetValue(0x006A), 0x123456u);
    const auto frames = sim->ReceivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (std::vector<uint8_t>{0x86, 0x00, 0x6A, 0x12, 0x34, 0x56, 0x74}));
    // The float write leaves the line as the byte vector the protocol fixes.
    sim->ClearReceivedFrames();
    EXPECT_EQ(link->WriteFloat(0x0606, 1.5f, &code), S_OK);
    EXPECT_EQ(sim->ReceivedFrames().at(0), (std::vector<uint8_t>{0x87, 0x06, 0x06, 0x3F, 0xC0, 0x00, 0x00, 0x6E}));
}

TEST_F(CoVeskTest, DeviceErrorRepliesArePassedOn)
{
    struct Case {
        uint16_t point;
        bool write;
        uint8_t expected;
    };
    const Case cases[] = {{0x0017, false, 60}, {0x001A, true, 61}, {0x7777, false, 62}};
    for (const Case& c : cases) {
        code = 0;
        BYTE u8 = 0;
        UINT u24 = 0;
        const HRESULT hr = c.write ? link->WriteU24(c.point, 1, &code) : link->ReadU8(c.point, &u8, &code);
        EXPECT_EQ(hr, S_OK) << c.point;
        EXPECT_EQ(code, c.expected) << c.point;
        (void)u24;
    }
}

TEST_F(CoVeskTest, RetriesWithPausesOnEveryKindOfFailure)
{
    struct Case {
        const char* what;
        Fault fault;
        uint8_t expected;
    };
    const Case cases[] = {
        {"silence", {FaultKind::Silence}, VESK_RC_NO_DATA},
        {"error reply", {FaultKind::ErrorCode, 3}, 3},
        {"bad checksum", {FaultKind::BadChecksum}, VESK_RC_CHECKSUM},
        {"cut short", {FaultKind::Truncated, 0, 1}, VESK_RC_PARTIAL},
    };
    link->put_retries(2);
    for (const Case& c : cases) {
        sim->ClearFaults();
        sim->SetFault(0x0061, c.fault);
        const unsigned before = sim->RequestCount(0x0061);
        USHORT value = 0xEEEE;
        const auto start = Clock::now();
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK) << c.what;
        const long elapsed = Ms(Clock::now() - start);
        EXPECT_EQ(code, c.expected) << c.what;
        EXPECT_EQ(value, 0) << c.what;  // a failed read hands out 0
        EXPECT_EQ(sim->RequestCount(0x0061) - before, 3u) << c.what;
        // Three response delays and two 500 ms pauses at the least; silence
        // adds the 500 ms first-byte time-out to each attempt.
        EXPECT_GE(elapsed, 3 * 20 + 2 * 500) << c.what;
        EXPECT_LT(elapsed, 6000) << c.what;
    }
}

// Only the bytes that arrived are judged. A reply of 0x9000 cut to 05 00 61 90
// is the dangerous case: with the missing two bytes guessed as copies of the
// count byte (05 05) the checksum would come out right, giving 0x9005.
TEST_F(CoVeskTest, CutShortReplyIsPartialAndNeverAValue)
{
    sim->SetValue(0x0061, 0x9000);
    for (unsigned cut = 1; cut <= 5; ++cut) {
        sim->SetFault(0x0061, {FaultKind::Truncated, 0, cut});
        USHORT value = 0xEEEE;
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK) << cut;
        EXPECT_EQ(code, VESK_RC_PARTIAL) << cut;
        EXPECT_EQ(value, 0) << cut;
    }
    // Through a tunnel: the outer frame cut short, and the inner one.
    sim->ClearFaults();
    sim->SetTunnelPoint(0x0100);
    link->put_tunnel(0x0100);
    const std::pair<int, uint8_t> tunnelled[] = {{0x0100, VESK_RC_PARTIAL}, {0x0061, VESK_RC_TUNNEL_PARTIAL}};
    for (auto [point, expected] : tunnelled) {
        sim->ClearFaults();
        sim->SetFault(point, {FaultKind::Truncated, 0, 2});
        USHORT value = 0xEEEE;
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK) << point;
        EXPECT_EQ(code, expected) << point;
        EXPECT_EQ(value, 0) << point;
    }
}

TEST_F(CoVeskTest, RetriesZeroMeansOneAttemptWithoutPause)
{
    sim->SetFault(0x0061, {FaultKind::ErrorCode, 3});
    USHORT value = 0;
    const auto start = Clock::now();
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_LT(Ms(Clock::now() - start), 450);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(sim->RequestCount(0x0061), 1u);
}

TEST_F(CoVeskTest, SucceedsOnTheThirdAttempt)
{
    link->put_retries(3);
    Fault fault{FaultKind::Silence};
    fault.times = 2;
    sim->SetFault(0x0061, fault);
    USHORT value = 0;
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value, 58);
    EXPECT_EQ(sim->RequestCount(0x0061), 3u);
}

TEST_F(CoVeskTest, WrongDataLengthGives136AndValueZero)
{
    Fault fault{FaultKind::WrongLength};
    fault.count = 3;
    sim->SetFault(0x0061, fault);
    USHORT value = 0xEEEE;
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(code, VESK_RC_PAYLOAD);
    EXPECT_EQ(value, 0);
}

TEST_F(CoVeskTest, OverlongWriteIsRefusedWithoutOpeningThePort)
{
    link->put_port(77);  // no such port: opening it would fail
    BYTE data[125] = {};
    EXPECT_EQ(link->WriteBytes(0x006D, 125, data, &code), S_OK);
    EXPECT_EQ(code, VESK_RC_PAYLOAD);
    link->put_tunnel(0x0100);
    EXPECT_EQ(link->WriteBytes(0x006D, 121, data, &code), S_OK);
    EXPECT_EQ(code, VESK_RC_TUNNEL_PAYLOAD);
    EXPECT_TRUE(sim->ReceivedFrames().empty());
}

TEST_F(CoVeskTest, TunnelledReadThroughTheSimulator)
{
    sim->SetTunnelPoint(0x0100);
    link->put_tunnel(0x0100);
    USHORT value = 0;
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value, 58);
    EXPECT_EQ(sim->ReceivedFrames().at(0), (std::vector<uint8_t>{0x87, 0x01, 0x00, 0x03, 0x00, 0x61, 0x9C, 0x78}));
}

TEST_F(CoVeskTest, ExclusiveHoldsThePortAgainstASecondInstance)
{
    ICoVesk* other = Create();
    ASSERT_NE(other, nullptr);
    other->put_port(1);
    other->put_baud(19200);

    link->put_exclusive(1);
    USHORT value = 0;
    ASSERT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    // Held: also a process running as root is kept out.
    EXPECT_EQ(other->ReadU16(0x0061, &value, &code), VESK_E_OPEN);
    EXPECT_EQ(other->Check(), VESK_E_OPEN);
    EXPECT_EQ(link->Check(), S_OK);

    link->put_exclusive(0);  // closes at once
    EXPECT_EQ(other->Check(), S_OK);
    EXPECT_EQ(other->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(value, 58);
    // Without exclusive use the port is closed after every call.
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(other->Check(), S_OK);
    other->Release();
}

TEST_F(CoVeskTest, PortErrors)
{
    USHORT value = 0;
    link->put_port(77);  // neither a ports entry nor /dev/ttyS76
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), VESK_E_NO_PORT);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(link->Check(), VESK_E_NO_PORT);

    ICoVesk* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->ReadU16(0x0061, &value, &code), VESK_E_FAIL);
    EXPECT_EQ(fresh->Check(), VESK_E_FAIL);
    fresh->put_port(1);
    EXPECT_EQ(fresh->Check(), VESK_E_FAIL);  // baud still unset
    fresh->put_baud(19200);
    EXPECT_EQ(fresh->Check(), S_OK);
    fresh->Release();
}

// A port the user may not open is a system error carrying the errno (shown
// as "Permission denied"), not VESK_E_OPEN: nobody else holds it. Root opens
// any device, so the open is made in a child that has given up root.
TEST_F(CoVeskTest, PortTheUserMayNotOpenIsASystemError)
{
    char templ[] = "/tmp/vesk-denied-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string dir = templ;
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string device = dir + "/com5";
    ASSERT_EQ(close(open(device.c_str(), O_CREAT | O_WRONLY, 0)), 0);  // no permissions at all
    link->put_port(5);

    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    if (child == 0) {
        setenv("VESK_PORTS_DIR", dir.c_str(), 1);
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
                _exit(2);
        }
        const HRESULT hr[2] = {link->Check(), link->WriteU8(0x0503, 1, &code)};
        _exit(write(result[1], hr, sizeof hr) == sizeof hr ? 0 : 3);
    }
    close(result[1]);
    HRESULT hr[2] = {S_OK, S_OK};
    const bool got = read(result[0], hr, sizeof hr) == sizeof hr;
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove_all(dir);
    ASSERT_TRUE(got) << "child status " << status;
    EXPECT_EQ(hr[0], VeskSystemError(EACCES)) << std::hex << hr[0];
    EXPECT_EQ(hr[1], VeskSystemError(EACCES)) << std::hex << hr[1];
}

TEST_F(CoVeskTest, VanishedPortGivesAnErrorNotAHang)
{
    link->put_retries(3);
    sim->SetFault(0x0061, {FaultKind::ClosePty});
    USHORT value = 0;
    const auto start = Clock::now();
    const HRESULT hr = link->ReadU16(0x0061, &value, &code);
    EXPECT_TRUE(hr != S_OK || code != 0) << std::hex << hr;
    EXPECT_LT(Ms(Clock::now() - start), 6000);
    // The port is gone for good now.
    code = 0;
    const HRESULT again = link->ReadU16(0x0061, &value, &code);
    EXPECT_TRUE(again != S_OK || code != 0) << std::hex << again;
}

// In exclusive use the port stays open between calls. A call that finds it
// hung up (adapter unplugged, between calls or during the call) closes it,
// so Check reports the loss and a later call opens the port afresh once the
// device is back.
TEST_F(CoVeskTest, ExclusivePortRecoversAfterAHangUp)
{
    // A number with no /dev/ttyS device behind it: while the entry is gone,
    // so is the port.
    constexpr BYTE kCom = 99;
    qvxsim::Options options;
    options.comNumber = kCom;
    options.portsDir = g_env->dir + "/ports";
    sim = std::make_unique<qvxsim::Simulator>(options);
    ASSERT_TRUE(sim->Start());
    link->put_port(kCom);
    link->put_exclusive(1);
    link->put_retries(3);
    for (const bool midCall : {false, true}) {
        SCOPED_TRACE(midCall ? "during a call" : "between calls");
        USHORT value = 0;
        ASSERT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
        if (midCall)
            sim->SetFault(0x0061, {FaultKind::ClosePty});
        else
            sim->ClosePty();
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), VeskSystemError(EIO));
        EXPECT_EQ(link->Check(), VESK_E_NO_PORT);

        sim->ClearFaults();
        ASSERT_TRUE(sim->Start());
        EXPECT_EQ(link->Check(), S_OK);
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, 58);
    }
}

// A reply that comes after the first-byte time-out is still on its way when
// the next request goes out; that request reads past it to its own reply,
// whether the late one differs in the outer point or only in the tunnelled one.
TEST_F(CoVeskTest, LateReplyIsReadPastByTheNextRequest)
{
    for (const USHORT tunnel : {USHORT(0), USHORT(0x0100)}) {
        SCOPED_TRACE(tunnel);
        sim->SetTunnelPoint(tunnel);
        link->put_tunnel(tunnel);
        Fault late{FaultKind::Delay};
        late.delayMs = 600;  // past the 500 ms first-byte time-out
        late.times = 1;
        sim->SetFault(0x0061, late);
        USHORT value = 0;
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
        EXPECT_EQ(code, VESK_RC_NO_DATA);
        EXPECT_EQ(link->ReadU16(0x0068, &value, &code), S_OK);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, 0x0102);
        sim->ClearFaults();
    }
}

// The process's trace ring through ICoVeskTrace, as the program's trace window reads it.
std::vector<VeskTraceFrame> TraceSince(ICoVesk* link, uint64_t after)
{
    ICoVeskTrace* trace = nullptr;
    if (link->QueryInterface(IID_ICoVeskTrace, reinterpret_cast<void**>(&trace)) != S_OK)
        return {};
    std::vector<VeskTraceFrame> frames(64);
    ULONG count = 0;
    trace->ReadFrames(after, ULONG(frames.size()), frames.data(), &count);
    trace->Release();
    frames.resize(count);
    return frames;
}

uint64_t LastTraced(ICoVesk* link)
{
    ICoVeskTrace* trace = nullptr;
    uint64_t last = 0;
    if (link->QueryInterface(IID_ICoVeskTrace, reinterpret_cast<void**>(&trace)) == S_OK) {
        trace->get_lastSequence(&last);
        trace->Release();
    }
    return last;
}

std::vector<uint8_t> BytesOf(const VeskTraceFrame& f) { return {f.data, f.data + f.size}; }

// Each attempt is a TX line with the bytes the device received, then its
// outcome: the reply with its result code, a time-out, or a late reply read past.
TEST_F(CoVeskTest, TraceShowsEveryAttemptAndItsOutcome)
{
    struct Line {
        uint8_t kind;
        uint8_t code;
        uint8_t attempt;
    };
    struct Case {
        const char* what;
        Fault fault;
        BYTE retries;
        std::vector<Line> lines;
    };
    Fault twoErrors{FaultKind::ErrorCode, 3};
    twoErrors.times = 2;
    Fault late{FaultKind::Delay};
    late.delayMs = 600;  // past the 500 ms first-byte time-out
    late.times = 1;
    const Case cases[] = {
        {"answered", {}, 0, {{VESK_TRACE_TX, 0, 1}, {VESK_TRACE_RX, 0, 1}}},
        {"answered at the third try",
         twoErrors,
         3,
         {{VESK_TRACE_TX, 0, 1},
          {VESK_TRACE_RX, 3, 1},
          {VESK_TRACE_TX, 0, 2},
          {VESK_TRACE_RX, 3, 2},
          {VESK_TRACE_TX, 0, 3},
          {VESK_TRACE_RX, 0, 3}}},
        {"bad checksum", {FaultKind::BadChecksum}, 0, {{VESK_TRACE_TX, 0, 1}, {VESK_TRACE_RX, VESK_RC_CHECKSUM, 1}}},
        {"silent", {FaultKind::Silence}, 0, {{VESK_TRACE_TX, 0, 1}, {VESK_TRACE_TIMEOUT, VESK_RC_NO_DATA, 1}}},
        // The late reply to 0x0061 arrives while 0x0068 is read.
        {"late",
         late,
         0,
         {{VESK_TRACE_TX, 0, 1},
          {VESK_TRACE_TIMEOUT, VESK_RC_NO_DATA, 1},
          {VESK_TRACE_TX, 0, 1},
          {VESK_TRACE_LATE, 0, 0},
          {VESK_TRACE_RX, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim->ClearFaults();
        sim->SetFault(0x0061, c.fault);
        sim->ClearReceivedFrames();
        link->put_retries(c.retries);
        const uint64_t before = LastTraced(link);
        USHORT value = 0;
        link->ReadU16(0x0061, &value, &code);
        if (c.fault.kind == FaultKind::Delay)
            link->ReadU16(0x0068, &value, &code);

        const std::vector<VeskTraceFrame> frames = TraceSince(link, before);
        ASSERT_EQ(frames.size(), c.lines.size());
        std::vector<std::vector<uint8_t>> sent;
        for (size_t i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frames[i].sequence, before + 1 + i);
            EXPECT_EQ(frames[i].port, 1);
            EXPECT_EQ(frames[i].kind, c.lines[i].kind);
            EXPECT_EQ(frames[i].vesk_code, c.lines[i].code);
            EXPECT_EQ(frames[i].attempt, c.lines[i].attempt);
            if (i > 0) {
                EXPECT_GE(frames[i].timeUs, frames[i - 1].timeUs);
            }
            if (frames[i].kind == VESK_TRACE_TX)
                sent.push_back(BytesOf(frames[i]));
            // A time-out has no bytes; a reply, late or not, has its own.
            EXPECT_EQ(frames[i].size == 0, frames[i].kind == VESK_TRACE_TIMEOUT);
        }
        EXPECT_EQ(sent, sim->ReceivedFrames());
    }
    sim->ClearFaults();
}

// VESK_TRACE appends one line per frame; a file that cannot be written is
// reported once and the transfers go on as before.
TEST_F(CoVeskTest, TraceFileGetsOneLinePerFrameAndAFailingFileIsReportedOnce)
{
    const std::string path = g_env->dir + "/trace.txt";
    {
        std::ofstream(path) << "kept\n";  // appended to, never truncated
    }
    setenv("VESK_TRACE", path.c_str(), 1);
    const uint64_t before = LastTraced(link);
    USHORT value = 0;
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(link->WriteU8(0x0503, 4, &code), S_OK);
    const std::vector<VeskTraceFrame> frames = TraceSince(link, before);
    ASSERT_EQ(frames.size(), 4u);
    std::vector<std::string> expected{"kept"};
    for (const VeskTraceFrame& f : frames)
        expected.push_back(FormatTraceLine(f));
    std::vector<std::string> lines;
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_NE(lines[1].find("  COM1  TX       03 00 61 9C  attempt 1"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("  COM1  RX       05 00 61 00 3A "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("  code 0, attempt 1"), std::string::npos) << lines[2];

    setenv("VESK_TRACE", (g_env->dir + "/no such folder/trace.txt").c_str(), 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
        EXPECT_EQ(code, 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("VESK_TRACE");
    EXPECT_NE(err.find("no such folder/trace.txt"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// The trace file's problem as a program's window asks for it.
std::string TraceFileProblem(ICoVesk* link)
{
    ICoVeskTrace* trace = nullptr;
    if (link->QueryInterface(IID_ICoVeskTrace, reinterpret_cast<void**>(&trace)) != S_OK)
        return "no ICoVeskTrace";
    char text[512];
    ULONG length = 0;
    EXPECT_EQ(trace->ReadFileProblem(sizeof text, text, &length), S_OK);
    trace->Release();
    EXPECT_EQ(std::strlen(text), length);
    return text;
}

// Only a regular file is traced to: a FIFO (with or without a reader), a
// symbolic link (not followed, even to a regular file) or a device is refused
// at once, told once on standard error and to the window, and the transfers
// go on without waiting for it. A new file is the user's own.
TEST_F(CoVeskTest, TraceFileIsARegularFileOfTheUsersOwnAndNeverHoldsUpATransfer)
{
    const std::string dir = g_env->dir + "/trace-kinds";
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/trace.fifo";
    const std::string withReader = dir + "/read.fifo";
    const std::string regular = dir + "/real.txt";
    const std::string linked = dir + "/link.txt";
    const std::string device = dir + "/full";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(withReader.c_str(), 0600), 0);
    const int reader = open(withReader.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::ofstream(regular) << "kept\n";
    std::filesystem::create_symlink(regular, linked);
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const std::pair<std::string, std::string> cases[] = {
        {fifo, fifo + ": it is a FIFO, not a regular file"},
        {withReader, withReader + ": it is a FIFO, not a regular file"},
        {linked, linked + ": it is a symbolic link, which is not followed"},
        {device, device + ": it is a character device, not a regular file"},
    };
    USHORT value = 0;
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        setenv("VESK_TRACE", path.c_str(), 1);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
            EXPECT_EQ(code, 0);
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "vesk_com: cannot open the trace file " + why + "; tracing to it stops\n");
        EXPECT_EQ(TraceFileProblem(link), "cannot open the trace file " + why + "; tracing to it stops");
    }
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing went into the FIFO
    close(reader);
    std::ifstream in(regular);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
    EXPECT_TRUE(std::filesystem::is_symlink(linked));

    const std::string fresh = dir + "/fresh.txt";
    setenv("VESK_TRACE", fresh.c_str(), 1);
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    EXPECT_EQ(TraceFileProblem(link), "");
    unsetenv("VESK_TRACE");
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_GT(st.st_size, 0);
}

TEST_F(CoVeskTest, WaitDispatchesPendingEvents)
{
    int ticks = 0;
    const guint source = g_timeout_add(
        5, [](gpointer data) -> gboolean { return ++*static_cast<int*>(data), G_SOURCE_CONTINUE; }, &ticks);
    link->put_responseDelay(200);
    USHORT value = 0;
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    g_source_remove(source);
    EXPECT_GE(ticks, 10);
}

// A late reply keeps the thread's events going: a timer armed while the link
// waits for the reply fires on time, and the call's answer is the same as
// without the delay.
TEST_F(CoVeskTest, LateReplyLetsATimerArmedDuringTheWaitFireOnTime)
{
    struct Probe {
        Clock::time_point armed, due, fired;
        bool hasFired = false;
    } probe;
    Fault late{FaultKind::Delay};
    late.delayMs = 450;  // inside the 500 ms first-byte time-out
    sim->SetFault(0x0061, late);
    // The first timer runs during the reply read and arms the second.
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            p->armed = Clock::now();
            p->due = p->armed + std::chrono::milliseconds(100);
            g_timeout_add(
                100,
                [](gpointer data) -> gboolean {
                    auto* p = static_cast<Probe*>(data);
                    p->fired = Clock::now();
                    p->hasFired = true;
                    return G_SOURCE_REMOVE;
                },
                p);
            return G_SOURCE_REMOVE;
        },
        &probe);
    const Clock::time_point start = Clock::now();
    USHORT value = 0;
    EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
    const Clock::time_point returned = Clock::now();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value, 58);
    EXPECT_GE(Ms(returned - start), 450);
    ASSERT_TRUE(probe.hasFired) << "the timer did not run before the reply came";
    EXPECT_LT(probe.fired, returned);
    EXPECT_GE(probe.fired, probe.due);
    // Generous for a busy machine; without dispatch it would be the rest of the wait.
    EXPECT_LE(Ms(probe.fired - probe.due), 30);
}

// A handler run during the wait may open a modal dialog, a loop of its own
// inside the link's wait. The wait's source must not keep that loop busy
// once it is due (the delay over, the reply in): the dialog's events and
// timers run, the dialog ends when its own timer says so, and then the call
// ends with the device's answer.
TEST_F(CoVeskTest, ModalLoopOpenedDuringTheWaitRunsAndTheCallEndsAfterIt)
{
    struct Case {
        const char* name;
        USHORT responseDelayMs;
        unsigned replyLateMs;
    };
    for (const Case c : {Case{"during the response delay", 20, 0}, Case{"during a late reply", 0, 150}}) {
        SCOPED_TRACE(c.name);
        link->put_responseDelay(c.responseDelayMs);
        if (c.replyLateMs) {
            Fault late{FaultKind::Delay};
            late.delayMs = c.replyLateMs;
            sim->SetFault(0x0061, late);
        } else {
            sim->ClearFaults();
        }
        struct Dialog {
            GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
            int ticks = 0;
            bool endedByItsTimer = false;
            guint end = 0, guard = 0;  // 0 once run
        } dialog;
        // 5 ms into the wait the "dialog" opens and runs for 400 ms, well past
        // the delay and the reply; a guard above every priority ends it if
        // nothing else can.
        g_timeout_add(
            5,
            [](gpointer data) -> gboolean {
                auto* d = static_cast<Dialog*>(data);
                const guint ticker = g_timeout_add(
                    10, [](gpointer t) -> gboolean { return ++static_cast<Dialog*>(t)->ticks, G_SOURCE_CONTINUE; }, d);
                d->end = g_timeout_add(
                    400,
                    [](gpointer t) -> gboolean {
                        auto* d = static_cast<Dialog*>(t);
                        d->end = 0;
                        d->endedByItsTimer = true;
                        g_main_loop_quit(d->loop);
                        return G_SOURCE_REMOVE;
                    },
                    d);
                d->guard = g_timeout_add_full(
                    G_PRIORITY_HIGH - 100, 3000,
                    [](gpointer t) -> gboolean {
                        auto* d = static_cast<Dialog*>(t);
                        d->guard = 0;
                        g_main_loop_quit(d->loop);
                        return G_SOURCE_REMOVE;
                    },
                    d, nullptr);
                g_main_loop_run(d->loop);
                g_source_remove(ticker);
                for (guint* id : {&d->end, &d->guard})
                    if (*id)
                        g_source_remove(std::exchange(*id, 0u));
                return G_SOURCE_REMOVE;
            },
            &dialog);
        const Clock::time_point start = Clock::now();
        USHORT value = 0;
        EXPECT_EQ(link->ReadU16(0x0061, &value, &code), S_OK);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, 58);
        EXPECT_GE(Ms(Clock::now() - start), 400);
        EXPECT_TRUE(dialog.endedByItsTimer) << "the wait kept the dialog's loop from its own events";
        EXPECT_GE(dialog.ticks, 20);
        g_main_loop_unref(dialog.loop);
    }
    sim->ClearFaults();
}

// On a thread whose context another thread runs, the waits cannot dispatch
// that context's events; they wait on the line alone and the call works.
TEST_F(CoVeskTest, WaitOnAThreadThatDoesNotRunTheContext)
{
    ASSERT_TRUE(g_main_context_acquire(nullptr));
    HRESULT hr = E_FAIL;
    USHORT value = 0;
    std::thread worker([&] { hr = link->ReadU16(0x0061, &value, &code); });
    worker.join();
    g_main_context_release(nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(value, 58);
}

// The waits dispatch the thread's events. A handler that calls the same
// object meanwhile is refused at once and changes nothing; the call in
// progress ends with its own answer, also when the handler drops the last
// reference to the object.
TEST_F(CoVeskTest, CallFromAHandlerDuringTheWaitIsRefused)
{
    struct Probe {
        ICoVesk* link;
        bool release;
        HRESULT read = S_OK, put = S_OK, check = S_OK;
        USHORT value = 0xEEEE;
        BYTE code = 0xEE;
    };
    for (const bool release : {false, true}) {
        SCOPED_TRACE(release ? "last reference dropped" : "reference kept");
        ICoVesk* object = Create();
        ASSERT_NE(object, nullptr);
        object->put_port(1);
        object->put_baud(19200);
        object->put_responseDelay(200);
        Probe probe{object, release};
        g_timeout_add(
            50,
            [](gpointer data) -> gboolean {
                auto* p = static_cast<Probe*>(data);
                p->read = p->link->ReadU16(0x0068, &p->value, &p->code);
                p->put = p->link->put_port(2);
                p->check = p->link->Check();
                if (p->release)
                    p->link->Release();
                return G_SOURCE_REMOVE;
            },
            &probe);
        USHORT value = 0;
        EXPECT_EQ(object->ReadU16(0x0061, &value, &code), S_OK);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(value, 58);
        EXPECT_EQ(probe.read, VESK_E_PROCEDURE);
        EXPECT_EQ(probe.value, 0);
        EXPECT_EQ(probe.code, 0);
        EXPECT_EQ(probe.put, VESK_E_PROCEDURE);
        EXPECT_EQ(probe.check, VESK_E_PROCEDURE);
        if (!release) {
            BYTE port = 0;
            object->get_port(&port);
            EXPECT_EQ(port, 1);
            object->Release();
        }
    }
    EXPECT_EQ(sim->RequestCount(0x0068), 0u);
}

TEST_F(CoVeskTest, PropertyRules)
{
    ICoVesk* fresh = Create();
    ASSERT_NE(fresh, nullptr);
    UINT baud = 1;
    BYTE port = 1, exclusive = 1, retries = 1;
    USHORT delay = 0, tunnel = 1;
    fresh->get_baud(&baud);
    fresh->get_port(&port);
    fresh->get_responseDelay(&delay);
    fresh->get_exclusive(&exclusive);
    fresh->get_retries(&retries);
    fresh->get_tunnel(&tunnel);
    EXPECT_EQ(baud, 0u);
    EXPECT_EQ(port, 0);
    EXPECT_EQ(delay, 20);
    EXPECT_EQ(exclusive, 0);
    EXPECT_EQ(retries, 0);
    EXPECT_EQ(tunnel, 0);

    EXPECT_EQ(fresh->put_baud(19200), S_OK);
    EXPECT_EQ(fresh->put_baud(12345), S_OK);
    fresh->get_baud(&baud);
    EXPECT_EQ(baud, 19200u);
    for (UINT rate : {110u, 14400u, 56000u, 256000u}) {
        fresh->put_baud(rate);
        fresh->get_baud(&baud);
        EXPECT_EQ(baud, rate);
    }
    const std::pair<USHORT, USHORT> delays[] = {{0, 20}, {20, 20}, {21, 21}, {1000, 1000}};
    for (auto [put, got] : delays) {
        fresh->put_responseDelay(put);
        fresh->get_responseDelay(&delay);
        EXPECT_EQ(delay, got);
    }
    fresh->put_exclusive(2);
    fresh->get_exclusive(&exclusive);
    EXPECT_EQ(exclusive, 1);
    fresh->put_retries(255);
    fresh->get_retries(&retries);
    EXPECT_EQ(retries, 255);
    fresh->Release();
}

TEST_F(CoVeskTest, ExclusivePortSurvivesSameBaudAndClosesOnChange)
{
    ICoVesk* other = Create();
    ASSERT_NE(other, nullptr);
    other->put_port(1);
    other->put_baud(19200);
    link->put_exclusive(1);
    ASSERT_EQ(link->Check(), S_OK);
    link->put_baud(19200);  // same rate: stays open
    EXPECT_EQ(other->Check(), VESK_E_OPEN);
    link->put_baud(9600);  // another rate: closed
    EXPECT_EQ(other->Check(), S_OK);
    ASSERT_EQ(link->Check(), S_OK);
    link->put_port(2);  // another port: closed
    EXPECT_EQ(other->Check(), S_OK);
    other->Release();
}

TEST(CoVeskObject, InterfacesAggregationAndUnloading)
{
    ICoVesk* link = Create();
    ASSERT_NE(link, nullptr);
    void* dispatch = reinterpret_cast<void*>(1);
    EXPECT_EQ(link->QueryInterface(IID_IDispatch, &dispatch), E_NOINTERFACE);
    EXPECT_EQ(dispatch, nullptr);
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ICoVesk* again = nullptr;
    ASSERT_EQ(a->QueryInterface(IID_ICoVesk, reinterpret_cast<void**>(&again)), S_OK);
    ASSERT_EQ(again->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);  // one identity
    a->Release();
    b->Release();
    again->Release();

    void* module = dlopen(VESK_COM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto canUnload = reinterpret_cast<PfnDllCanUnloadNow>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE);
    link->Release();
    EXPECT_EQ(canUnload(), S_OK);

    // Aggregated: the outer object controls the lifetime; it may ask only for IUnknown.
    struct Outer : IUnknown {
        IUnknown* inner = nullptr;
        ULONG refs = 1;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
        {
            if (riid == IID_IUnknown) {
                *ppv = this;
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
        ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    } outer;
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("VESK_COM.COVESK", &clsid), S_OK);
    void* refused = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_ALL, IID_ICoVesk, &refused), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
              S_OK);
    ICoVesk* aggregated = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_ICoVesk, reinterpret_cast<void**>(&aggregated)), S_OK);
    EXPECT_EQ(outer.refs, 2u);  // the inner object's interface counts on the outer object
    IUnknown* identity = nullptr;
    aggregated->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, &outer);
    identity->Release();
    aggregated->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    outer.inner->Release();
    EXPECT_EQ(canUnload(), S_OK);
    dlclose(module);
}

TEST(CoVeskObject, EmbeddedTypeLibraryMatchesTheHeader)
{
    void* module = dlopen(VESK_COM_LIBRARY, RTLD_NOW);
    ASSERT_NE(module, nullptr);
    using Find = const char* (*)(const char*, unsigned, size_t*);
    auto find = reinterpret_cast<Find>(dlsym(module, "VeskModuleResource"));
    ASSERT_NE(find, nullptr);
    size_t size = 0;
    const std::string idl = find("TYPELIB", 1, &size);
    EXPECT_EQ(idl.size(), size);
    auto bare = [](const GUID& g) { std::string s = GuidToString(g); return s.substr(1, s.size() - 2); };
    EXPECT_NE(idl.find("uuid(" + bare(IID_ICoVesk) + ")"), std::string::npos);
    EXPECT_NE(idl.find("uuid(" + bare(IID_ICoVeskTrace) + ")"), std::string::npos);
    EXPECT_NE(idl.find("uuid(" + bare(CLSID_CoVesk) + ")"), std::string::npos);
    EXPECT_NE(idl.find("uuid(" + bare(LIBID_VESK_COMLib) + ")"), std::string::npos);
    // Methods in slot order.
    const char* members[] = {"ReadU8",   "ReadU16",   "ReadU24",   "ReadU32",    "ReadFloat", "ReadBytes",
                             "WriteU8",  "WriteU16",  "WriteU24",  "WriteU32",   "WriteFloat", "WriteBytes",
                             "Check",    "] HRESULT baud", "] HRESULT port", "] HRESULT responseDelay",
                             "] HRESULT exclusive", "] HRESULT retries", "] HRESULT tunnel",
                             "HRESULT ReadFrames", "] HRESULT lastSequence", "HRESULT ReadFileProblem"};
    size_t at = 0;
    for (const char* member : members) {
        const size_t found = idl.find(member, at);
        ASSERT_NE(found, std::string::npos) << member;
        at = found;
    }
    const std::string script = find("REGISTRY", 101, nullptr);
    EXPECT_NE(script.find(GuidToString(CLSID_CoVesk)), std::string::npos);
    EXPECT_STREQ(find("STRING", 100, nullptr), "vesk_com");
    EXPECT_STREQ(static_cast<const char*>(dlsym(module, "vesk_com_version")), "1.4.0.0");
    dlclose(module);
}

// Installed for every user: vesk-regsvr --system writes PREFIX's registration
// with the library's path below PREFIX, so the tree can move and stays usable
// by a user who never registered anything.
TEST(CoVeskObject, SystemRegistrationFollowsAMovedInstallation)
{
    const std::string root = g_env->dir + "/system";
    const std::string lib = root + "/staged/lib/multiarch/vesk_com";
    fs::create_directories(lib);
    fs::copy_file(VESK_COM_LIBRARY, lib + "/libvesk_com.so");
    auto regsvr = [](const std::string& args) {
        const int status = system((std::string(VESK_REGSVR) + " " + args + " > /dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(regsvr("--system " + root + "/staged " VESK_COM_LIBRARY), 1);  // not below the prefix
    ASSERT_EQ(regsvr("--system " + root + "/staged " + lib + "/libvesk_com.so"), 0);
    const std::string file = root + "/staged/share/vesk_com/classes.reg";
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(fs::exists(file + ".lock"));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("@=\"lib/multiarch/vesk_com/libvesk_com.so\""), std::string::npos) << text;
    EXPECT_EQ(text.find(root), std::string::npos) << text;

    fs::rename(root + "/staged", root + "/moved");
    const std::string saved = getenv("VESK_COM_REGISTRY");
    unsetenv("VESK_COM_REGISTRY");
    setenv("XDG_DATA_HOME", (root + "/empty-home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root + "/moved/share").c_str(), 1);
    ICoVesk* link = Create();
    setenv("VESK_COM_REGISTRY", saved.c_str(), 1);
    unsetenv("XDG_DATA_DIRS");
    unsetenv("XDG_DATA_HOME");
    ASSERT_NE(link, nullptr);
    BYTE port = 0;
    EXPECT_EQ(link->get_port(&port), S_OK);
    link->Release();
    void* moved = dlopen((root + "/moved/lib/multiarch/vesk_com/libvesk_com.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(moved, nullptr) << "the moved copy is the one loaded";
    if (moved)
        dlclose(moved);

    ASSERT_EQ(regsvr("-u --system " + root + "/moved " + root + "/moved/lib/multiarch/vesk_com/libvesk_com.so"), 0);
    ClassRegistry left(root + "/moved/share/vesk_com/classes.reg");
    ASSERT_EQ(left.Load(), S_OK);
    EXPECT_FALSE(left.KeyExists("Vesk_com.CoVesk"));
}

// A library deleted with its clone cannot unregister itself: -u of its path
// removes its classes and program identifiers from the user's file, and
// leaves the registrations of other libraries alone.
TEST(CoVeskObject, UnregisteringALibraryThatIsGoneRemovesItsClasses)
{
    const std::string clone = g_env->dir + "/clone";
    fs::create_directories(clone + "/build/lib");
    const std::string lib = clone + "/build/lib/libvesk_com.so";
    fs::copy_file(VESK_COM_LIBRARY, lib);
    const std::string file = g_env->dir + "/clone-classes.reg";
    auto regsvr = [&](const std::string& args) {
        const std::string command =
            "VESK_COM_REGISTRY='" + file + "' " + VESK_REGSVR + " " + args + " > /dev/null 2>&1";
        const int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(regsvr(lib), 0);
    {
        ClassRegistry registry(file);
        ASSERT_EQ(registry.Load(), S_OK);
        registry.SetValue("Other.Thing\\CLSID", "", "{11111111-2222-3333-4444-555555555555}");
        registry.SetValue("CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32", "", "/opt/other.so");
        ASSERT_EQ(registry.Save(), S_OK);
    }
    fs::remove_all(clone);

    EXPECT_EQ(regsvr("-u " + lib), 0);
    ClassRegistry left(file);
    ASSERT_EQ(left.Load(), S_OK);
    EXPECT_FALSE(left.KeyExists("Vesk_com.CoVesk"));
    EXPECT_FALSE(left.KeyExists("Vesk_com.CoVesk.1"));
    EXPECT_FALSE(left.KeyExists("CLSID\\{0E5EB72A-7D85-4724-95A1-114BD4D12F14}"));
    EXPECT_TRUE(left.KeyExists("Other.Thing"));
    EXPECT_TRUE(left.KeyExists("CLSID\\{11111111-2222-3333-4444-555555555555}\\InprocServer32"));
    // Nothing of it is left to remove: a second -u says so.
    EXPECT_EQ(regsvr("-u " + lib), 1);
    EXPECT_EQ(regsvr("-u " + g_env->dir + "/never-there/libvesk_com.so"), 1);
}

}  // namespace
