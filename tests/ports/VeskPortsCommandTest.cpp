// vesk-ports on a fixed machine (in-process), and the built program on this
// machine: its command line, its exit statuses and the real udev listing.
#include "ports/VeskPortsCommand.h"
#include "tests/ChildProcess.h"
#include "tests/ports/FakePorts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Tests the vesk-ports command in two ways: in-process through Run, with FakePorts as the
// machine's ports, and as the built program through RunProgram or RunChild. Both reach the same
// temporary ports folder, because SetUp names it in VESK_PORTS_DIR and child processes inherit
// that. Each COM number is a symbolic link "comN" in the folder, so tests make links by hand to
// set a scene and read them back to check a mapping. Status 0 is success, 1 a command that failed
// and 2 a wrong command line.
class VeskPorts : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-vesk-ports-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Only named here, not created: some tests check that a refused command leaves no folder
        // behind.
        dir = root + "/ports";
        setenv("VESK_PORTS_DIR", dir.c_str(), 1);
        // An empty plain file that plays the device. It exists, which map asks for, and is not
        // among the machine's ports.
        std::ofstream(root + "/pty").close();
        machine.ports = {UsbAdapter("ttyUSB0", "A1B2C3"), UsbAdapter("ttyUSB1", "Q9", false)};
    }
    void TearDown() override
    {
        unsetenv("VESK_PORTS_DIR");
        fs::remove_all(root);
    }

    // Both streams are emptied first, so a check sees the output of the last command only. The
    // arguments leave out the program's name.
    int Run(std::vector<std::string> args)
    {
        out.str("");
        err.str("");
        return RunVeskPorts(args, machine, out, err);
    }

    std::string root, dir;
    FakePorts machine;
    std::ostringstream out, err;
};

TEST_F(VeskPorts, JsonListsEveryPortWithItsComNumber)
{
    fs::create_directories(dir);
    // Linked by hand, since map refuses a by-id name that does not exist on this machine. com1
    // leads to a file the fake machine does not list, which is why it appears as an entry of its
    // own after the adapters, with kind "other".
    fs::create_symlink(machine.ports[0].byId, dir + "/com3");
    fs::create_symlink(root + "/pty", dir + "/com1");
    ASSERT_EQ(Run({"list", "--json"}), 0);
    EXPECT_EQ(err.str(), "");
    // A port without an entry has a null "com" and an empty "coms". The group "root" of the last
    // object is that of the file made in SetUp, so this text expects the tests to run with that
    // group.
    EXPECT_EQ(out.str(),
              "[\n"
              " {\"device\": \"/dev/ttyUSB0\", \"by_id\": \"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\", "
              "\"com\": 3, \"coms\": [3], \"description\": \"FTDI FT232R USB UART (A1B2C3)\", \"group\": \"dialout\", "
              "\"access\": true, \"kind\": \"device\", \"kernel_name\": \"ttyUSB0\", \"vendor\": \"FTDI\", "
              "\"model\": \"FT232R USB UART\", \"serial\": \"A1B2C3\", \"driver\": \"ftdi_sio\"},\n"
              " {\"device\": \"/dev/ttyUSB1\", \"by_id\": \"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_Q9-if00-port0\", "
              "\"com\": null, \"coms\": [], \"description\": \"FTDI FT232R USB UART (Q9)\", \"group\": \"dialout\", "
              "\"access\": false, \"kind\": \"device\", \"kernel_name\": \"ttyUSB1\", \"vendor\": \"FTDI\", "
              "\"model\": \"FT232R USB UART\", \"serial\": \"Q9\", \"driver\": \"ftdi_sio\"},\n"
              " {\"device\": \"" + root + "/pty\", \"by_id\": null, \"com\": 1, \"coms\": [1], "
              "\"description\": \"Ports folder entry\", \"group\": \"root\", \"access\": true, \"kind\": \"other\", "
              "\"kernel_name\": \"pty\", \"vendor\": null, \"model\": null, \"serial\": null, \"driver\": null}\n"
              "]\n");

    // Ports and links both add to the listing, so both must go before it is empty. The empty list
    // is "[]" on one line.
    machine.ports.clear();
    fs::remove(dir + "/com1");
    fs::remove(dir + "/com3");
    ASSERT_EQ(Run({"list", "--json"}), 0);
    EXPECT_EQ(out.str(), "[]\n");
}

