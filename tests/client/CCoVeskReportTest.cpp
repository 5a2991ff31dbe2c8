// The texts CCoVesk shows for failed component calls and device result codes.
#include "client/CCoVesk.h"
#include "link/vesk_com.h"
#include "platform/MessageBox.h"
#include "tests/client/MessageBoxRecorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The using-declarations republish two inherited reporting steps, so a test can hand them a code
// directly with no component call or device behind it. Nothing is overridden, so CCoVesk's own
// code runs.
class CCoVeskProbe : public CCoVesk {
public:
    using CCoVesk::ReportComError;
    using CCoVesk::ReportResultCode;
};

// The code stays a plain number until the test turns it into an HRESULT. The text is the whole
// expected box, and a std::string because many cases build it at run time from a prefix or from
// SystemErrorText.
struct ComErrorCase {
    uint32_t hr;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ComErrorCase. Without it a failed case would be printed as the raw bytes of the struct.
void PrintTo(const ComErrorCase& c, std::ostream* os)
{
    // The text takes 10 characters and the terminator, so 16 bytes are enough.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", c.hr);
    *os << code;
}

class CCoVeskComErrorText : public ::testing::TestWithParam<ComErrorCase> {};

// No port is set here, so even 0xA0000002, which names a device file in CCoVeskDeviceNames, is
// expected without one. The size check is an ASSERT because the lines after it index the first
// box.
TEST_P(CCoVeskComErrorText, ShowsTheTextInAnErrorBox)
{
    // The recorder has to exist before the report, since its constructor installs the handler that
    // catches the box and its destructor puts the previous one back.
    MessageBoxRecorder recorder;
    CCoVeskProbe vesk;
    vesk.ReportComError(MakeHResult(GetParam().hr));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, GetParam().text);
    EXPECT_EQ(recorder.boxes[0].caption, "Error");
    EXPECT_EQ(recorder.boxes[0].type, MB_OK);
}

// A std::string rather than a literal, so that + can join it to the literals in RuntimeCodes.
const std::string kDll = "The VESK COM DLL failed because: ";

// Codes 0xA0000001 to 0xA000000C have a text of their own. From 0xA000000D up the text is the
// general one with the code in hex. 0xF0000000 still belongs here because the system-error bit,
// 0x08000000, is clear in it; the cases in SystemErrors all have that bit set.
INSTANTIATE_TEST_SUITE_P(
    LinkCodes, CCoVeskComErrorText,
    ::testing::Values(
        ComErrorCase{0xA0000001, "The VESK COM call failed with a procedure error"},
        ComErrorCase{0xA0000002, "The VESK COM call failed because the selected serial port does not exist"},
        ComErrorCase{0xA0000003, "The VESK COM call failed because it was unable to open the selected serial port"},
        ComErrorCase{0xA0000004, "The VESK COM call failed because it could not get the DCB for the serial port"},
        ComErrorCase{0xA0000005, "The VESK COM call failed because it could not set the DCB for the serial port"},
        ComErrorCase{0xA0000006, "The VESK COM call failed because it could not get the timeouts for the serial port"},
        ComErrorCase{0xA0000007, "The VESK COM call failed because it could not set the timeouts for the serial port"},
        ComErrorCase{0xA0000008,
                     "The VESK COM call failed because it could not get the event mask for the serial port"},
        ComErrorCase{0xA0000009,
                     "The VESK COM call failed because it could not set the event mask for the serial port"},
        ComErrorCase{0xA000000A, "The VESK COM call failed during a write attempt"},
        ComErrorCase{0xA000000B, "The VESK COM call failed during a read attempt"},
        ComErrorCase{0xA000000C, "The VESK COM call failed because an received message timed out"},
        ComErrorCase{0xA000000D, "The VESK COM call failed with an unknown error code: 0xA000000D"},
        ComErrorCase{0xA000FFFF, "The VESK COM call failed with an unknown error code: 0xA000FFFF"},
        ComErrorCase{0xF0000000, "The VESK COM call failed with an unknown error code: 0xF0000000"}));

