// COM numbers that name a serial device server: qvx and the link component
// against the real ser2net on loopback, bridging to the simulator's
// pseudo-terminal, by RFC 2217 and as raw TCP; and servers of the test's own
// that refuse, stay silent, close in the middle or delay every segment.
// Every connection goes to 127.0.0.1 (or a name that resolves to loopback).
#include "tests/cli/QvxProcess.h"
#include "tests/cli/Ser2net.h"

#include "engine/PointMap.h"
#include "link/vesk_com.h"
#include "sim/QvxSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>
#include <termios.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The write frames among those the simulator received, in order.
std::vector<std::vector<uint8_t>> Writes(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<std::vector<uint8_t>> writes;
    for (const auto& frame : frames)
        if (!frame.empty() && (frame[0] & 0x80))
            writes.push_back(frame);
    return writes;
}

// qvx as a user runs it, killed should it run past a minute, so that a test
// that would hang fails instead.
QvxResult RunBounded(std::vector<std::string> args)
{
    std::atomic<pid_t> child{-1};
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto deadline = nettest::Clock::now() + std::chrono::seconds(60);
        while (!done && nettest::Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done && child > 0)
            kill(child, SIGKILL);
    });
    QvxResult r = RunQvx(std::move(args), [&](pid_t pid) { child = pid; });
    done = true;
    watchdog.join();
    return r;
}

class NetworkPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = MakeQvxHome("qvx-net-test");
        ASSERT_FALSE(home.empty());

        qvxsim::Options options;
        options.comNumber = 3;
        options.portsDir = home + "/ports";
        sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(sim->Start());
        sim->FreezeChannels(true);
        // Values whose bytes hold 0xFF, which RFC 2217 doubles on the wire.
        sim->SetValue(PT_DEVICE_ID, 0xFFFFFF);
        float preset = 0;
        const uint32_t bits = 0x437FFFFF;
        std::memcpy(&preset, &bits, sizeof preset);
        sim->SetFloat(PT_MODBUS_PRESET, preset);
        sim->SetBytes(PT_TAG, {'P', 0xFF, 'M', 0xFF, 0xFF, 0, 0, 0});
        ASSERT_TRUE(server.Start(home, sim->TerminalPath()))
            << "ser2net did not start (installed by scripts/install-deps.sh):\n" << ReadAll(home + "/ser2net.log");
    }

    void TearDown() override
    {
        server.Stop();
        sim.reset();
        std::filesystem::remove_all(home);
    }

    void Map(unsigned com, const std::string& address)
    {
        const std::string entry = home + "/ports/com" + std::to_string(com);
        std::filesystem::remove(entry);
        std::filesystem::create_symlink(address, entry);
    }

    std::string Upload(const std::string& port, const std::string& name)
    {
        const std::string path = home + "/" + name;
        const QvxResult r = RunBounded({"upload", "--port", port, "-o", path, "--quiet"});
        EXPECT_EQ(r.status, 0) << port << ": " << r.err;
        return ReadAll(path);
    }

    std::string home;
    std::unique_ptr<qvxsim::Simulator> sim;
    nettest::Ser2net server;
};