TEST_F(VeskPorts, TableShowsShortByIdNamesAndTheFolder)
{
    EXPECT_EQ(Run({"map", "2", machine.ports[1].byId}), 1);
    // A fake machine's by-id name is no file here: map refuses what is not there.
    EXPECT_THAT(err.str(), HasSubstr("does not exist"));
    fs::create_directories(dir);
    fs::create_symlink(machine.ports[1].byId, dir + "/com2");
    ASSERT_EQ(Run({}), 0);
    // Columns are as wide as their longest cell plus two spaces: the first by-id name has 42
    // characters and 2 spaces, the second 38 and 6. The folder part of the by-id path is left out,
    // and "-" marks a port with no number.
    EXPECT_EQ(out.str(),
              "COM  DEVICE        BY-ID                                       ACCESS  GROUP    DESCRIPTION\n"
              "-    /dev/ttyUSB0  usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0  yes     dialout  FTDI FT232R USB UART (A1B2C3)\n"
              "2    /dev/ttyUSB1  usb-FTDI_FT232R_USB_UART_Q9-if00-port0      no      dialout  FTDI FT232R USB UART (Q9)\n"
              "Ports folder: " + dir + "\n");
}

TEST_F(VeskPorts, MapWhichAndUnmapRoundTrip)
{
    ASSERT_EQ(Run({"map", "7", root + "/pty"}), 0) << err.str();
    EXPECT_EQ(out.str(), "COM 7 is " + root + "/pty\n");
    EXPECT_EQ(fs::read_symlink(dir + "/com7"), root + "/pty");
    ASSERT_EQ(Run({"which", "7"}), 0);
    EXPECT_EQ(out.str(), root + "/pty\n");
    ASSERT_EQ(Run({"unmap", "7"}), 0);
    // symlink_status looks at the link itself. A plain exists would follow it and also say no for
    // a leftover link that leads nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/com7")));
    EXPECT_EQ(Run({"unmap", "7"}), 1);
    EXPECT_EQ(err.str(), "vesk-ports: COM 7 has no entry in " + dir + "\n");
    // With no entry in the folder, the number falls back to the kernel's serial ports, which count
    // from 0: COM 200 is /dev/ttyS199.
    EXPECT_EQ(Run({"which", "200"}), 1);
    EXPECT_EQ(err.str(), "vesk-ports: COM 200 reaches no device (/dev/ttyS199 does not exist)\n");
    EXPECT_EQ(out.str(), "");

    // A kernel name is mapped as given, with a word about the name that stays.
    SerialPort adapter = UsbAdapter("ttyUSB5", "N1");
    // The adapter gets a device path that exists, so map accepts it, and a by-id name the note can
    // suggest. The note goes to the error stream while the status stays 0 and the link keeps the
    // name as given.
    adapter.device = root + "/pty";
    machine.ports.push_back(adapter);
    ASSERT_EQ(Run({"map", "8", adapter.device}), 0);
    EXPECT_EQ(fs::read_symlink(dir + "/com8"), adapter.device);
    EXPECT_EQ(err.str(), "vesk-ports: note: " + adapter.device + " may name another adapter after the next plug-in; " +
                             adapter.byId + " stays the same\n");
}