// The system-error bit wins over every other reading of the code; the low 16
// bits are the errno.
INSTANTIATE_TEST_SUITE_P(
    SystemErrors, CCoVeskComErrorText,
    ::testing::Values(
        ComErrorCase{0x28000000u | EIO, "The VESK COM call failed with error: " + SystemErrorText(EIO)},
        ComErrorCase{0x28000000u | ENOENT, "The VESK COM call failed with error: " + SystemErrorText(ENOENT)},
        // A port the user may not open.
        ComErrorCase{0x28000000u | EACCES, "The VESK COM call failed with error: Permission denied"},
        ComErrorCase{0xA8000000u | EBADF, "The VESK COM call failed with error: " + SystemErrorText(EBADF)},
        ComErrorCase{0x8800000Du, "The VESK COM call failed with error: " + SystemErrorText(EACCES)}));

// From 0x80040200 to 0x8004FFFF the number shown is the distance from 0x80040200: 0x80040300 gives
// 256 and 0x8004FFFF gives 65535 - 512 = 65023. One step further, 0x80050000, is unknown again.
// The unknown text has no leading zeros, so 2 becomes 0x2, and it is shown even though 2 has no
// failure bit.
INSTANTIATE_TEST_SUITE_P(
    RuntimeCodes, CCoVeskComErrorText,
    ::testing::Values(
        ComErrorCase{0x80040154, kDll + "Class not registered"},
        ComErrorCase{0x800401F3, kDll + "Invalid class string"},
        ComErrorCase{0x80004005, kDll + "Unspecified error"},
        ComErrorCase{0x80070005, kDll + "Access is denied."},
        // Win32-facility codes are not errnos (13 would be "Permission denied").
        ComErrorCase{0x8007000D, kDll + "Unknown error 0x8007000D"},
        // Below the link component's range, whatever the runtime makes of it.
        ComErrorCase{0xA0000000, kDll + "Unknown error 0xA0000000"},
        ComErrorCase{0x80040200, kDll + "IDispatch error #0"},
        ComErrorCase{0x80040300, kDll + "IDispatch error #256"},
        ComErrorCase{0x8004FFFF, kDll + "IDispatch error #65023"},
        ComErrorCase{0x80050000, kDll + "Unknown error 0x80050000"},
        ComErrorCase{0x00000002, kDll + "Unknown error 0x2"}));

// Here the text is only the part after the dash; the test builds the part with point and code
// itself.
struct ResultCodeCase {
    uint8_t code;
    const char* text;
};

// The cast is needed because a uint8_t goes to a stream as a character: 62 would print as >.
void PrintTo(const ResultCodeCase& c, std::ostream* os) { *os << unsigned(c.code); }

class CCoVeskResultCodeText : public ::testing::TestWithParam<ResultCodeCase> {};

// A code other than zero must do three things at once: return false, stay readable through
// GetResultCode and show one box. Code 62 gives "Message to VESK point 0xAB0C returned with error:
// 0x3E - Point is not implemented".
TEST_P(CCoVeskResultCodeText, NamesThePointAndTheCode)
{
    MessageBoxRecorder recorder;
    CCoVeskProbe vesk;
    EXPECT_FALSE(vesk.ReportResultCode(0xAB0C, GetParam().code));
    EXPECT_EQ(vesk.GetResultCode(), GetParam().code);
    // The prefix is 57 characters and a terminator. A longer wording needs a larger buffer, or
    // snprintf cuts it and the comparison fails.
    char head[64];
    std::snprintf(head, sizeof head, "Message to VESK point 0xAB0C returned with error: 0x%02X - ",
                  static_cast<unsigned>(GetParam().code));
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, std::string(head) + GetParam().text);
    EXPECT_EQ(recorder.boxes[0].caption, "Error");
    EXPECT_EQ(recorder.boxes[0].type, MB_OK);
}

