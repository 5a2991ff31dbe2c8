// The ports folder: where it is, which entries count, and making and
// removing entries the way the link component reads them.
#include "link/SerialLine.h"
#include "ports/PortTable.h"
#include "ports/PortsFolder.h"
#include "tests/ScopedEnv.h"
#include "tests/ports/FakePorts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class PortsFolder : public testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qvx-ports-test-XXXXXX";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Only the path is set; the folder is not made. Tests that place links by hand create it
        // first, while the MapPort test relies on its absence to show that MapPort makes it.
        dir = root + "/ports";
    }
    void TearDown() override { fs::remove_all(root); }

    std::string root, dir;
};

// A null pointer leaves the variable unset and "" sets it to nothing; the cases need both, since
// an empty override has to count like an absent one.
struct DirectoryCase {
    const char* portsDir;
    const char* configHome;
    const char* expected;
};

TEST(PortsDirectory, FollowsTheOverrideThenXdgConfigHomeThenHome)
{
    const DirectoryCase cases[] = {
        {"/srv/ports", "/cfg", "/srv/ports"},
        {nullptr, "/cfg", "/cfg/vesk_com/ports"},
        {"", "/cfg", "/cfg/vesk_com/ports"},
        {nullptr, nullptr, "/home/tech/.config/vesk_com/ports"},
        // A relative XDG_CONFIG_HOME is to be ignored.
        {nullptr, "cfg", "/home/tech/.config/vesk_com/ports"},
    };
    // Held for all cases, so the fallback below HOME does not depend on who runs the test.
    const ScopedEnv home("HOME", "/home/tech");
    for (const DirectoryCase& c : cases) {
        const ScopedEnv ports("VESK_PORTS_DIR", c.portsDir);
        const ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(PortsDirectory(), c.expected) << (c.portsDir ? c.portsDir : "-") << " "
                                                << (c.configHome ? c.configHome : "-");
    }
}

// Two components work out the same path separately: MapPort writes into the folder it is given,
// and serial::PortPath finds the entry from the environment alone. If they disagreed, a mapped
// port could not be opened by its number.
TEST_F(PortsFolder, TheLinkOpensTheEntryThisFolderMakes)
{
    // Cleared because an override set in the tester's own environment would win over
    // XDG_CONFIG_HOME.
    const ScopedEnv ports("VESK_PORTS_DIR", nullptr);
    const ScopedEnv config("XDG_CONFIG_HOME", root.c_str());
    const std::string folder = PortsDirectory();
    EXPECT_EQ(folder, root + "/vesk_com/ports");
    // Neither vesk_com nor ports exists yet, so MapPort has to make both levels.
    ASSERT_EQ(MapPort(folder, 3, "/dev/null"), 0);
    EXPECT_EQ(serial::PortPath(3), folder + "/com3");
    EXPECT_EQ(DeviceOfCom(folder, 3), "/dev/null");
}

// 0 can stand for "not an entry" because com0 is itself refused. Leading zeros are refused as
// well, so com7 and com07 cannot both claim number 7.
TEST(PortsFolderEntries, OnlyComOneToTwoHundredFiftyFiveCounts)
{
    const std::pair<const char*, unsigned> cases[] = {
        {"com1", 1}, {"com7", 7}, {"com255", 255}, {"com0", 0},  {"com256", 0}, {"com07", 0},
        {"coma", 0}, {"com", 0},  {"COM1", 0},     {"com1x", 0}, {"com1000", 0}, {"xcom1", 0},
    };
    for (const auto& [name, number] : cases)
        EXPECT_EQ(ComNumberOfEntry(name), number) << name;
}

TEST_F(PortsFolder, MapNamesTheDeviceExactlyAsGivenAndReplacesTheOldEntry)
{
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    ASSERT_EQ(MapPort(dir, 4, "/dev/ttyUSB0"), 0);  // the folder is made
    ASSERT_EQ(MapPort(dir, 4, byId), 0);
    // The target is neither resolved nor checked for existence at this level; the text goes into
    // the link as it stands.
    ASSERT_EQ(MapPort(dir, 12, "relative/name"), 0);
    EXPECT_EQ(fs::read_symlink(dir + "/com4"), byId);

    // Mappings come back ordered by number. Sorted as text, com12 would come before com4.
    const std::vector<PortMapping> mappings = ReadMappings(dir);
    ASSERT_EQ(mappings.size(), 2u);
    EXPECT_EQ(mappings[0].com, 4u);
    EXPECT_EQ(mappings[0].target, byId);
    EXPECT_EQ(mappings[1].com, 12u);
    EXPECT_EQ(mappings[1].target, "relative/name");
    // Nothing is left behind by the replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

    EXPECT_EQ(UnmapPort(dir, 4), 0);
    // The first call removed the entry, so the second reports ENOENT rather than success.
    EXPECT_EQ(UnmapPort(dir, 4), ENOENT);
    EXPECT_EQ(ReadMappings(dir).size(), 1u);
    // 0 and 256 lie just outside the valid range of 1 to 255.
    EXPECT_EQ(MapPort(dir, 0, "/dev/null"), EINVAL);
    EXPECT_EQ(MapPort(dir, 256, "/dev/null"), EINVAL);
}