TEST_F(NetworkPortTest, UploadAndDownloadThroughSer2netAreThoseOfTheLocalLine)
{
    const std::string local = Upload("3", "local.cfg");
    ASSERT_FALSE(local.empty());
    sim->ClearReceivedFrames();
    ASSERT_EQ(RunBounded({"download", home + "/local.cfg", "--port", "3", "--yes", "--quiet"}).status, 0);
    const auto localWrites = Writes(sim->ReceivedFrames());
    ASSERT_FALSE(localWrites.empty());

    for (const std::string& address : {server.Rfc2217(), server.Raw()}) {
        SCOPED_TRACE(address);
        Map(5, address);
        const std::string trace = home + "/trace.log";
        std::filesystem::remove(trace);
        setenv("VESK_TRACE", trace.c_str(), 1);
        EXPECT_EQ(Upload("5", "network.cfg"), local);
        unsetenv("VESK_TRACE");
        // The trace names the server as the port, and no request was tried twice.
        const std::string lines = ReadAll(trace);
        EXPECT_THAT(lines, HasSubstr("  " + address + "  TX "));
        EXPECT_THAT(lines, Not(HasSubstr("COM5")));
        EXPECT_THAT(lines, Not(HasSubstr("attempt 2")));

        sim->ClearReceivedFrames();
        const QvxResult r = RunBounded({"download", home + "/local.cfg", "--port", "5", "--yes", "--quiet"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Writes(sim->ReceivedFrames()), localWrites);
    }
}

TEST_F(NetworkPortTest, CommandsOnLocalAndNetworkPortsTogetherAnswerAlike)
{
    Map(5, server.Rfc2217());
    Map(6, server.Raw());
    // The three names lead to one simulated gateway, which answers one
    // master at a time: the ports take turns, the local one first (a network
    // connection is kept open a moment after its port is done).
    const QvxResult identity = RunBounded({"identity", "--port", "3,5,6", "--jobs", "1"});
    ASSERT_EQ(identity.status, 0) << identity.err;
    // One block per port under its header, the same device behind each.
    const size_t five = identity.out.find("== COM5 ==\n");
    const size_t six = identity.out.find("== COM6 ==\n");
    ASSERT_NE(five, std::string::npos);
    ASSERT_NE(six, std::string::npos);
    const std::string local = identity.out.substr(11, five - 11);
    EXPECT_EQ(identity.out.substr(five + 11, six - five - 11), local);
    EXPECT_EQ(identity.out.substr(six + 11), local);

    Upload("3", "device.cfg");
    const QvxResult compare = RunBounded({"compare", home + "/device.cfg", "--port", "3,5,6", "--jobs", "1"});
    EXPECT_EQ(compare.status, 0) << compare.out << compare.err;
    const QvxResult monitor = RunBounded({"monitor", "--port", "6,5", "--cycles", "1", "--jobs", "1"});
    EXPECT_EQ(monitor.status, 0) << monitor.err;

    // An IPv6 address in brackets, here a relay of the test's own on ::1.
    nettest::LoopbackRelay relay6;
    ASSERT_TRUE(relay6.Start({server.rawPort, 0, -1, true}));
    Map(7, "tcp://[::1]:" + std::to_string(relay6.port));
    const QvxResult overIpv6 = RunBounded({"identity", "--port", "7"});
    EXPECT_EQ(overIpv6.status, 0) << overIpv6.err;
    EXPECT_EQ(overIpv6.out, local);
}

// The component in this process, held open (exclusive) so that the line is
// read while the server has it set.
class Component {
public:
    explicit Component(unsigned port)
    {
        CoInitialize(nullptr);
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID("vesk_com.CoVesk", &clsid), S_OK);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_ICoVesk, reinterpret_cast<void**>(&link)), S_OK);
        if (!link)
            return;
        link->put_baud(19200);
        link->put_port(static_cast<BYTE>(port));
        link->put_exclusive(1);
        link->put_retries(0);
    }
    ~Component()
    {
        if (link)
            link->Release();
        CoUninitialize();
    }
    ICoVesk* link = nullptr;
};