TEST_F(VeskPorts, NetworkAddressesAreMappedListedAndRefusedWhenMalformed)
{
    const std::string addresses[] = {"rfc2217://gw7.site.example:4001", "tcp://127.0.0.1:2000", "tcp://[::1]:2001"};
    for (unsigned i = 0; i < std::size(addresses); ++i) {
        // The three addresses take COM 5, 6 and 7 in turn.
        const std::string com = std::to_string(5 + i);
        ASSERT_EQ(Run({"map", com, addresses[i]}), 0) << err.str();
        EXPECT_EQ(out.str(), "COM " + com + " is " + addresses[i] + "\n");
        ASSERT_EQ(Run({"which", com}), 0);
        EXPECT_EQ(out.str(), addresses[i] + "\n");
    }
    ASSERT_EQ(Run({"list", "--json"}), 0);
    // Group and access are null because a network port has no device file to take them from; the
    // scheme decides between the RFC 2217 and raw TCP descriptions.
    EXPECT_THAT(out.str(), HasSubstr("{\"device\": \"rfc2217://gw7.site.example:4001\", \"by_id\": null, \"com\": 5, "
                                     "\"coms\": [5], \"description\": \"Network port (RFC 2217)\", \"group\": null, "
                                     "\"access\": null, \"kind\": \"network\""));
    EXPECT_THAT(out.str(), HasSubstr("\"device\": \"tcp://[::1]:2001\", \"by_id\": null, \"com\": 7, \"coms\": [7], "
                                     "\"description\": \"Network port (raw TCP)\""));
    ASSERT_EQ(Run({"list"}), 0);
    EXPECT_THAT(out.str(), HasSubstr("6    tcp://127.0.0.1:2000"));
    ASSERT_EQ(Run({"unmap", "6"}), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/com6")));

    // In order: no port, port 0, an IPv6 address without brackets, a bracket left open, no host, a
    // port above 65535, another scheme, and a space in the host.
    const char* const malformed[] = {"tcp://127.0.0.1",  "rfc2217://host:0",  "tcp://::1:2000", "tcp://[::1:2000",
                                     "rfc2217://:4001", "tcp://host:65536", "telnet://host:23", "tcp://ho st:1"};
    for (const char* address : malformed) {
        // Status 1, not 2: the command line has the right form, only the address in it is refused.
        // No entry may be left for COM 9.
        EXPECT_EQ(Run({"map", "9", address}), 1) << address;
        EXPECT_THAT(err.str(), HasSubstr(std::string(address) + " is not a network address")) << address;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir + "/com9"))) << address;
    }
}

TEST_F(VeskPorts, WrongCommandLinesAreUsageErrors)
{
    // COM numbers run from 1 to 255, so 0 and 256 stand just outside either end. The other rows
    // have an unknown word or option, or too few or too many arguments.
    const std::vector<std::vector<std::string>> cases = {
        {"frob"}, {"list", "extra"}, {"list", "--csv"}, {"--bogus"}, {"map", "1"}, {"map", "0", "/dev/null"},
        {"map", "256", "/dev/null"}, {"which"}, {"which", "x"}, {"unmap", "1", "2"}, {"which", "-1"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(Run(args), 2) << args[0];
        EXPECT_THAT(err.str(), HasSubstr("Usage: vesk-ports")) << args[0];
        EXPECT_EQ(out.str(), "") << args[0];
    }
    // None of the refused commands, the two map lines with a number out of range included, got as
    // far as making the ports folder.
    EXPECT_FALSE(fs::exists(dir));
}

// ---- The built program -------------------------------------------------------

struct Result {
    // Stays -1 when the program could not be started or did not end by a normal exit.
    int status = -1;
    std::string out, err;
};

// popen carries only standard output, so the shell sends the error stream to a temporary file,
// which is read once pclose has waited for the program to end.
Result RunProgram(const std::string& arguments)
{
    char pattern[] = "/tmp/qvx-vesk-ports-err-XXXXXX";
    const int errFd = mkstemp(pattern);
    close(errFd);
    // The program's path is quoted but the arguments are not: the shell splits them, and quotes
    // inside them work, as in "which ' 3'".
    const std::string command = std::string("'") + VESK_PORTS + "' " + arguments + " 2>" + pattern;
    Result result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            result.out.append(buffer, n);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream file(pattern);
    result.err.assign(std::istreambuf_iterator<char>(file), {});
    unlink(pattern);
    return result;
}

TEST_F(VeskPorts, ProgramAnswersHelpVersionAndWrongOptions)
{
    Result help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: vesk-ports"));
    EXPECT_THAT(help.out, HasSubstr("which N"));
    EXPECT_EQ(help.err, "");
    Result version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vesk-ports ") + QVX_VERSION + "\n");
    Result wrong = RunProgram("--frob");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.out, "");
    EXPECT_THAT(wrong.err, StartsWith("vesk-ports: unknown option --frob\nUsage:"));
    // COM 250 has no entry, so this falls back to /dev/ttyS249 and counts on that not existing
    // here.
    Result none = RunProgram("which 250");
    EXPECT_EQ(none.status, 1);
}

