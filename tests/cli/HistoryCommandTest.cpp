// qvx and the history: what each command records, the download killed
// part-way found again at the next contact (exit status 4), `qvx history`
// and its rows, and a history that fails without failing the operation.
#include "tests/cli/QvxProcess.h"

#include "config/CQVXConfigurationRecord.h"
#include "engine/CHeadlessHost.h"
#include "engine/PointMap.h"
#include "history/History.h"
#include "history/RecordBytes.h"
#include "platform/com/Com.h"
#include "sim/QvxSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <signal.h>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Shared by the checks that expect this message and those that expect its absence. If qvx words it
// differently, the absence checks would pass without proving anything, so keep the two in step.
constexpr char kIncomplete[] = "did not finish: the device may hold an incomplete configuration";

// Gives each test a home directory of its own and a simulated device on COM3, so the row ids that
// the tests expect start from an empty history.
class HistoryCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = MakeQvxHome("qvx-history-cli");
        ASSERT_FALSE(home.empty());
        qvxsim::Options options;
        options.comNumber = 3;
        options.portsDir = home + "/ports";
        sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(sim->Start());
        sim->FreezeChannels(true);
        // Must match where qvx keeps its database under this home, because the damage cases
        // overwrite and shorten this file directly.
        db = home + "/.local/share/qvx-configuration/history.sqlite3";
    }

    void TearDown() override
    {
        // The simulator goes first, since its ports directory lies inside the home that is removed
        // next.
        sim.reset();
        std::filesystem::remove_all(home);
    }

    // A download of `file` killed with SIGKILL once the device's update
    // flag is on.
    void KilledDownload(const std::string& file)
    {
        // An earlier killed download leaves the flag at 1. Without this reset a second call would
        // see it at once and kill qvx before it had begun its own update.
        sim->SetValue(PT_CONFIG_UPDATE, 0);
        std::thread killer;
        // The callback only starts the thread and returns, so that RunQvx can go on to wait for
        // the child. The thread is declared outside to be joined afterwards.
        const QvxResult r = RunQvx({"download", file, "--port", "3", "--yes", "-q"}, [&](pid_t pid) {
            killer = std::thread([this, pid] {
                // Should the flag never come on, the kill is sent after 30 seconds anyway, and the
                // test ends in a failed flag check instead of hanging.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (sim->GetValue(PT_CONFIG_UPDATE) != 1 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                kill(pid, SIGKILL);
            });
        });
        // Joined before any assertion can return, since destroying a thread that is still joinable
        // terminates the whole test program.
        killer.join();
        EXPECT_EQ(r.status, -1);   // it did not exit by itself
        // The device is left mid-update, as a real one would be.
        ASSERT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 1u);
    }

    std::string home;
    std::string db;
    std::unique_ptr<qvxsim::Simulator> sim;
};

// Two lower-case digits per byte with no separator, so the bytes 0x0A 0xFF give "0aff", the form
// in which the JSON list shows a configuration.
std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

// A file that cannot be opened gives an empty vector and no error, so callers assert the exit
// status of the command that wrote it first.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine's Set Identity as the window runs it, with the dialog's values.
class IdentitySetter : public CHeadlessHost {
public:
    using CHeadlessHost::CHeadlessHost;
    CDeviceIdentity identity;

protected:
    // Returning true stands for the dialog being confirmed. The whole structure is replaced, so
    // fields the test leaves unset do not keep what the engine passed in.
    bool EditIdentity(CDeviceIdentity& edited) override
    {
        edited = identity;
        return true;
    }
};

