// qvx on a bench of simulated gateways: several ports in one command, each
// port's output whole and in port order, one JSON object per port (parsed,
// with its types), failures named by their port, and a download stopped by
// a signal at a step, never cut.
#include "tests/cli/QvxProcess.h"

#include "config/CQVXConfigurationRecord.h"
#include "engine/PointMap.h"
#include "sim/QvxSimulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include <signal.h>

using ::testing::HasSubstr;
using nlohmann::json;

namespace {

// Splits at '\n' and drops it, so a closing newline adds no empty last entry. A '\r' stays on its
// line: "a\r\nb\n" gives "a\r" and "b". The CSV checks below count on that.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads in binary so that two files can be compared byte for byte. A file that can't be opened
// gives "", the same as an empty one, so a caller that needs the file to exist must also check for
// that.
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// MakeQvxHome sets the ports folder, registry and settings folder in this process's environment.
// RunQvx hands that environment to the program it starts, which is how a run finds the gateways
// made here without being given a path.
class PortBenchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = MakeQvxHome("qvx-bench-test");
        // An empty home means the folder or the component's registration failed; the fatal check
        // then keeps the test body from running.
        ASSERT_FALSE(home.empty());
    }

    void TearDown() override
    {
        // The simulators go first, since their ports folder lies below the home that is removed
        // next.
        sims.clear();
        std::filesystem::remove_all(home);
    }

    // A simulated gateway on COM `com`, its tag and alarm delay telling it
    // from the others.
    qvxsim::Simulator& Gateway(int com)
    {
        qvxsim::Options options;
        options.comNumber = com;
        options.portsDir = home + "/ports";
        auto sim = std::make_unique<qvxsim::Simulator>(options);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(sim->Start());
        sim->FreezeChannels(true);
        const std::string tag = "TANK" + std::to_string(com);
        std::vector<std::uint8_t> bytes(tag.begin(), tag.end());
        // The tag is filled up with zero bytes to eight: "TANK11" is six characters and two zeros.
        bytes.resize(8, 0);
        sim->SetBytes(PT_TAG, bytes);
        sim->SetValue(PT_ALARM1_DELAY, static_cast<std::uint32_t>(com));
        // The map owns the simulator through a pointer, so the returned reference stays good while
        // other gateways are added. It ends when the map is cleared or the same COM number is made
        // again.
        return *(sims[com] = std::move(sim));
    }

    std::string home;
    std::map<int, std::unique_ptr<qvxsim::Simulator>> sims;
};

// The eight single uploads are processes of their own, run after the bench run against the same
// gateways, so any mixing of ports within the one process shows as a difference between the files.
TEST_F(PortBenchTest, UploadOverEightPortsWritesWhatEightSingleUploadsWrite)
{
    for (int com = 11; com <= 18; ++com)
        Gateway(com);
    const QvxResult bench = RunQvx({"upload", "--port", "11-18", "-o", home + "/bench-{port}.cfg", "--quiet"});
    EXPECT_EQ(bench.status, 0) << bench.err;
    EXPECT_EQ(bench.err, "");
    // With the configurations going to files, standard output holds just the headers, in port
    // order whichever port finishes first.
    EXPECT_EQ(bench.out, "== COM11 ==\n== COM12 ==\n== COM13 ==\n== COM14 ==\n== COM15 ==\n== COM16 ==\n"
                         "== COM17 ==\n== COM18 ==\n");
    std::vector<std::thread> singles;
    // Each thread writes its own element, COM11 to index 0 and COM18 to index 7, so no lock is
    // needed. A run that doesn't exit normally leaves -1 there.
    std::vector<int> statuses(8, -1);
    for (int com = 11; com <= 18; ++com)
        singles.emplace_back([&, com] {
            // `com` is captured by copy, as the loop goes on changing it while the threads run.
            statuses[com - 11] = RunQvx({"upload", "--port", std::to_string(com), "-o",
                                         home + "/single-" + std::to_string(com) + ".cfg", "--quiet"})
                                     .status;
        });
    // The statuses and the single files may be read only after these joins.
    for (std::thread& single : singles)
        single.join();
    for (int com = 11; com <= 18; ++com) {
        EXPECT_EQ(statuses[com - 11], 0) << com;
        const std::string file = Contents(home + "/bench-" + std::to_string(com) + ".cfg");
        // Two missing files would both read as "" and compare equal, so the bench file must have
        // content first.
        EXPECT_FALSE(file.empty()) << com;
        EXPECT_EQ(file, Contents(home + "/single-" + std::to_string(com) + ".cfg")) << com;
        CQVXConfigurationRecord record;
        ASSERT_TRUE(record.ReadFile(home + "/bench-" + std::to_string(com) + ".cfg"));
        // The delay was set to the COM number, so bench-14.cfg must hold 14. This ties each file
        // to its own gateway.
        EXPECT_EQ(record.m_nAlarm1Delay, com);
    }
}