// The codes marked Unknown sit at the edges of the known ones: 1 and 4 around 2 and 3, 128 and 139
// around 129 to 138, and 255 as the largest value. Codes 136 and 138 share one text. Zero is not
// in the list because it counts as success.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, CCoVeskResultCodeText,
    ::testing::Values(ResultCodeCase{2, "Invalid data field"}, ResultCodeCase{3, "Function not allowed"},
                      ResultCodeCase{8, "Process too high"}, ResultCodeCase{9, "Process too low"},
                      ResultCodeCase{12, "Parameter too small"}, ResultCodeCase{13, "Parameter too large"},
                      ResultCodeCase{18, "Partial message"}, ResultCodeCase{19, "Checksum error"},
                      ResultCodeCase{21, "Overrun"}, ResultCodeCase{23, "Framing"}, ResultCodeCase{24, "Overflow"},
                      ResultCodeCase{60, "Point is write-only"}, ResultCodeCase{61, "Point is read-only"},
                      ResultCodeCase{62, "Point is not implemented"}, ResultCodeCase{63, "Method is not implemented"},
                      ResultCodeCase{64, "RAM or ROM checksum"}, ResultCodeCase{129, "Local reception overrun error"},
                      ResultCodeCase{130, "Local reception checksum error"},
                      ResultCodeCase{131, "Local reception partial message error"},
                      ResultCodeCase{132, "Local reception framing error"}, ResultCodeCase{133, "Local port error"},
                      ResultCodeCase{134, "Local reception timeout"}, ResultCodeCase{135, "No data received"},
                      ResultCodeCase{136, "Local reception, payload size too big"},
                      ResultCodeCase{137, "Local reception, actual payload is less than the requested payload size"},
                      ResultCodeCase{138, "Local reception, payload size too big"},
                      // Codes without a text of their own.
                      ResultCodeCase{1, "Unknown"}, ResultCodeCase{4, "Unknown"}, ResultCodeCase{128, "Unknown"},
                      ResultCodeCase{139, "Unknown"}, ResultCodeCase{193, "Unknown"}, ResultCodeCase{255, "Unknown"}));

TEST(CCoVeskResultCode, ZeroIsSuccessWithoutABox)
{
    MessageBoxRecorder recorder;
    CCoVeskProbe vesk;
    // A failure comes first so that the stored code is 3. Reading 0 afterwards then proves that
    // success overwrites it, and is not just the initial value.
    vesk.ReportResultCode(0x0001, 3);
    recorder.boxes.clear();
    EXPECT_TRUE(vesk.ReportResultCode(0x0001, 0));
    EXPECT_EQ(vesk.GetResultCode(), 0);
    EXPECT_THAT(recorder.boxes, IsEmpty());
}

// Switching reports off suppresses the box alone. The caller still gets false and can still read
// the code.
TEST(CCoVeskResultCode, SilencedReportsStillFailAndKeepTheCode)
{
    MessageBoxRecorder recorder;
    CCoVeskProbe vesk;
    vesk.SetReportResults(false);
    EXPECT_FALSE(vesk.ReportResultCode(0x0061, 62));
    EXPECT_EQ(vesk.GetResultCode(), 62);
    EXPECT_THAT(recorder.boxes, IsEmpty());
    // Failed component calls are reported whatever the setting.
    vesk.ReportComError(MakeHResult(0xA0000002));
    EXPECT_THAT(recorder.Texts(),
                ElementsAre("The VESK COM call failed because the selected serial port does not exist"));

    vesk.SetReportResults(true);
    EXPECT_FALSE(vesk.ReportResultCode(0x0061, 62));
    // The recorder was not cleared: one box is from the component error and one from this report,
    // so the silenced report was dropped and not shown later.
    EXPECT_EQ(recorder.boxes.size(), 2u);
}