TEST_F(HistoryCommandTest, UploadDownloadAndSetIdentityAreRecordedWithTheirBytes)
{
    const std::string uploaded = home + "/up.cfg";
    ASSERT_EQ(RunQvx({"upload", "--port", "3", "-o", uploaded}).status, 0);
    CQVXConfigurationRecord changed;
    ASSERT_TRUE(changed.ReadFile(uploaded));
    // One changed field makes the two configurations differ. The 42 is looked for again in the
    // device, in the shown entry and in the comparison.
    changed.m_nModbusAddress = 42;
    const std::string toWrite = home + "/down.cfg";
    ASSERT_TRUE(changed.WriteFile(toWrite));
    ASSERT_EQ(RunQvx({"download", toWrite, "--port", "3", "--yes"}).status, 0);
    ASSERT_EQ(sim->GetValue(PT_MODBUS_ADDRESS), 42u);

    // Set Identity from the engine, recording as the window does.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    history::Settings settings;
    settings.record = true;
    settings.program = "qvx-configuration";
    history::Configure(settings);
    {
        // The inner scope destroys the host before the history is closed and COM is uninitialized.
        IdentitySetter host(3);
        host.identity.deviceId = 4711;
        host.identity.tag = "PUMP-7";
        host.identity.hwMajor = 2;
        host.identity.hwMinor = 5;
        host.identity.model = "QVX-200";
        host.OnSetIdentity();
        host.Run();
        ASSERT_FALSE(host.Failed());
    }
    // Settings belong to the whole process, so they are put back for later tests, and the database
    // is closed before a separate qvx process reads it.
    history::Configure(history::Settings());
    history::Close();
    CoUninitialize();
    ASSERT_EQ(sim->GetValue(PT_DEVICE_ID), 4711u);

    const QvxResult list = RunQvx({"history", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::string& j = list.out;
    // Matching from the opening brace ties id, operation and outcome to one row. The ids also
    // prove the order in which the operations were recorded.
    EXPECT_THAT(j, HasSubstr("{\"id\":1,\"operation\":\"upload\",\"outcome\":\"done\""));
    EXPECT_THAT(j, HasSubstr("\"config\":\"" + Hex(FileBytes(uploaded)) + "\""));
    EXPECT_THAT(j, HasSubstr("{\"id\":2,\"operation\":\"download\",\"outcome\":\"done\""));
    EXPECT_THAT(j, HasSubstr("\"config\":\"" + Hex(FileBytes(toWrite)) + "\""));
    EXPECT_THAT(j, HasSubstr("{\"id\":3,\"operation\":\"set_identity\",\"outcome\":\"done\""));
    EXPECT_THAT(j, HasSubstr("\"device_id\":4711,\"tag\":\"PUMP-7\""));
    EXPECT_THAT(j, HasSubstr("\"port\":\"COM3 /dev/pts/"));
    EXPECT_THAT(j, HasSubstr("\"program\":\"qvx\""));
    EXPECT_THAT(j, HasSubstr("\"program\":\"qvx-configuration\""));

    // One device's history, an entry as a file, two entries compared.
    const QvxResult one = RunQvx({"history", "--device", "123456"});
    EXPECT_EQ(one.status, 0);
    EXPECT_THAT(one.out, HasSubstr("upload"));
    // The identity row carries the new device ID 4711, so a filter on 123456 leaves it out.
    EXPECT_THAT(one.out, Not(HasSubstr("set_identity")));
    EXPECT_THAT(RunQvx({"history", "--tag", "PUMP-7"}).out, HasSubstr("set_identity"));
    EXPECT_EQ(RunQvx({"history", "--since", "2999-01-01", "--json"}).out, "[]\n");
    const std::string shown = home + "/shown.cfg";
    ASSERT_EQ(RunQvx({"history", "show", "1", "-o", shown}).status, 0);
    EXPECT_EQ(FileBytes(shown), FileBytes(uploaded));
    EXPECT_THAT(RunQvx({"history", "show", "2"}).out, HasSubstr("42"));
    const QvxResult diff = RunQvx({"history", "diff", "1", "2"});
    // Status 1 here means that the entries differ. A row that does not exist also gives 1, while a
    // date that cannot be parsed gives 2.
    EXPECT_EQ(diff.status, 1);
    EXPECT_THAT(diff.out, HasSubstr("(row 1), 42 (row 2)"));
    EXPECT_EQ(RunQvx({"history", "show", "99"}).status, 1);
    EXPECT_EQ(RunQvx({"history", "--since", "Tuesday"}).status, 2);
}

TEST_F(HistoryCommandTest, ADownloadKilledPartWayIsFoundAtEveryContactUntilItIsDoneOrAccepted)
{
    const std::string file = home + "/device.cfg";
    ASSERT_EQ(RunQvx({"upload", "--port", "3", "-o", file}).status, 0);
    KilledDownload(file);
    // SIGKILL cannot be caught, so the dying process had no chance to note its end. The row must
    // have been stored while the download was still running.
    EXPECT_THAT(RunQvx({"history", "--json"}).out,
                HasSubstr("\"operation\":\"download\",\"outcome\":\"unfinished\""));

    // Run in turn against the same unfinished row, which shows that reporting it does not clear
    // it.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"upload", "--port", "3"}, {"identity", "--port", "3"}, {"compare", file, "--port", "3"}}) {
        const QvxResult r = RunQvx(command);
        EXPECT_EQ(r.status, 4) << command[0] << ": " << r.err;
        EXPECT_THAT(r.err, HasSubstr(kIncomplete)) << command[0];
        EXPECT_THAT(r.err, HasSubstr("The last download to this QVX, on ")) << command[0];
    }
    // Accepted once, it is told no more.
    const QvxResult accepted = RunQvx({"upload", "--port", "3", "--accept-incomplete"});
    EXPECT_EQ(accepted.status, 0);
    EXPECT_THAT(accepted.err, HasSubstr("accepted as it is"));
    // Succeeds without the option, so the acceptance was remembered beyond the command that gave
    // it.
    EXPECT_EQ(RunQvx({"upload", "--port", "3"}).status, 0);

    // Killed again, then downloaded whole: the complete download clears it.
    KilledDownload(file);
    // The earlier acceptance does not cover a later download that is cut short.
    EXPECT_EQ(RunQvx({"upload", "--port", "3"}).status, 4);
    ASSERT_EQ(RunQvx({"download", file, "--port", "3", "--yes"}).status, 0);
    const QvxResult after = RunQvx({"upload", "--port", "3"});
    EXPECT_EQ(after.status, 0);
    EXPECT_THAT(after.err, Not(HasSubstr(kIncomplete)));

    // Without a history nothing is recorded and nothing told.
    KilledDownload(file);
    // The device's update flag is still 1, as after the previous kill that led to status 4. Only
    // the history is left out, so the warning depends on it.
    const QvxResult none = RunQvx({"upload", "--port", "3", "--no-history"});
    EXPECT_EQ(none.status, 0);
    EXPECT_THAT(none.err, Not(HasSubstr(kIncomplete)));
}

TEST_F(HistoryCommandTest, ADamagedOrUnusableHistoryIsToldAndTheOperationGoesOn)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* told;
        bool kept;   // the old file moved aside
    };
    const Case cases[] = {
        {"random bytes",
         [this] {
             // The fixed seed writes the same 20000 bytes on every run, so a failure can be
             // repeated.
             std::mt19937 random(27);
             std::ofstream out(db, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 20000; ++i)
                 out.put(static_cast<char>(random()));
         },
         "The history database could not be read. It was kept as ", true},
        {"truncated", [this] { std::filesystem::resize_file(db, std::filesystem::file_size(db) / 2); },
         "The history database could not be read. It was kept as ", true},
        {"no folder to be had",
         [this] {
             // A plain file where the folder belongs prevents the folder from being created, even
             // for a user whom permissions would not stop.
             std::filesystem::remove_all(home + "/.local/share/qvx-configuration");
             std::ofstream(home + "/.local/share/qvx-configuration") << "a file in the way";
         },
         "The history of operations cannot be kept in ", false},
    };
    for (const Case& c : cases) {
        // Starting afresh keeps a damaged file set aside by one case from satisfying the search in
        // the next.
        std::filesystem::remove_all(home + "/.local/share/qvx-configuration");
        // A history of several pages first.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(RunQvx({"identity", "--port", "3"}).status, 0);
        c.spoil();
        const QvxResult r = RunQvx({"upload", "--port", "3"});
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_THAT(r.out, HasSubstr("Device ID: 123456")) << c.name;
        EXPECT_THAT(r.err, HasSubstr(c.told)) << c.name;
        // Told once, however many times the history failed.
        EXPECT_EQ(r.err.find(c.told), r.err.rfind(c.told)) << c.name;
        if (c.kept) {
            // One and the same directory entry must have the expected name and appear with its
            // full path in the message.
            bool found = false;
            for (const auto& entry : std::filesystem::directory_iterator(home + "/.local/share/qvx-configuration"))
                found |= entry.path().string().find("history.sqlite3.damaged-") != std::string::npos &&
                         r.err.find(entry.path().string()) != std::string::npos;
            EXPECT_TRUE(found) << c.name;
            const QvxResult list = RunQvx({"history", "--json"});
            // Id 1 for the upload, after three earlier identity runs, shows that a new database
            // was begun and that this very operation was recorded in it.
            EXPECT_THAT(list.out, HasSubstr("{\"id\":1,\"operation\":\"upload\",\"outcome\":\"done\"")) << c.name;
        }
    }
}

}  // namespace
