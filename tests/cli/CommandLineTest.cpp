// qvx as a user runs it: a process of its own with no display, against the
// simulated QVX through the registered link component; checked by its exit
// status, its output and the simulator's record of frames and state.
#include "tests/cli/QvxProcess.h"

#include "config/CQVXConfigurationRecord.h"
#include "engine/PointMap.h"
#include "sim/QvxSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs qvx as a user would and judges it from outside, through what it prints and how it ends, and
// from the device's side, through what the simulator received and now holds. A test prepares the
// device or a configuration file, runs one or more commands with RunQvx(), and reduces output and
// frames to lists that can be matched. Status 0 stands for success, 1 for a difference or a
// refused or failed operation, 2 for wrong usage and 3 for failed communication. The simulator's
// record grows over a whole test, so the order of commands matters to checks on it.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline() drops the newline and gives no extra entry for a final one; the \r of a CRLF
    // ending is cut here, so a\r\nb\n gives a and b. The length is tested first because back()
    // needs a character.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

// The points written, in order, among the frames the simulator received.
std::vector<std::uint16_t> WrittenPoints(const std::vector<std::vector<std::uint8_t>>& frames)
{
    std::vector<std::uint16_t> points;
    // Bit 7 of the first byte marks a write, and the next two bytes are the point, high byte
    // first: 0x0A 0x17 becomes 0x0A17. Frames under four bytes are passed over, which also keeps
    // the indexes in range.
    for (const auto& frame : frames)
        if (frame.size() >= 4 && (frame[0] & 0x80))
            points.push_back(static_cast<std::uint16_t>(frame[1] << 8 | frame[2]));
    return points;
}

// Gives each test a home folder and a running simulator of its own, so files, history and device
// state do not carry over from one test to the next.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = MakeQvxHome("qvx-cli-test");
        ASSERT_FALSE(home.empty());

        qvxsim::Options options;
        options.comNumber = 3;
        options.portsDir = home + "/ports";
        sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(sim->Start());
        sim->FreezeChannels(true);
    }

    void TearDown() override
    {
        // The simulator goes first, since its port entry lies in the folder removed next.
        sim.reset();
        std::filesystem::remove_all(home);
    }

    // A file of the record with `change` applied to the defaults.
    std::string File(const std::string& name, const std::function<void(CQVXConfigurationRecord&)>& change = {})
    {
        CQVXConfigurationRecord record;
        if (change)
            change(record);
        const std::string path = home + "/" + name;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(record.WriteFile(path));
        return path;
    }

    // A file that holds exactly what the device holds.
    std::string DeviceFile(const std::string& name)
    {
        const std::string path = home + "/" + name;
        EXPECT_EQ(RunQvx({"upload", "--port", "3", "-o", path}).status, 0);
        return path;
    }

    std::string home;
    std::unique_ptr<qvxsim::Simulator> sim;
};