TEST_F(PortBenchTest, JobsLimitsHowManyPortsRunAtOnce)
{
    qvxsim::Simulator& first = Gateway(11);
    qvxsim::Simulator& second = Gateway(12);
    bool secondWaited = false;
    std::thread watcher;
    const QvxResult r = RunQvx({"upload", "--port", "11,12", "--jobs", "1", "--quiet"}, [&](pid_t) {
        // RunQvx calls this before it begins to drain the program's output, so the waiting is done
        // on another thread and the callback returns at once.
        watcher = std::thread([&] {
            // Half-way through the first port's upload the second has not begun.
            for (int i = 0; i < 2000 && first.RequestCount(PT_PLV1_VALUE + 8) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The loop also ends after 2000 waits of 5 ms, about 10 s, so the count is tested
            // again: a timeout leaves the result false.
            secondWaited = first.RequestCount(PT_PLV1_VALUE + 8) > 0 && second.ReceivedFrames().empty();
        });
    });
    // The join comes before the flag is read, since the watcher writes it.
    watcher.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(secondWaited);
    // Without this, a second port that was never run at all would pass as one that waited.
    EXPECT_FALSE(second.ReceivedFrames().empty());
}

TEST_F(PortBenchTest, AFailedPortAmongGoodOnesGetsItsObjectAndItsNameOnEveryMessage)
{
    Gateway(11);
    Gateway(12).SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Silence});
    Gateway(13);
    // 14 does not exist; 13 is named twice and runs once.
    const QvxResult r = RunQvx({"identity", "--port", "14,13,11-13", "--json"});
    // One failed port is enough for the whole run to end with 3, though COM11 and COM13 succeed.
    EXPECT_EQ(r.status, 3) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // The list names five ports with COM13 twice, which leaves four objects.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    std::vector<int> ports;
    for (const std::string& line : lines) {
        const json object = json::parse(line);
        ports.push_back(object.at("port").get<int>());
        if (object.contains("error")) {
            EXPECT_EQ(object.at("status"), 3) << line;
            EXPECT_TRUE(object.at("error").is_string()) << line;
            continue;
        }
        EXPECT_EQ(object.at("status"), 0) << line;
        EXPECT_TRUE(object.at("device_id").is_number_integer()) << line;
        EXPECT_THAT(object.at("programmed_date").get<std::string>(), ::testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
        EXPECT_EQ(object.at("tag"), "TANK" + std::to_string(object.at("port").get<int>()));
        for (const char* plv : {"plv1", "plv2"}) {
            const json& module = object.at(plv);
            ASSERT_TRUE(module.is_object()) << line;
            EXPECT_TRUE(module.at("manufacturer").is_string());
            EXPECT_TRUE(module.at("device").is_string());
            EXPECT_TRUE(module.at("device_id").is_number_integer());
            EXPECT_TRUE(module.at("software_revision").is_number_integer());
            EXPECT_TRUE(module.at("hardware_revision").is_number_integer());
        }
    }
    // In the order named, each port once.
    EXPECT_THAT(ports, ::testing::ElementsAre(14, 13, 11, 12));
    // Lines follow the order named, so index 0 is COM14, which has no gateway, and index 3 is the
    // silent COM12.
    EXPECT_THAT(json::parse(lines[0]).at("error").get<std::string>(), HasSubstr("does not exist"));
    EXPECT_THAT(json::parse(lines[3]).at("error").get<std::string>(), HasSubstr("no reply"));
    // rfind(prefix, 0) == 0 means "starts with". A message without a port's name, or with that of
    // a good port, fails here.
    for (const std::string& line : Lines(r.err))
        EXPECT_TRUE(line.rfind("COM14:", 0) == 0 || line.rfind("COM12:", 0) == 0) << line;

    // As text: each port whole under its header, the failed ones empty.
    const QvxResult text = RunQvx({"upload", "--port", "11-14"});
    EXPECT_EQ(text.status, 3);
    const std::vector<std::string> out = Lines(text.out);
    std::vector<std::string> headers;
    for (const std::string& line : out)
        if (line.rfind("== ", 0) == 0)
            headers.push_back(line);
    EXPECT_THAT(headers, ::testing::ElementsAre("== COM11 ==", "== COM12 ==", "== COM13 ==", "== COM14 =="));
    // Gives the line index of a header, or the number of lines when it is missing.
    const auto at = [&](const std::string& header) { return std::find(out.begin(), out.end(), header) - out.begin(); };
    // A distance of 1 means that nothing stands between the two headers. The distance above 20
    // below means that at least 20 lines of COM11's upload do.
    EXPECT_EQ(at("== COM13 ==") - at("== COM12 =="), 1) << text.out;
    EXPECT_GT(at("== COM12 ==") - at("== COM11 =="), 20) << text.out;
    // The silent one says where its upload failed and why.
    EXPECT_THAT(text.err, HasSubstr("COM12: Upload Failure!!! While checking the device, at point 0x0061: no reply."));
    EXPECT_THAT(text.err, HasSubstr("COM14: The VESK COM call failed because the selected serial port does not exist"));
}