// The conventions of every small program: -h and -V, --opt=value refused on
// an option that takes none, words and the option in any order, and after
// "--" a device whose name begins with '-'. Each usage error names the word.
TEST_F(VeskPorts, ProgramReadsItsCommandLineAsEveryProgramDoes)
{
    Result help = RunProgram("-h");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, StartsWith("Usage: vesk-ports"));
    Result version = RunProgram("-V");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("vesk-ports ") + QVX_VERSION + "\n");
    EXPECT_EQ(RunProgram("--json list").status, 0);

    // Each text is the start of the error output. Numbers must be plain decimal digits throughout,
    // so "3x", "0x10" and a leading space are refused, and "--js" is not taken as short for
    // --json. The double space in one message is the separator plus the argument's own space.
    const struct {
        const char* arguments;
        const char* told;
    } wrong[] = {
        {"list --json=yes", "vesk-ports: --json takes no value\n"},
        {"list --js", "vesk-ports: unknown option --js\n"},
        {"list -j", "vesk-ports: unknown option -j\n"},
        {"which 3x", "vesk-ports: N must be a number from 1 to 255, not 3x\n"},
        {"which 0x10", "vesk-ports: N must be a number from 1 to 255, not 0x10\n"},
        {"which ' 3'", "vesk-ports: N must be a number from 1 to 255, not  3\n"},
        {"unmap 1 2", "vesk-ports: unmap takes nothing after 1: 2\n"},
        {"list extra", "vesk-ports: list takes only --json, not extra\n"},
        {"which 3 --json", "vesk-ports: --json belongs to list, not to which\n"},
        {"map 3", "vesk-ports: map needs N and DEVICE\n"},
    };
    for (const auto& c : wrong) {
        Result r = RunProgram(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        EXPECT_THAT(r.err, StartsWith(c.told)) << c.arguments;
    }

    std::ofstream(root + "/-odd").close();
    // The child inherits the whole environment, keeps its user id and starts in root, where the
    // relative name "-odd" can be found.
    const ChildOptions here{EnvironmentWithout({}), std::nullopt, root};
    const ChildResult odd = RunChild({VESK_PORTS, "map", "5", "--", "-odd"}, here);
    EXPECT_EQ(odd.status, 0) << odd.output;
    EXPECT_EQ(fs::read_symlink(dir + "/com5").string(), root + "/-odd");
    // Without "--" the word is read as a group of short options, and the first letter, o, is
    // already unknown.
    const ChildResult dashed = RunChild({VESK_PORTS, "map", "6", "-odd"}, here);
    EXPECT_EQ(dashed.status, 2);
    EXPECT_THAT(dashed.output, StartsWith("vesk-ports: unknown option -o\n"));
}

// A relative name is anchored where the command was given, and no link on
// the way is resolved: a by-id name stays a by-id name.
TEST_F(VeskPorts, ProgramAnchorsARelativeNameWithoutResolvingLinks)
{
    fs::create_directories(root + "/by-id");
    fs::create_directories(root + "/work");
    // The link's text is relative to the by-id folder, so it leads to root/pty. If map resolved
    // links, the entry would hold that path instead.
    fs::create_symlink("../pty", root + "/by-id/usb-Adapter_X1-port0");
    const struct {
        const char* cwd;   // below root
        const char* name;
        std::string entry;
    } cases[] = {
        {"", "by-id/usb-Adapter_X1-port0", root + "/by-id/usb-Adapter_X1-port0"},
        {"", "./pty", root + "/pty"},
        {"work", "../by-id/./usb-Adapter_X1-port0", root + "/by-id/usb-Adapter_X1-port0"},
    };
    // All rows map COM 4, so each replaces the entry before it. From root/work,
    // "../by-id/./usb-Adapter_X1-port0" loses its dots and becomes the path below root/by-id, with
    // the last link left as it is.
    for (const auto& c : cases) {
        const ChildResult run = RunChild({VESK_PORTS, "map", "4", c.name},
                                         {EnvironmentWithout({}), std::nullopt, root + "/" + c.cwd});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.output;
        EXPECT_EQ(fs::read_symlink(dir + "/com4").string(), c.entry) << c.name;
    }
}