// Each names what was wrong: the word, where there is one.
TEST_F(CommandLineTest, UsageErrorsNameTheWrongWordAndEndWithStatusTwoAndTheShortUsage)
{
    // The full message for a bad port list is spelled out once, for 3x; the other port rows look
    // only for the word at its end. Rows that share a rule differ in how the word is wrong: inf,
    // nan, 0x10 and 1e3 are forms a number parser such as strtod() would accept, yet --seconds
    // refuses them.
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{}, "qvx: no command"},
        {{"launch"}, "qvx: unknown command launch"},
        {{"upload", "--port", "0"}, "; not 0"},
        {{"upload", "--port", "1,x"}, "; not 1,x"},
        {{"upload", "--port", "5-3"}, "; not 5-3"},
        {{"upload", "--port=3x"}, "qvx: --port takes port numbers from 1 to 255: 3, 1,3-5; not 3x"},
        {{"upload", "--port="}, "; not \"\""},
        {{"upload", "--frobnicate"}, "qvx: unknown option --frobnicate"},
        {{"upload", "-Z"}, "qvx: unknown option -Z"},
        {{"upload", "--po", "3"}, "qvx: unknown option --po"},
        {{"upload", "--json=yes"}, "qvx: --json takes no value"},
        {{"download", "--port", "3"}, "qvx: download takes one configuration file"},
        {{"show", "a.cfg", "b.cfg"}, "qvx: show takes one configuration file, not also b.cfg"},
        {{"upload", "a.cfg"}, "qvx: upload takes no file, not a.cfg"},
        {{"report", "a.cfg"}, "qvx: report needs --pdf OUT.pdf"},
        {{"monitor", "--port", "3", "--plv", "3"}, "qvx: --plv takes 1, 2 or both, not 3"},
        {{"monitor", "--port", "3", "--cycles", "2", "--seconds", "4"}, "qvx: --cycles or --seconds, not both"},
        {{"monitor", "--port", "3", "--seconds", "soon"}, "qvx: --seconds takes a number of seconds, not soon"},
        {{"monitor", "--port", "3", "--seconds", "inf"}, "qvx: --seconds takes a number of seconds, not inf"},
        {{"monitor", "--port", "3", "--seconds=nan"}, "qvx: --seconds takes a number of seconds, not nan"},
        {{"monitor", "--port", "3", "--seconds", "0x10"}, "qvx: --seconds takes a number of seconds, not 0x10"},
        {{"monitor", "--port", "3", "--seconds", "1e3"}, "not 1e3"},
        {{"monitor", "--port", "3", "--cycles", "2x"}, "qvx: --cycles takes a whole number of at least 1, not 2x"},
        {{"monitor", "--port", "3", "--cycles", "99999999999999999999"}, "not 99999999999999999999"},
        {{"show", "a.cfg", "--port", "3"}, "qvx: --port does not belong to show"},
        {{"show", "a.cfg", "-p3"}, "qvx: -p does not belong to show"},
        {{"upload", "--port", "3,4", "-o", "same.cfg"}, "qvx: with several ports, name each port's file with {port}"},
        {{"monitor", "--port", "3,4", "--csv", "same.csv"}, "{port}"},
        {{"upload", "--port", "3", "--jobs", "0"}, "qvx: --jobs takes a whole number from 1 to 255, not 0"},
        {{"upload", "--port", "3", "--jobs", "0x10"}, "not 0x10"},
        {{"upload", "--port", "3", "--keep-going"}, "qvx: --keep-going does not belong to upload"},
        {{"identity", "--port"}, "qvx: --port takes a value"},
        {{"upload", "-p"}, "qvx: -p takes a value"},
        // Without "--" a word that begins with '-' is options: -o with "dd.cfg".
        {{"show", "-odd.cfg"}, "qvx: -o does not belong to show"},
    };
    for (const auto& c : cases) {
        const QvxResult r = RunQvx(c.args);
        std::string shown;
        for (const std::string& a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_THAT(r.err, HasSubstr(c.told)) << shown;
        EXPECT_THAT(r.err, HasSubstr("Usage: qvx")) << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    // Many rows name port 3, where the simulator would answer, so an empty record shows that the
    // words are checked before the device is asked anything.
    EXPECT_TRUE(sim->ReceivedFrames().empty());
}

TEST_F(CommandLineTest, HistoryUsageErrorsNameTheWrongWordUnderTheHistorysUsage)
{
    // The history has options of its own: --port, --json and -o are known to other commands, but
    // these rows expect them to be refused as unknown.
    const struct {
        std::vector<std::string> args;
        std::string told;
    } cases[] = {
        {{"history", "--device", "12x"}, "qvx: --device takes a device ID from 0 to 16777215, not 12x"},
        {{"history", "--device=0x10"}, "not 0x10"},
        {{"history", "--since", "Tuesday"}, "not Tuesday"},
        {{"history", "--port", "3"}, "qvx: unknown history option --port"},
        {{"history", "show", "1", "--json"}, "qvx: unknown history show option --json"},
        {{"history", "diff", "1", "2", "-o", "x.cfg"}, "qvx: unknown history diff option -o"},
        {{"history", "list"}, "qvx: unknown history command list"},
        {{"history", "show"}, "qvx: history show takes a row number"},
        {{"history", "--tag"}, "qvx: --tag takes a value"},
    };
    for (const auto& c : cases) {
        const QvxResult r = RunQvx(c.args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_THAT(r.err, HasSubstr(c.told)) << c.args[1];
        EXPECT_THAT(r.err, HasSubstr("usage: qvx history")) << c.args[1];
    }
    const QvxResult help = RunQvx({"history", "-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, ::testing::StartsWith("usage: qvx history"));
}

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutput)
{
    for (const char* spelling : {"--help", "-h"}) {
        const QvxResult help = RunQvx({spelling});
        EXPECT_EQ(help.status, 0) << spelling;
        EXPECT_THAT(help.out, HasSubstr("qvx COMMAND")) << spelling;
        EXPECT_THAT(help.out, HasSubstr("Exit status")) << spelling;
        EXPECT_EQ(help.err, "") << spelling;
    }
    // Help ends the reading: what comes after it is not looked at.
    EXPECT_EQ(RunQvx({"upload", "-h", "--frob"}).status, 0);
    for (const char* spelling : {"--version", "-V"}) {
        const QvxResult version = RunQvx({spelling});
        EXPECT_EQ(version.status, 0) << spelling;
        EXPECT_EQ(version.out, std::string("qvx ") + QVX_VERSION + "\n") << spelling;
    }
}

// --opt=value and --opt value alike, options before and after the command,
// and after "--" a word that begins with '-' is a file.
TEST_F(CommandLineTest, OptionsReadAlikeInEverySpellingAndDashDashEndsThem)
{
    const std::string joined = home + "/joined.cfg";
    const std::string apart = home + "/apart.cfg";
    ASSERT_EQ(RunQvx({"upload", "--port=3", "--output=" + joined, "--quiet"}).status, 0);
    ASSERT_EQ(RunQvx({"--port", "3", "upload", "--output", apart, "-q"}).status, 0);
    // Status 0 from compare means the file equals the device; matching both files to it also shows
    // that both uploads read their options alike. The value is joined to the short option here and
    // to the long one below.
    EXPECT_EQ(RunQvx({"compare", joined, "-p3", "-q"}).status, 0);
    EXPECT_EQ(RunQvx({"compare", apart, "--port=3", "-q"}).status, 0);

    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::copy_file(joined, home + "/-odd.cfg");
    // The name has to begin with a dash, so the file is given relative to the folder, and the
    // child takes over the test's current folder. It is put back before the checks, which leaves
    // the other tests undisturbed.
    std::filesystem::current_path(home);
    const QvxResult odd = RunQvx({"show", "--json", "--", "-odd.cfg"});
    // No file is called --json, so this run is expected to fail on reading a file, with status 1,
    // and not on usage, with status 2.
    const QvxResult missing = RunQvx({"show", "--", "--json"});
    std::filesystem::current_path(before);
    EXPECT_EQ(odd.status, 0) << odd.err;
    EXPECT_THAT(odd.out, HasSubstr("{\"file\":\"-odd.cfg\""));
    // After "--" even an option's name is a file's.
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("--json"));
}

TEST_F(CommandLineTest, CommunicationFailuresEndWithStatusThreeAndTheWindowsTexts)
{
    struct Case {
        const char* name;
        std::function<void(qvxsim::Simulator&)> fault;
        std::vector<std::string> args;
        std::vector<std::string> texts;
    };
    // The first device is there but does not answer, the second answers with type 57 instead of
    // 58, and nothing serves port 9 for the third.
    const Case cases[] = {
        {"silent device", [](qvxsim::Simulator& s) { s.SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Silence}); },
         {"upload", "--port", "3"}, {"Upload Failure!!!"}},
        {"another device type", [](qvxsim::Simulator& s) { s.SetValue(PT_DEVICE_TYPE, 57); },
         {"identity", "--port", "3"}, {"The attached device is not a QVX."}},
        {"no such port", [](qvxsim::Simulator&) {}, {"monitor", "--port", "9", "--cycles", "1"}, {"Upload Failure!!!"}},
    };
    for (const Case& c : cases) {
        // All cases share one simulator, so the fault and the type left by the previous one are
        // taken back first.
        sim->ClearFaults();
        sim->SetValue(PT_DEVICE_TYPE, 58);
        c.fault(*sim);
        const QvxResult r = RunQvx(c.args);
        EXPECT_EQ(r.status, 3) << c.name << "\n" << r.err;
        for (const std::string& text : c.texts)
            EXPECT_THAT(r.err, HasSubstr(text)) << c.name;
        // No progress line: standard error is not a terminal.
        EXPECT_EQ(r.err.find('\r'), std::string::npos) << c.name;
    }
}