TEST_F(NetworkPortTest, Rfc2217SetsTheLineTo19200Of8N1AndCarries0xFFBothWays)
{
    Map(5, server.Rfc2217());
    Component c(5);
    ASSERT_NE(c.link, nullptr);
    BYTE code = 0xEE;
    UINT id = 0;
    ASSERT_EQ(c.link->ReadU24(PT_DEVICE_ID, &id, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(id, 0xFFFFFFu);

    // ser2net opened the terminal at 9600 7E2; what it has now is the client's.
    const int fd = open(sim->TerminalPath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios line{};
    ASSERT_EQ(tcgetattr(fd, &line), 0);
    close(fd);
    EXPECT_EQ(cfgetospeed(&line), B19200);
    EXPECT_EQ(cfgetispeed(&line), B19200);
    EXPECT_EQ(line.c_cflag & CSIZE, unsigned(CS8));
    EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF), 0u);

    // 0xFF in the request, in the reply and in the checksum.
    ASSERT_EQ(c.link->WriteU24(PT_DEVICE_ID, 0xFF00FF, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sim->GetValue(PT_DEVICE_ID), 0xFF00FFu);
    const std::vector<uint8_t> tag = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_EQ(c.link->WriteBytes(PT_TAG, BYTE(tag.size()), const_cast<BYTE*>(tag.data()), &code), S_OK);
    EXPECT_EQ(code, 0);
    BYTE size = 8;
    BYTE* read = nullptr;
    ASSERT_EQ(c.link->ReadBytes(PT_TAG, &size, &read, &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::vector<uint8_t>(read, read + size), tag);
    CoTaskMemFree(read);
    const auto frames = sim->ReceivedFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), (std::vector<uint8_t>{0x03, 0x00, 0x6B, 0x92}));
}

TEST_F(NetworkPortTest, AServerThatDropsUsForAnotherClientIsAVanishedPort)
{
    Map(6, server.Raw());
    Component c(6);
    ASSERT_NE(c.link, nullptr);
    BYTE code = 0xEE;
    USHORT type = 0;
    ASSERT_EQ(c.link->ReadU16(PT_DEVICE_TYPE, &type, &code), S_OK);
    EXPECT_EQ(type, 58);
    {
        // Another client takes the port; ser2net drops the first.
        const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(server.rawPort);
        ASSERT_EQ(connect(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        // Until ser2net has done so, calls still succeed; then the first
        // failure is the closed connection.
        HRESULT hr = S_OK;
        const auto deadline = nettest::Clock::now() + std::chrono::seconds(10);
        while (hr == S_OK && nettest::Clock::now() < deadline) {
            hr = c.link->ReadU16(PT_DEVICE_TYPE, &type, &code);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(hr, VeskSystemError(ECONNRESET));
        close(other);
    }
    // Free again, the port is opened afresh by the next call.
    HRESULT hr = E_FAIL;
    const auto deadline = nettest::Clock::now() + std::chrono::seconds(10);
    while (hr != S_OK && nettest::Clock::now() < deadline)
        hr = c.link->ReadU16(PT_DEVICE_TYPE, &type, &code);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(code, 0);
}

TEST_F(NetworkPortTest, ThreadsWithContextsOfTheirOwnUseNetworkPortsAtOnce)
{
    // A second simulator and ser2net, so that each thread has a device.
    qvxsim::Options options;
    options.comNumber = 4;
    options.portsDir = home + "/ports";
    qvxsim::Simulator second(options);
    ASSERT_TRUE(second.Start());
    std::filesystem::create_directories(home + "/second");
    nettest::Ser2net secondServer;
    ASSERT_TRUE(secondServer.Start(home + "/second", second.TerminalPath()));
    Map(5, server.Rfc2217());
    Map(6, "rfc2217://localhost:" + std::to_string(secondServer.rfcPort));

    auto worker = [](unsigned port, std::vector<HRESULT>* results) {
        // Each thread waits in a context of its own, as the bench runs ports.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        {
            Component c(port);
            c.link->put_exclusive(0);
            for (int i = 0; i < 20; ++i) {
                BYTE code = 0xEE;
                USHORT type = 0;
                const HRESULT hr = c.link->ReadU16(PT_DEVICE_TYPE, &type, &code);
                results->push_back(hr == S_OK && (code != 0 || type != 58) ? E_FAIL : hr);
            }
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    };
    std::vector<HRESULT> five, six;
    std::thread a(worker, 5, &five);
    std::thread b(worker, 6, &six);
    a.join();
    b.join();
    EXPECT_EQ(five, std::vector<HRESULT>(20, S_OK));
    EXPECT_EQ(six, std::vector<HRESULT>(20, S_OK));
    EXPECT_EQ(sim->RequestCount(PT_DEVICE_TYPE), 20u);
    EXPECT_EQ(second.RequestCount(PT_DEVICE_TYPE), 20u);
}

TEST_F(NetworkPortTest, AConnectionServesTransactionsInARowAndIsClosedOnceIdle)
{
    nettest::LoopbackRelay relay;
    ASSERT_TRUE(relay.Start({server.rawPort, 0, -1}));
    Map(6, "tcp://127.0.0.1:" + std::to_string(relay.port));
    {
        Component c(6);
        c.link->put_exclusive(0);
        for (int i = 0; i < 3; ++i) {
            BYTE code = 0xEE;
            USHORT type = 0;
            EXPECT_EQ(c.link->ReadU16(PT_DEVICE_TYPE, &type, &code), S_OK);
            EXPECT_EQ(type, 58);
        }
    }
    EXPECT_EQ(relay.connections, 1u);
    // Unused, it is closed from the main context, leaving the server free.
    const auto deadline = nettest::Clock::now() + std::chrono::seconds(10);
    while (relay.open != 0 && nettest::Clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(relay.open, 0u);
}

TEST_F(NetworkPortTest, ServersThatRefuseStaySilentOrCloseAreNamedWithoutAHang)
{
    nettest::LoopbackRelay silent;
    ASSERT_TRUE(silent.Start({}));
    nettest::LoopbackRelay closing;
    ASSERT_TRUE(closing.Start({server.rawPort, 0, 200}));
    nettest::LoopbackRelay closingRfc;
    ASSERT_TRUE(closingRfc.Start({server.rfcPort, 0, 200}));
    const std::string refusing = "rfc2217://127.0.0.1:" + std::to_string(nettest::FreePort());
    const std::string quiet = "rfc2217://127.0.0.1:" + std::to_string(silent.port);
    const std::string cut = "tcp://127.0.0.1:" + std::to_string(closing.port);
    const std::string cutRfc = "rfc2217://127.0.0.1:" + std::to_string(closingRfc.port);
    struct Case {
        std::string address;
        std::string message;
    };
    const Case cases[] = {
        {refusing, "COM 5 (" + refusing + "): connection refused"},
        {quiet, "COM 5 (" + quiet + "): no answer from the server within 3 s"},
        {cut, "COM 5 (" + cut + "): the server closed the connection"},
        {cutRfc, "COM 5 (" + cutRfc + "): the server closed the connection"},
    };
    for (const Case& c : cases) {
        Map(5, c.address);
        const QvxResult r = RunBounded({"upload", "--port", "5", "-o", home + "/lost.cfg", "--quiet"});
        EXPECT_EQ(r.status, 3) << c.address << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message)) << c.address;
    }
    // A raw server that takes the connection and never answers is a device
    // that does not answer.
    Map(5, "tcp://127.0.0.1:" + std::to_string(silent.port));
    const QvxResult r = RunBounded({"upload", "--port", "5", "-o", home + "/lost.cfg"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr("Upload Failure!!!"));
    EXPECT_THAT(r.err, Not(HasSubstr("COM 5 (")));
}

TEST_F(NetworkPortTest, UploadThroughALinkThatDelaysEverySegmentSucceedsWithoutARetry)
{
    const std::string local = Upload("3", "local.cfg");
    nettest::LoopbackRelay slow;
    ASSERT_TRUE(slow.Start({server.rfcPort, 50, -1}));
    // By name: the host is looked up, and the name reaches loopback only.
    Map(5, "rfc2217://localhost:" + std::to_string(slow.port));
    const std::string trace = home + "/trace.log";
    setenv("VESK_TRACE", trace.c_str(), 1);
    EXPECT_EQ(Upload("5", "slow.cfg"), local);
    unsetenv("VESK_TRACE");
    const std::string lines = ReadAll(trace);
    EXPECT_THAT(lines, HasSubstr(" RX "));
    EXPECT_THAT(lines, Not(HasSubstr("attempt 2")));
    EXPECT_THAT(lines, Not(HasSubstr("TIMEOUT")));
    // One connection for the whole upload, not one per transaction.
    EXPECT_EQ(slow.connections, 1u);
}

}  // namespace