// DeviceOfCom answers only with something that exists, while NameOfCom also gives the name that
// was tried. So the dangling com5 yields "" from one and its target from the other. With no entry
// the on-board name is used, numbered from zero: COM 200 becomes /dev/ttyS199.
TEST_F(PortsFolder, ComReachesTheEntrysTargetElseTheOnBoardUart)
{
    fs::create_directories(dir);
    // An empty plain file is enough to stand for a terminal, since only its existence matters
    // here.
    std::ofstream(root + "/pty").close();
    fs::create_symlink(root + "/pty", dir + "/com2");
    fs::create_symlink("/nonexistent/by-id", dir + "/com5");
    EXPECT_EQ(DeviceOfCom(dir, 2), root + "/pty");
    EXPECT_EQ(NameOfCom(dir, 2), root + "/pty");
    EXPECT_EQ(DeviceOfCom(dir, 5), "");
    EXPECT_EQ(NameOfCom(dir, 5), "/nonexistent/by-id");
    EXPECT_EQ(NameOfCom(dir, 200), "/dev/ttyS199");
    EXPECT_EQ(DeviceOfCom(dir, 200), "");
}

// ---- The table of ports ----------------------------------------------------

TEST_F(PortsFolder, TableJoinsEntriesToThePortsTheyLeadTo)
{
    fs::create_directories(dir);
    std::ofstream(root + "/pty").close();
    const SerialPort first = UsbAdapter("ttyUSB0", "A1");
    const SerialPort second = UsbAdapter("ttyUSB1", "B2");
    fs::create_symlink(first.byId, dir + "/com1");        // by its stable name
    fs::create_symlink(second.device, dir + "/com2");     // by its kernel name
    fs::create_symlink(first.byId, dir + "/com6");        // a second number for the same adapter
    fs::create_symlink(root + "/pty", dir + "/com3");     // a simulator's terminal
    fs::create_symlink(root + "/pty", dir + "/com4");
    fs::create_symlink("/dev/serial/by-id/usb-gone", dir + "/com9");  // unplugged

    // Six entries become four rows: listed ports first in their given order, then targets that
    // exist but are not listed, then targets that are gone. com1 and com6 share the first row,
    // com3 and com4 the third. The made-up adapters are not on the disk, so their entries have to
    // be matched by name, against byId as well as device.
    const std::vector<PortRow> rows = BuildPortTable({first, second}, ReadMappings(dir));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].port.device, "/dev/ttyUSB0");
    EXPECT_THAT(rows[0].coms, ElementsAre(1u, 6u));
    EXPECT_THAT(rows[1].coms, ElementsAre(2u));
    EXPECT_EQ(rows[2].port.kind, SerialPort::Kind::Other);
    EXPECT_EQ(rows[2].port.device, root + "/pty");
    EXPECT_THAT(rows[2].coms, ElementsAre(3u, 4u));
    EXPECT_EQ(rows[3].port.kind, SerialPort::Kind::Missing);
    // With no device to show, the row keeps the entry's target as its by-id name, so the user can
    // still see which adapter is absent.
    EXPECT_EQ(rows[3].port.byId, "/dev/serial/by-id/usb-gone");
    EXPECT_THAT(rows[3].coms, ElementsAre(9u));
    EXPECT_FALSE(rows[3].port.access);

    // The by-id name is preferred; a port without one, like the UART below, falls back to its
    // device path.
    EXPECT_EQ(StableName(first), first.byId);
    SerialPort uart;
    uart.device = "/dev/ttyS0";
    EXPECT_EQ(StableName(uart), "/dev/ttyS0");
    EXPECT_EQ(ComList(rows[0].coms), "1, 6");
}

// Vendor and model come first, with the serial in brackets only when there is one. A port without
// them is a plain serial port, with its driver in brackets if known. The kinds Other and Missing
// have fixed texts.
TEST(PortDescription, SaysWhatTheAdapterIs)
{
    SerialPort uart;
    uart.driver = "serial";
    SerialPort bare;
    SerialPort other;
    other.kind = SerialPort::Kind::Other;
    SerialPort missing;
    missing.kind = SerialPort::Kind::Missing;
    SerialPort noSerial = UsbAdapter("ttyUSB0", "");
    EXPECT_EQ(PortDescription(UsbAdapter("ttyUSB0", "A1")), "FTDI FT232R USB UART (A1)");
    EXPECT_EQ(PortDescription(noSerial), "FTDI FT232R USB UART");
    EXPECT_EQ(PortDescription(uart), "Serial port (serial)");
    EXPECT_EQ(PortDescription(bare), "Serial port");
    EXPECT_EQ(PortDescription(other), "Ports folder entry");
    EXPECT_EQ(PortDescription(missing), "Not connected");
}

}  // namespace