TEST_F(CommandLineTest, CompareNamesExactlyTheTwoFieldsThatDiffer)
{
    const std::string same = DeviceFile("same.cfg");
    const QvxResult equal = RunQvx({"compare", same, "--port", "3"});
    EXPECT_EQ(equal.status, 0) << equal.err;
    EXPECT_EQ(equal.out, "");

    // Starting from the device's own values keeps the other fields equal, so only the two changed
    // below can be reported.
    CQVXConfigurationRecord record;
    ASSERT_TRUE(record.ReadFile(same));
    record.m_nHartRetries = 7;
    record.m_nAlarm2Delay = 30;
    const std::string differs = home + "/differs.cfg";
    ASSERT_TRUE(record.WriteFile(differs));
    const QvxResult r = RunQvx({"compare", differs, "--port", "3"});
    EXPECT_EQ(r.status, 1) << r.err;
    // ElementsAre() takes exactly these lines in this order, so a third difference or a header
    // would fail the test.
    EXPECT_THAT(Lines(r.out), ElementsAre("Number of Retries: file 7, device 3",
                                          "PLV 2 Alarm Delay (s): file 30, device 0"));
    const QvxResult json = RunQvx({"compare", differs, "--port", "3", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_THAT(json.out, HasSubstr("\"equal\":false"));
    EXPECT_THAT(json.out, HasSubstr("{\"field\":\"Number of Retries\",\"key\":\"hart_retries\",\"file\":7,\"device\":3}"));
}

TEST_F(CommandLineTest, DownloadWritesTheWindowsPointsInOrderOnlyWithYes)
{
    const std::string file = File("tank.cfg", [](CQVXConfigurationRecord& r) {
        r.m_nHartRetries = 6;
        r.m_nModbusAddress = 17;
    });
    // Not on a terminal and no --yes: refused, nothing written.
    const QvxResult asked = RunQvx({"download", file, "--port", "3"});
    EXPECT_EQ(asked.status, 1);
    EXPECT_THAT(asked.err, HasSubstr("--yes"));
    // Only writes are looked for: the record is not required to be empty, so qvx may read the
    // device before it refuses.
    EXPECT_TRUE(WrittenPoints(sim->ReceivedFrames()).empty());

    const QvxResult r = RunQvx({"download", file, "--port", "3", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The refused run wrote nothing, so these are the writes of the second run alone.
    // PT_CONFIG_UPDATE comes near the start and again at the very end, around the settings.
    EXPECT_THAT(WrittenPoints(sim->ReceivedFrames()),
                ElementsAre(PT_PROGRAM_DATE, PT_CONFIG_UPDATE, PT_PLV1_DISABLED, PT_PLV2_DISABLED, PT_HART_RETRIES,
                            PT_ALARM1_MODE, PT_ALARM1_DELAY, PT_ALARM1_CONDITIONS, PT_ALARM2_MODE, PT_ALARM2_DELAY,
                            PT_ALARM2_CONDITIONS, PT_MODBUS_ADDRESS, PT_MODBUS_BAUD, PT_MODBUS_WORD_ORDER,
                            PT_MODBUS_PARITY, PT_MODBUS_FAIL_MODE, PT_MODBUS_PRESET, PT_TAG, PT_CONFIG_UPDATE));
    EXPECT_EQ(sim->GetValue(PT_HART_RETRIES), 6u);
    EXPECT_EQ(sim->GetValue(PT_MODBUS_ADDRESS), 17u);
    // The last write has to leave the update flag at 0, which shows that the download was
    // finished.
    EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 0u);
}

// Into a pipe whose reader has gone (piped into head): the write fails, the
// operations run to their end all the same (the download clears the
// device's update flag again), a monitor with no end of its own stops after
// the cycle, and the program says so and ends with status 1, not killed by
// SIGPIPE at the first line it writes.
TEST_F(CommandLineTest, StandardOutputIntoAClosedPipeEndsWithStatusOneAfterTheOperation)
{
    const std::string file = File("tank.cfg", [](CQVXConfigurationRecord& r) { r.m_nHartRetries = 6; });
    const std::vector<std::vector<std::string>> cases = {
        {"download", file, "--port", "3", "--yes", "--json"},
        {"show", file},
        {"monitor", "--port", "3"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // Closing the read end before qvx starts makes its first write to the pipe fail, without
        // depending on timing.
        close(pipeFds[0]);
        const QvxResult r = RunQvx(args, {}, pipeFds[1]);
        close(pipeFds[1]);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_THAT(r.err, HasSubstr("qvx: standard output: Broken pipe\n"));
    }
    const std::vector<std::uint16_t> written = WrittenPoints(sim->ReceivedFrames());
    // One write of the retries shows that the download ran once and was neither cut short before
    // it nor repeated.
    EXPECT_EQ(std::count(written.begin(), written.end(), PT_HART_RETRIES), 1);
    EXPECT_EQ(sim->GetValue(PT_HART_RETRIES), 6u);
    EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 0u);
}

TEST_F(CommandLineTest, DownloadRefusesWhatTheWindowWouldCorrectOrRefuse)
{
    struct Case {
        const char* name;
        std::function<void(CQVXConfigurationRecord&)> change;
        const char* text;
    };
    // Each row spoils one field of the defaults, and its text is part of the message expected.
    // Alarm delay 200 is over the limit of 120 and address 250 over 247, while address 0 is below
    // the range.
    const Case cases[] = {
        {"alarm delay", [](CQVXConfigurationRecord& r) { r.m_nAlarm1Delay = 200; }, "Alarm 1 delay > 120, set to 0 seconds."},
        {"address", [](CQVXConfigurationRecord& r) { r.m_nModbusAddress = 250; }, "MODBUS address > 247, set to 1."},
        {"no address", [](CQVXConfigurationRecord& r) { r.m_nModbusAddress = 0; }, "MODBUS address must be within the range 1-247"},
        {"retries", [](CQVXConfigurationRecord& r) { r.m_nHartRetries = 0; }, "Number of retries must be within the range 1-9"},
        {"baud rate", [](CQVXConfigurationRecord& r) { r.m_nBaudRate = 9; }, "baud rate"},
        {"parity", [](CQVXConfigurationRecord& r) { r.m_nParity = 7; }, "configuration pages would change"},
    };
    for (const Case& c : cases) {
        // bad.cfg is written anew for each case, from the defaults, so an earlier wrong value does
        // not linger. --yes is given, so the refusal comes from the check and not from the missing
        // confirmation.
        const QvxResult r = RunQvx({"download", File("bad.cfg", c.change), "--port", "3", "--yes"});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_THAT(r.err, HasSubstr(c.text)) << c.name;
        EXPECT_THAT(r.err, HasSubstr("Nothing was written.")) << c.name;
    }
    // No frame at all, not even a read: the file is judged before the device is contacted.
    EXPECT_TRUE(sim->ReceivedFrames().empty());
}

TEST_F(CommandLineTest, UploadWritesTheDevicesConfigurationAndShowReadsItBack)
{
    sim->SetValue(PT_ALARM2_DELAY, 45);
    // Five letters and three zero bytes; in the file the zeros come back as blanks, so PUMP7 is
    // followed by three spaces to fill eight characters, while show prints it without them.
    sim->SetBytes(PT_TAG, {'P', 'U', 'M', 'P', '7', 0, 0, 0});
    const std::string file = home + "/pump.cfg";
    const QvxResult r = RunQvx({"upload", "--port", "3", "-o", file, "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    CQVXConfigurationRecord record;
    ASSERT_TRUE(record.ReadFile(file));
    EXPECT_EQ(record.m_nAlarm2Delay, 45);
    // The tag as the window's pages hand it back: blanks after its end.
    EXPECT_STREQ(record.m_szTag, "PUMP7   ");

    const QvxResult shown = RunQvx({"show", file});
    EXPECT_EQ(shown.status, 0);
    EXPECT_THAT(Lines(shown.out), ::testing::Contains("PLV 2 Alarm Delay (s): 45"));
    EXPECT_THAT(Lines(shown.out), ::testing::Contains("QVX Tag: PUMP7"));
    const QvxResult json = RunQvx({"show", file, "--json"});
    EXPECT_THAT(json.out, HasSubstr("\"alarm2_delay\":45"));
    EXPECT_THAT(RunQvx({"show", home + "/missing.cfg"}).status, 1);
}

// What is at an output name and is not a regular file stays as it was: a
// FIFO, a socket, a device node (made here, with the full device's numbers)
// or a folder, named directly or through a symbolic link.
TEST_F(CommandLineTest, UploadOntoWhatIsNotARegularFileIsRefusedAndLeavesItAsItWas)
{
    const std::string fifo = home + "/fifo.cfg";
    const std::string socketPath = home + "/socket.cfg";
    const std::string device = home + "/full.cfg";
    const std::string folder = home + "/folder.cfg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Making a device node takes privileges (CAP_MKNOD on Linux), so without them the test stops
    // here with a failure.
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    std::filesystem::create_directory(folder);

    struct Case {
        std::string target;
        std::string kind;
    };
    std::vector<Case> cases = {{fifo, "a FIFO"}, {socketPath, "a socket"}, {device, "a character device"}, {folder, "a folder"}};
    // n is fixed before the loop because the loop appends to the list it walks: the four targets
    // give four links, eight cases in all.
    for (size_t i = 0, n = cases.size(); i < n; ++i) {
        const std::string link = cases[i].target + ".link";
        std::filesystem::create_symlink(cases[i].target, link);
        cases.push_back({link, cases[i].kind});
    }
    // The files beside the targets; the home's data folder holds the history.
    const auto entries = [&] {
        long count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home))
            count += entry.path().filename() != ".local";
        return count;
    };
    const auto entriesBefore = entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        struct stat before {};
        // lstat() looks at a link itself and does not follow it, so a link replaced by a regular
        // file would show as a new inode and mode.
        ASSERT_EQ(lstat(c.target.c_str(), &before), 0);
        const QvxResult r = RunQvx({"upload", "--port", "3", "-o", c.target});
        EXPECT_NE(r.status, 0);
        EXPECT_THAT(r.err, HasSubstr(c.target + ": it is " + c.kind + ", not a regular file."));
        EXPECT_THAT(r.err, ::testing::Not(HasSubstr("written")));
        struct stat after {};
        ASSERT_EQ(lstat(c.target.c_str(), &after), 0);
        // st_mode holds the file type as well as the permissions, st_ino tells a file put in its
        // place by a rename, and st_rdev the numbers of the device node.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    close(sock);
    // Nothing else was made beside them: no temporary file, no new file.
    EXPECT_EQ(entries(), entriesBefore);
}

// The monitoring log and the trace file are streams: a FIFO named for either
// is refused at once (no reader is waited for), the log's refusal ends the
// command, the trace's is told once on standard error and the upload goes on.
TEST_F(CommandLineTest, StreamsOntoAFifoAreRefusedAtOnceAndTheTransferGoesOn)
{
    const std::string fifo = home + "/stream.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nothing reads the FIFO, so a plain blocking open for writing would hang here and the test
    // with it.
    const QvxResult log = RunQvx({"monitor", "--port", "3", "--cycles", "1", "--csv", fifo, "--quiet"});
    EXPECT_NE(log.status, 0);
    EXPECT_THAT(log.err, HasSubstr("The monitoring log could not be written to " + fifo +
                                   ": it is a FIFO, not a regular file"));

    setenv("VESK_TRACE", fifo.c_str(), 1);
    const QvxResult traced = RunQvx({"upload", "--port", "3"});
    unsetenv("VESK_TRACE");
    EXPECT_EQ(traced.status, 0) << traced.err;
    const std::string told = "vesk_com: cannot open the trace file " + fifo +
                             ": it is a FIFO, not a regular file; tracing to it stops\n";
    EXPECT_THAT(traced.err, HasSubstr(told));
    // The first and the last place are the same, so the message appears once; the check above
    // rules out that both are npos.
    EXPECT_EQ(traced.err.find(told), traced.err.rfind(told));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(CommandLineTest, BenchOfPortsReportsEachUnderItsHeaderAndEndsWithTheWorst)
{
    // Port 3 is served and port 4 is not, so the statuses are 0 and 3 and the worse one wins.
    const QvxResult r = RunQvx({"identity", "--port", "3", "--port", "4"});
    EXPECT_EQ(r.status, 3);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "== COM3 ==");
    EXPECT_THAT(lines, ::testing::Contains("== COM4 =="));
    EXPECT_THAT(lines, ::testing::Contains("Device ID: 123456"));
    const QvxResult json = RunQvx({"identity", "--port", "3", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_THAT(json.out, HasSubstr("{\"port\":3,\"device_id\":123456,"));
    EXPECT_THAT(json.out, HasSubstr("\"plv1\":{\"manufacturer\":\""));

    // One port: no header, only the command's own output. Without --port,
    // the window's stored port.
    std::ofstream(home + "/config/Tarnwell/QVX Configuration.conf") << "[Communications]\nComm Port=3\n";
    // The port comes from the settings file written above, so the simulator's ID in the output
    // shows that the stored 3 was used.
    const QvxResult one = RunQvx({"identity"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(Lines(one.out).front(), "Device ID: 123456");
}

TEST_F(CommandLineTest, MonitorWritesOneCompleteCsvRowPerCycle)
{
    const std::string csv = home + "/log.csv";
    const QvxResult r = RunQvx({"monitor", "--port", "3", "--cycles", "3", "--csv", csv, "--quiet"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = Lines(text.str());
    // A header and three cycles make four lines; the assertion also guards the indexes used below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("time,device status,PLV 1 status,PLV 2 status,PLV 1 Ch 0,PLV 1 Ch 0 status", 0), 0u);
    // 68 commas are 69 columns. Header and rows must agree, so a value that is not there still
    // leaves its empty cell.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 68) << line;
    // PLV 1 is the page shown: its values are in, PLV 2's cells are empty.
    EXPECT_THAT(lines[1], ::testing::MatchesRegex("20[0-9-]+T[0-9:]+[+-][0-9]{2}:[0-9]{2},QVX OK,PLV 1 OK,PLV 2 OK,"
                                                  "[0-9.]+,OK,.*,,,,$"));
    // The cells of PLV 2 are empty because its values were not asked for, not because an answer
    // was lost.
    EXPECT_EQ(sim->RequestCount(PT_PLV2_VALUE), 0u);
}

TEST_F(CommandLineTest, InterruptEndsTheMonitorAfterTheCurrentCycleWithTheFileComplete)
{
    const std::string csv = home + "/night.csv";
    std::thread interrupter;
    // 600 seconds is far longer than the test, so only the signal ends the monitor in time.
    const QvxResult r = RunQvx({"monitor", "--port", "3", "--seconds", "600", "--csv", csv, "--plv", "2"},
                               [&](pid_t pid) {
                                   // The waiting is done on a thread of its own, so the callback
                                   // returns at once and RunQvx() can go on with the child.
                                   interrupter = std::thread([pid, this] {
                                       // Once the first cycle is in, in the middle of the second.
                                       for (int i = 0; i < 1000 && sim->RequestCount(PT_PLV2_VALUE + 15) < 1; ++i)
                                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                       // PT_PLV2_VALUE + 15 is the last channel of a cycle, and
                                       // the loop above waits for it at most 1000 times 10 ms,
                                       // about 10 seconds, so a monitor that hangs does not hold
                                       // the thread for ever. The further 700 ms carry the signal
                                       // into the second cycle.
                                       std::this_thread::sleep_for(std::chrono::milliseconds(700));
                                       kill(pid, SIGINT);
                                   });
                               });
    // Destroying a thread that is still joinable ends the whole program, so the join comes before
    // any assertion that may return.
    interrupter.join();
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(csv);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = Lines(text.str());
    // The header, the first cycle and the interrupted second one, which is still written whole.
    ASSERT_EQ(lines.size(), 3u) << text.str();
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 68) << line;
    // The second cycle ran to its end: every PLV 2 channel was read twice.
    EXPECT_EQ(sim->RequestCount(PT_PLV2_VALUE + 15), 2u);
    // One JSON object per cycle; the module not shown is null.
    const QvxResult json = RunQvx({"monitor", "--port", "3", "--cycles", "1", "--json", "--plv", "2"});
    EXPECT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(Lines(json.out).size(), 1u);
    EXPECT_THAT(json.out, ::testing::MatchesRegex("\\{\"port\":3,\"time\":\"[^\"]+\",\"device_status\":\"QVX OK\","
                                                  ".*\"plv1\":null,\"plv2\":\\[\\{\"value\":.*\"error\":null,\"status\":0\\}\n"));
}

TEST_F(CommandLineTest, ReportWritesThePdfWithoutADisplay)
{
    const std::string file = File("tank.cfg");
    const std::string pdf = home + "/tank.pdf";
    const QvxResult r = RunQvx({"report", file, "--pdf", pdf});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The .part file is gone once the report is complete under its final name.
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));
    const std::string text = home + "/tank.txt";
    // Needs pdftotext on the machine; the paths are quoted for the shell, and a non-zero status
    // stops the test before the text is read.
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text);
    std::stringstream words;
    words << in.rdbuf();
    EXPECT_THAT(words.str(), HasSubstr("TARNWELL - QVX Configuration"));
    EXPECT_THAT(words.str(), HasSubstr("tank.cfg"));
    EXPECT_THAT(words.str(), HasSubstr("MODBUS Settings"));

    const QvxResult unwritable = RunQvx({"report", file, "--pdf", home + "/missing/tank.pdf"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_THAT(unwritable.err, HasSubstr("The report could not be written to " + home + "/missing/tank.pdf: "));
    // Writing the PDF over the file it is made from would destroy the configuration, so the same
    // path is refused.
    const QvxResult itself = RunQvx({"report", file, "--pdf", file});
    EXPECT_EQ(itself.status, 1);
    EXPECT_THAT(itself.err, HasSubstr(file + " is the configuration file itself"));
}

}  // namespace