TEST_F(PortBenchTest, JsonKeepsNumbersYesNoChoicesAndUnknownValuesApart)
{
    qvxsim::Simulator& sim = Gateway(11);
    // JSON has no NaN, so this value must come out as null with its kind in a separate status
    // field.
    sim.SetFloat(PT_MODBUS_PRESET, std::nanf(""));
    const QvxResult upload = RunQvx({"upload", "--port", "11", "--json", "-o", home + "/preset.cfg"});
    EXPECT_EQ(upload.status, 0) << upload.err;
    const json uploaded = json::parse(upload.out);
    const QvxResult show = RunQvx({"show", home + "/preset.cfg", "--json"});
    EXPECT_EQ(show.status, 0) << show.err;
    const json shown = json::parse(show.out);
    // upload --json gives the configuration as show --json does.
    EXPECT_EQ(uploaded.at("fields"), shown.at("fields"));
    const json& fields = shown.at("fields");
    // The comparisons check types too: a "3" in quotes would not equal 3, nor would 1 equal true.
    // The baud rate is a choice and therefore text.
    EXPECT_EQ(fields.at("hart_retries"), 3);
    EXPECT_EQ(fields.at("alarm1_delay"), 11);
    EXPECT_EQ(fields.at("plv1_enabled"), true);
    EXPECT_EQ(fields.at("alarm1_broken_wire"), false);
    EXPECT_EQ(fields.at("baud_rate"), "9600");
    EXPECT_EQ(fields.at("parity"), "None");
    EXPECT_EQ(fields.at("tag"), "TANK11");
    EXPECT_TRUE(fields.at("preset_value").is_null());
    EXPECT_EQ(fields.at("preset_value_status"), "NaN");
    // The search is case-sensitive, so the "NaN" of the status field doesn't match; a bare nan
    // printed as a number would.
    EXPECT_EQ(show.out.find("nan"), std::string::npos);

    sim.SetFloat(PT_PLV1_VALUE + 4, std::numeric_limits<float>::infinity());
    const QvxResult monitor = RunQvx({"monitor", "--port", "11", "--cycles", "1", "--json"});
    EXPECT_EQ(monitor.status, 0) << monitor.err;
    const json cycle = json::parse(monitor.out);
    EXPECT_TRUE(cycle.at("plv2").is_null());
    const json& channels = cycle.at("plv1");
    // Fatal, because the checks below index into the array. Channel 4 is the one given infinity
    // through the point at offset 4.
    ASSERT_EQ(channels.size(), 16u);
    EXPECT_TRUE(channels[0].at("value").is_number());
    EXPECT_TRUE(channels[0].at("status_word").is_number_integer());
    EXPECT_TRUE(channels[4].at("value").is_null());
    EXPECT_EQ(channels[4].at("value_status"), "Infinity");
    EXPECT_TRUE(cycle.at("error").is_null());
}

TEST_F(PortBenchTest, ASignalDuringADownloadStopsItAtAStepAndSaysTheGatewayIsIncomplete)
{
    CQVXConfigurationRecord record;
    record.m_nHartRetries = 5;
    const std::string file = home + "/tank.cfg";
    ASSERT_TRUE(record.WriteFile(file));
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // Each signal gets a new gateway, so the update flag and the recorded frames of the round
        // before can't count in this one.
        sims.clear();
        qvxsim::Simulator& sim = Gateway(11);
        std::thread sender;
        const QvxResult r = RunQvx({"download", file, "--port", "11", "--yes"}, [&](pid_t pid) {
            sender = std::thread([&sim, pid, signal] {
                // Once the update flag is on; twice, as an impatient user would.
                for (int i = 0; i < 2000 && sim.GetValue(PT_CONFIG_UPDATE) != 1; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                kill(pid, signal);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                kill(pid, signal);
            });
        });
        sender.join();
        // RunQvx reports -1 for a program killed by a signal, so 4 shows that qvx handled it and
        // exited by itself.
        EXPECT_EQ(r.status, 4) << signal << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr("COM11: The Download was stopped part-way: the QVX holds an incomplete "
                                     "configuration.\nCOM11: Run the Download again before the QVX is used."))
            << signal;
        // The device's own record: the flag went on and was never cleared,
        // and the stop came between whole transactions.
        EXPECT_EQ(sim.GetValue(PT_CONFIG_UPDATE), 1u) << signal;
        std::vector<std::uint16_t> updates;
        // Picks the frames with the top bit of byte 0 set whose bytes 1 and 2, high byte first,
        // name the update flag; 0x01 and 0x23 would be point 0x0123. Byte 3 is the value kept.
        for (const auto& frame : sim.ReceivedFrames())
            if (frame.size() >= 4 && (frame[0] & 0x80) && (frame[1] << 8 | frame[2]) == PT_CONFIG_UPDATE)
                updates.push_back(frame[3]);
        // A download that went on to clear the flag would give 1, 0 here, and one that started
        // over would give 1, 1.
        EXPECT_THAT(updates, ::testing::ElementsAre(1)) << signal;
    }
}