// With no home folder there is no ports folder: nothing is made at the root.
TEST_F(VeskPorts, ProgramWithNoHomeRefusesToMapAndSaysWhy)
{
    const std::optional<uid_t> homeless = UidWithoutAccount();
    if (!homeless)
        GTEST_SKIP() << "needs root to run as an account with no home";
    // mkdtemp makes the folder with mode 0700, which would keep the other account from starting in
    // it or seeing the file there.
    chmod(root.c_str(), 0755);
    const ChildOptions options{EnvironmentWithout({"HOME", "XDG_CONFIG_HOME", "VESK_PORTS_DIR"}), homeless, root};
    // "pty" exists in the starting folder, so the lack of a ports folder is the only reason left
    // for refusing.
    const ChildResult map = RunChild({VESK_PORTS, "map", "3", "pty"}, options);
    EXPECT_EQ(map.status, 1);
    EXPECT_EQ(map.output, "vesk-ports: cannot map COM 3: there is no ports folder: HOME is not set and the "
                          "account has no home folder (set HOME, XDG_CONFIG_HOME or VESK_PORTS_DIR)\n");
    // Listing needs no ports folder: it still succeeds and says there is none.
    const ChildResult list = RunChild({VESK_PORTS, "list"}, options);
    EXPECT_EQ(list.status, 0);
    EXPECT_THAT(list.output, HasSubstr("Ports folder: none (no home folder)\n"));
    struct stat st {};
    // This is where an empty home joined with ".config" would lead; lstat has to find nothing
    // there.
    EXPECT_NE(lstat("/.config/vesk_com", &st), 0);
}

// The real udev enumeration of this machine: what it lists depends on the
// machine, so only the shape is checked.
TEST_F(VeskPorts, ProgramListsThisMachinesPortsAsJson)
{
    // One entry made here guarantees at least one object even on a machine with no serial ports.
    // It can be looked for by its number, whatever else udev reports.
    ASSERT_EQ(RunProgram("map 9 " + root + "/pty").status, 0);
    const Result list = RunProgram("list --json");
    ASSERT_EQ(list.status, 0) << list.err;
    ASSERT_THAT(list.out, StartsWith("["));
    // Follows the fixed order of the fields. Kind "network" and a null access are left out, as the
    // folder holds no network address in this test.
    const std::regex object(
        R"re(\{"device": "[^"]+", "by_id": (null|"/dev/serial/by-id/[^"]+"), "com": (null|[0-9]+), "coms": \[[0-9, ]*\], )re"
        R"re("description": "[^"]+", "group": (null|"[^"]+"), "access": (true|false), "kind": "(device|other|missing)", )re"
        R"re("kernel_name": (null|"[^"]+"), "vendor": (null|"[^"]*"), "model": (null|"[^"]*"), "serial": (null|"[^"]*"), )re"
        R"re("driver": (null|"[^"]*")\})re");
    std::istringstream lines(list.out);
    std::string line;
    int objects = 0;
    bool sawEntry = false;
    while (std::getline(lines, line)) {
        if (line == "[" || line == "]")
            continue;
        // Each object has a line to itself, and all but the last end in a comma. That comma and
        // the one leading space are taken off before the match, which must cover the whole object.
        if (!line.empty() && line.back() == ',')
            line.pop_back();
        ASSERT_EQ(line.substr(0, 1), " ") << line;
        EXPECT_TRUE(std::regex_match(line.substr(1), object)) << line;
        // The comma in the search text keeps a number such as 90 from passing for 9.
        sawEntry = sawEntry || line.find("\"com\": 9,") != std::string::npos;
        ++objects;
    }
    EXPECT_TRUE(sawEntry) << list.out;
    EXPECT_GE(objects, 1);
    const Result table = RunProgram("list");
    EXPECT_EQ(table.status, 0);
    EXPECT_THAT(table.out, StartsWith("COM  DEVICE"));
}

}  // namespace