TEST(CCoVeskSettings, TunnelIsSetWhileItHasAPoint)
{
    CCoVesk vesk;
    // Both outputs start with the opposite of what is expected, which shows that GetTunnel writes
    // them even when it returns false.
    bool isSet = true;
    uint16_t point = 0xFFFF;
    EXPECT_FALSE(vesk.GetTunnel(&isSet, &point));
    EXPECT_FALSE(isSet);
    EXPECT_EQ(point, 0);

    vesk.SetTunnel(0x0E00);
    EXPECT_TRUE(vesk.GetTunnel(&isSet, &point));
    EXPECT_TRUE(isSet);
    EXPECT_EQ(point, 0x0E00);

    // Clearing resets the point as well as the flag.
    vesk.ClearTunnel();
    EXPECT_FALSE(vesk.GetTunnel(&isSet, &point));
    EXPECT_FALSE(isSet);
    EXPECT_EQ(point, 0);
}

// The boxes about a port name the device file the port number reaches: the
// entry's target (and the file it leads to), or /dev/ttyS(n-1) without one.
// Joining the group is offered only when the group may use the device.
TEST(CCoVeskDeviceNames, BoxesNameTheDeviceAndTheWayIn)
{
    // mkdtemp writes the generated name over the X characters, so this must be a writable array,
    // and the path is copied only after the call.
    char pattern[] = "/tmp/qvx-device-names-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::filesystem::create_directory(dir + "/ports");
    std::ofstream(dir + "/ttyUSB0").close();
    // The chain is com2 to by-id to ttyUSB0. A symbolic link may be made before its target exists.
    // The box shows the first target, with the final file in parentheses.
    std::filesystem::create_symlink(dir + "/by-id", dir + "/ports/com2");
    std::filesystem::create_symlink(dir + "/ttyUSB0", dir + "/by-id");
    // The variable affects the whole process. The checks in the loop are EXPECTs, so a failed case
    // still reaches the unsetenv and the removal of the directory.
    setenv("VESK_PORTS_DIR", (dir + "/ports").c_str(), 1);
    // getgrgid returns null for a group without an entry in the group database; the expected text
    // then carries the number.
    const group* own = getgrgid(getegid());
    const std::string groupName = own ? own->gr_name : std::to_string(getegid());
    const std::string denied = "The VESK COM call failed with error: Permission denied\n\nDevice file: " + dir +
                               "/by-id (" + dir + "/ttyUSB0), group " + groupName + "\n";
    struct Case {
        uint8_t port;
        mode_t mode;
        uint32_t hr;
        std::string text;
    };
    // Mode 0660 lets the group read and write, so joining it is suggested; 0600 gives the group
    // nothing. The third case has the same mode as the first but another code, and names the
    // device without group or advice. Port 9 has no entry and falls back to ttyS8.
    const Case cases[] = {
        {2, 0660, 0x28000000u | EACCES,
         denied + "Join the group, then log out and in again:\n    sudo usermod -aG " + groupName + " \"$USER\""},
        {2, 0600, 0x28000000u | EACCES, denied + "Only the device's owner may open it."},
        {2, 0660, 0xA0000003, "The VESK COM call failed because it was unable to open the selected serial port\n\n"
                              "Device file: " + dir + "/by-id (" + dir + "/ttyUSB0)"},
        {9, 0660, 0xA0000002,
         "The VESK COM call failed because the selected serial port does not exist\n\nDevice file: /dev/ttyS8"},
        // Other failures name no device.
        {2, 0660, 0x28000000u | EIO, "The VESK COM call failed with error: " + SystemErrorText(EIO)},
    };
    for (const Case& c : cases) {
        // The mode is set before each report, and with chmod because the umask does not alter it.
        chmod((dir + "/ttyUSB0").c_str(), c.mode);
        // A new recorder for each case keeps the boxes of earlier cases out of the comparison.
        MessageBoxRecorder recorder;
        CCoVeskProbe vesk;
        vesk.SetPort(c.port);
        vesk.ReportComError(MakeHResult(c.hr));
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.text}) << std::hex << c.hr;
    }
    unsetenv("VESK_PORTS_DIR");
    std::filesystem::remove_all(dir);
}

}  // namespace