TEST_F(PortBenchTest, MonitorRunsEveryPortForTheSameCyclesAndGoesOnAfterAFailedCycle)
{
    Gateway(11);
    // The first cycle reads the status, then channel 3 gets no reply,
    // whatever its retries.
    Gateway(12).SetFault(PT_PLV1_VALUE + 3, {qvxsim::FaultKind::Silence, 0, 1, 0, 4});
    const std::string csv = home + "/night-{port}.csv";
    const QvxResult r =
        RunQvx({"monitor", "--port", "11,12", "--cycles", "3", "--keep-going", "--csv", csv, "--quiet"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "");
    for (const int com : {11, 12}) {
        const std::vector<std::string> rows = Lines(Contents(home + "/night-" + std::to_string(com) + ".csv"));
        // A heading and three cycles: the failed cycle still gets its row, and the cycles after it
        // still run.
        ASSERT_EQ(rows.size(), 4u) << com;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            // Just the first data row of COM12 is an error row, with text in its last column; in a
            // good row that column is empty. The patterns end in "\r" because Lines removes only
            // the '\n'.
            const bool error = com == 12 && i == 1;
            // An error row's status columns are empty, not the last good ones.
            EXPECT_THAT(rows[i], ::testing::MatchesRegex(error ? "[^,]+,,,,.*,[^,]+\r" : "[^,]+,QVX OK,.*,\r"))
                << com << ": " << rows[i];
        }
    }
    EXPECT_THAT(r.err, HasSubstr("COM12: Upload Failure!!! While reading PLV 1 channel 3, at point 0x"));

    // As text, each line after its port's name.
    const QvxResult lines = RunQvx({"monitor", "--port", "11,12", "--cycles", "2"});
    EXPECT_EQ(lines.status, 0) << lines.err;
    // Counts lines by the text before their first space, such as "COM11:", so a line without its
    // port's name would add a key and fail the comparison.
    std::map<std::string, int> perPort;
    for (const std::string& line : Lines(lines.out))
        ++perPort[line.substr(0, line.find(' '))];
    EXPECT_EQ(perPort, (std::map<std::string, int>{{"COM11:", 2}, {"COM12:", 2}}));
}

TEST_F(PortBenchTest, MonitorFollowsAnAdapterUnpluggedAndPluggedBack)
{
    qvxsim::Simulator& sim = Gateway(11);
    const std::string csv = home + "/plug.csv";
    std::thread plug;
    // The 14 seconds must cover the first cycle, the 300 ms after it, the 2.5 s without the port
    // and some good cycles at the end.
    const QvxResult r = RunQvx({"monitor", "--port", "11", "--seconds", "14", "--keep-going", "--csv", csv, "--quiet"},
                               [&](pid_t) {
                                   plug = std::thread([&sim] {
                                       for (int i = 0; i < 2000 && sim.RequestCount(PT_PLV1_VALUE + 15) < 1; ++i)
                                           std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                       // The first cycle's row is out; unplugged in the second.
                                       std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                       sim.ClosePty();
                                       std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                                       // The same simulator starts again on the same COM number
                                       // while the one monitor process is still running.
                                       sim.Start();
                                   });
                               });
    plug.join();
    // The run recovers, but the failed cycles still decide its exit status.
    EXPECT_EQ(r.status, 3) << r.err;
    // Good rows, the rows of the time it was away, then good rows again.
    std::string kinds;
    // One letter for each row after the heading, g for good and e for error. "ggeegg" matches the
    // pattern below; "gegeg", a port lost twice, does not.
    for (const std::string& row : Lines(Contents(csv)))
        if (row.rfind("time,", 0) != 0)
            kinds += row.find(",QVX OK,") != std::string::npos ? 'g' : 'e';
    EXPECT_THAT(kinds, ::testing::MatchesRegex("g+e+g+")) << Contents(csv);
    EXPECT_THAT(r.err, HasSubstr("COM11: The VESK COM call failed because the selected serial port does not exist"));
}

}  // namespace
