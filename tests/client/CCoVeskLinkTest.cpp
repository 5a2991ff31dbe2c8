// CCoVesk end to end: CCoVesk -> libvesk_com.so (activated through the class
// registration file) -> pseudo-terminal -> simulated QVX gateway.
#include "client/CCoVesk.h"
#include "link/vesk_com.h"
#include "platform/MessageBox.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Com.h"
#include "sim/QvxSimulator.h"
#include "tests/client/MessageBoxRecorder.h"

#include <glib.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// A private class registration file with the link component registered in
// it, and a private ports directory; made once per test process.
class Sandbox {
public:
    // The function-local static is built on the first call, so the environment variables and the
    // registration are in place before any fixture goes on to make its simulator.
    static Sandbox& Get()
    {
        static Sandbox sandbox;
        return sandbox;
    }

    // These strings stay empty if the temporary directory could not be made. Tests check Ready()
    // first, through SetUp.
    const std::string& Registry() const { return registry_; }
    const std::string& PortsDir() const { return portsDir_; }
    const std::string& Dir() const { return dir_; }
    bool Ready() const { return ready_; }

private:
    // An early return leaves ready_ false. Both variables are set before std::system because the
    // registering process inherits the environment, and must write to the private file rather than
    // to the user's own registration.
    Sandbox()
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/qvx-client-test-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        dir_ = pattern;
        registry_ = dir_ + "/classes.reg";
        portsDir_ = dir_ + "/ports";
        fs::create_directories(portsDir_);
        setenv("VESK_COM_REGISTRY", registry_.c_str(), 1);
        setenv("VESK_PORTS_DIR", portsDir_.c_str(), 1);
        // Single quotes keep paths with spaces whole in the shell. Both output streams go to
        // regsvr.log, the file that SetUp names when registration failed.
        const std::string command =
            std::string("'") + VESK_REGSVR + "' '" + VESK_COM_LIBRARY + "' > '" + dir_ + "/regsvr.log' 2>&1";
        // std::system gives 0 only if the command ran and exited with 0. After a failed
        // registration CoInitialize is not attempted.
        ready_ = std::system(command.c_str()) == 0 && SUCCEEDED(CoInitialize(nullptr));
    }
    ~Sandbox()
    {
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the process.
        std::error_code ec;
        if (!dir_.empty())
            fs::remove_all(dir_, ec);
    }

    std::string dir_, registry_, portsDir_;
    bool ready_ = false;
};

// Points its registry variable elsewhere for one test.
class ScopedRegistry {
public:
    // The destructor puts back the sandbox's path, not the value found here, so one of these must
    // not be nested in another.
    explicit ScopedRegistry(const std::string& path) { setenv("VESK_COM_REGISTRY", path.c_str(), 1); }
    ~ScopedRegistry() { setenv("VESK_COM_REGISTRY", Sandbox::Get().Registry().c_str(), 1); }
};

// The simulator makes its entry under this number as com7 in the ports directory. Tests that need
// a broken entry use another number and leave this one alone.
constexpr uint8_t kCom = 7;
constexpr uint8_t kMissingCom = 200;  // no entry, and no /dev/ttyS199 either
constexpr uint32_t kBaud = 38400;

// Points of the simulated gateway used here, one per value size.
constexpr uint16_t kU8Point = 0x0601;    // MODBUS address, read-write
constexpr uint16_t kU16Point = 0x0069;   // hardware revision, read-write
constexpr uint16_t kU24Point = 0x006A;   // device ID, read-write
constexpr uint16_t kU32Point = 0x0606;   // preset, a read-write float: four bytes
constexpr uint16_t kTagPoint = 0x006B;   // tag, 8 bytes, read-write
constexpr uint16_t kTypePoint = 0x0061;  // device type, read-only, 58

// Must stay defined above kMissingComText: objects at namespace scope in one file are initialised
// in order of definition, and that one copies this text.
const std::string kNoPortText = "The VESK COM call failed because the selected serial port does not exist";
// The missing port's box names the device file tried.
const std::string kMissingComText = kNoPortText + "\n\nDevice file: /dev/ttyS199";

// Each test gets its own simulator, so values, faults and request counts start afresh and a test
// can expect exact counts.
class CCoVeskLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // component that is not registered or a simulator that did not start.
        ASSERT_TRUE(Sandbox::Get().Ready()) << "registering the link component failed, see "
                                            << Sandbox::Get().Dir() << "/regsvr.log";
        qvxsim::Options options;
        options.comNumber = kCom;
        options.portsDir = Sandbox::Get().PortsDir();
        sim = std::make_unique<qvxsim::Simulator>(options);
        ASSERT_TRUE(sim->Start());
        sim->FreezeChannels(true);
        Configure(vesk);
    }

    // Static and taking the link as a parameter, so that tests can give further CCoVesk objects
    // the fixture's settings. Zero retries matter: a failing call then makes exactly one request,
    // which the RequestCount checks and the timing of failures rely on.
    static void Configure(CCoVesk& link)
    {
        link.SetBaud(kBaud);
        link.SetPort(kCom);
        link.SetRetries(0);
        link.SetResponseDelay(0);
    }

    // Members are destroyed in reverse order, so vesk goes first and lets go of the port while the
    // simulator behind it still exists.
    std::unique_ptr<qvxsim::Simulator> sim;
    MessageBoxRecorder boxes;
    CCoVesk vesk;
};

// ---- Values of every kind ----------------------------------------------------

TEST_F(CCoVeskLink, EightBitValuesRoundTrip)
{
    // The stored value is checked in the simulator between writing and reading. A mistake made the
    // same way in both directions would cancel out in a plain round trip.
    EXPECT_TRUE(vesk.WriteU8(kU8Point, 0xC3));
    EXPECT_EQ(sim->GetValue(kU8Point), 0xC3u);
    uint8_t u = 0;
    EXPECT_TRUE(vesk.ReadU8(kU8Point, &u));
    EXPECT_EQ(u, 0xC3);

    EXPECT_TRUE(vesk.WriteS8(kU8Point, -2));
    // In eight bits -2 is 256 - 2 = 254, which is 0xFE. The signed read has to turn it back into
    // -2.
    EXPECT_EQ(sim->GetValue(kU8Point), 0xFEu);
    int8_t s = 0;
    EXPECT_TRUE(vesk.ReadS8(kU8Point, &s));
    EXPECT_EQ(s, -2);
    EXPECT_THAT(boxes.boxes, IsEmpty());
    EXPECT_EQ(vesk.GetResultCode(), 0);
}

TEST_F(CCoVeskLink, SixteenBitValuesRoundTrip)
{
    // The two bytes differ, so a swapped byte order would show up in the simulator as 0x5AA5.
    EXPECT_TRUE(vesk.WriteU16(kU16Point, 0xA55A));
    EXPECT_EQ(sim->GetValue(kU16Point), 0xA55Au);
    uint16_t u = 0;
    EXPECT_TRUE(vesk.ReadU16(kU16Point, &u));
    EXPECT_EQ(u, 0xA55A);

    EXPECT_TRUE(vesk.WriteS16(kU16Point, -300));
    // 65536 - 300 = 65236, which is 0xFED4.
    EXPECT_EQ(sim->GetValue(kU16Point), 0xFED4u);
    int16_t s = 0;
    EXPECT_TRUE(vesk.ReadS16(kU16Point, &s));
    EXPECT_EQ(s, -300);
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

TEST_F(CCoVeskLink, TwentyFourBitValuesRoundTripAndExtendTheSign)
{
    EXPECT_TRUE(vesk.WriteU24(kU24Point, 0xABCDEF));
    EXPECT_EQ(sim->GetValue(kU24Point), 0xABCDEFu);
    uint32_t u = 0;
    EXPECT_TRUE(vesk.ReadU24(kU24Point, &u));
    EXPECT_EQ(u, 0xABCDEFu);

    // Only the low 24 bits of a negative value go out.
    EXPECT_TRUE(vesk.WriteS24(kU24Point, -5));
    // 16777216 - 5 = 16777211, which is 0xFFFFFB. Reading it as signed must fill the missing top
    // byte with ones, or the result would be 16777211 instead of -5.
    EXPECT_EQ(sim->GetValue(kU24Point), 0xFFFFFBu);
    int32_t s = 0;
    EXPECT_TRUE(vesk.ReadS24(kU24Point, &s));
    EXPECT_EQ(s, -5);

    // The lowest 24-bit value: bit 23 is set, so the signed read gives 8388608 - 16777216 =
    // -8388608, while the unsigned read of the same bits gives 8388608.
    sim->SetValue(kU24Point, 0x800000);
    EXPECT_TRUE(vesk.ReadS24(kU24Point, &s));
    EXPECT_EQ(s, -8388608);
    EXPECT_TRUE(vesk.ReadU24(kU24Point, &u));
    EXPECT_EQ(u, 8388608u);

    // The highest positive value. Bit 23 is clear, so nothing may be extended into the top byte.
    sim->SetValue(kU24Point, 0x7FFFFF);
    EXPECT_TRUE(vesk.ReadS24(kU24Point, &s));
    EXPECT_EQ(s, 8388607);
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

TEST_F(CCoVeskLink, ThirtyTwoBitAndFloatValuesRoundTrip)
{
    // The top bit is set, so a value passed through a signed type on the way would be at risk of
    // changing.
    EXPECT_TRUE(vesk.WriteU32(kU32Point, 0x89ABCDEF));
    EXPECT_EQ(sim->GetValue(kU32Point), 0x89ABCDEFu);
    uint32_t u = 0;
    EXPECT_TRUE(vesk.ReadU32(kU32Point, &u));
    EXPECT_EQ(u, 0x89ABCDEFu);

    EXPECT_TRUE(vesk.WriteS32(kU32Point, -7));
    EXPECT_EQ(sim->GetValue(kU32Point), 0xFFFFFFF9u);
    int32_t s = 0;
    EXPECT_TRUE(vesk.ReadS32(kU32Point, &s));
    EXPECT_EQ(s, -7);

    // 12.375 is 8 + 4 + 0.25 + 0.125, which a float holds exactly, so comparing with EXPECT_EQ is
    // sound here.
    EXPECT_TRUE(vesk.WriteFloat(kU32Point, -12.375f));
    EXPECT_EQ(sim->GetFloat(kU32Point), -12.375f);
    float f = 0;
    EXPECT_TRUE(vesk.ReadFloat(kU32Point, &f));
    EXPECT_EQ(f, -12.375f);
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

TEST_F(CCoVeskLink, ByteStringsRoundTrip)
{
    const std::array<uint8_t, 8> tag = {'F', 'I', 'E', 'L', 'D', '-', '4', '2'};
    EXPECT_TRUE(vesk.WriteBytes(kTagPoint, 8, tag.data()));
    EXPECT_THAT(sim->GetBytes(kTagPoint), ElementsAreArray(tag));

    // One byte longer than the tag. The ninth byte is a guard that must still hold 0xEE
    // afterwards, which shows that the read wrote no more than the eight bytes asked for.
    std::array<uint8_t, 9> read{};
    read.fill(0xEE);
    EXPECT_TRUE(vesk.ReadBytes(kTagPoint, 8, read.data()));
    EXPECT_TRUE(std::equal(tag.begin(), tag.end(), read.begin()));
    EXPECT_EQ(read[8], 0xEE);
    EXPECT_THAT(boxes.boxes, IsEmpty());
    EXPECT_EQ(vesk.GetResultCode(), 0);
}

// ---- Every operation through each kind of failure ----------------------------

constexpr uint8_t kSentinel = 0x5A;

// One typed operation. Reads report what their destination (filled with
// kSentinel beforehand) holds afterwards.
struct Operation {
    // Also becomes the last part of the test's name, so it must be unique in the list and hold
    // only letters, digits or underscores.
    const char* name;
    // Must be the same point that run addresses, because the tests look up the request count and
    // build the expected box text from this field.
    uint16_t point;
    bool isRead;
    // Writes leave the double untouched, so a test may look at it only when isRead is true.
    std::function<bool(CCoVesk&, double* destinationAfter)> run;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages instead of
// the object's raw bytes.
void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

// T is spelled out by the caller and has to match the type the method's pointer points to, while
// Read is deduced as the member function pointer. Reporting through a double loses nothing, since
// it holds every 32-bit integer and every float exactly.
template <class T, class Read>
Operation ReadOp(const char* name, uint16_t point, Read read)
{
    return {name, point, true, [point, read](CCoVesk& v, double* after) {
                // 0x5A is 90, which fits even int8_t, so the destination starts at 90 for each T
                // used and one comparison with double(kSentinel) serves all reads.
                T value = static_cast<T>(kSentinel);
                const bool ok = (v.*read)(point, &value);
                *after = static_cast<double>(value);
                return ok;
            }};
}

template <class T, class Write>
Operation WriteOp(const char* name, uint16_t point, T value, Write write)
{
    // The value is captured by copy and the double pointer is ignored, as a write has no
    // destination to report on.
    return {name, point, false, [point, value, write](CCoVesk& v, double*) { return (v.*write)(point, value); }};
}

// Exactly the eight bytes WriteBytes is told to send. At namespace scope the lambda in
// AllOperations can use it without capturing it.
const uint8_t kTagBytes[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};

// Ten writes and ten reads, one for each typed method. Each one runs through all four tests of
// CCoVeskOperation, which makes 80 cases, so a new typed method needs only an entry here to be
// covered against every kind of failure.
std::vector<Operation> AllOperations()
{
    return {
        {"WriteBytes", kTagPoint, false, [](CCoVesk& v, double*) { return v.WriteBytes(kTagPoint, 8, kTagBytes); }},
        WriteOp<float>("WriteFloat", kU32Point, 1.5f, &CCoVesk::WriteFloat),
        WriteOp<uint32_t>("WriteU32", kU32Point, 0x01020304u, &CCoVesk::WriteU32),
        WriteOp<int32_t>("WriteS32", kU32Point, -1, &CCoVesk::WriteS32),
        WriteOp<uint32_t>("WriteU24", kU24Point, 0x010203u, &CCoVesk::WriteU24),
        WriteOp<int32_t>("WriteS24", kU24Point, -1, &CCoVesk::WriteS24),
        WriteOp<uint16_t>("WriteU16", kU16Point, 0x0102, &CCoVesk::WriteU16),
        WriteOp<int16_t>("WriteS16", kU16Point, -1, &CCoVesk::WriteS16),
        WriteOp<uint8_t>("WriteU8", kU8Point, 0x12, &CCoVesk::WriteU8),
        WriteOp<int8_t>("WriteS8", kU8Point, -1, &CCoVesk::WriteS8),
        {"ReadBytes", kTagPoint, true,
         [](CCoVesk& v, double* after) {
             uint8_t block[8];
             // The whole block gets the sentinel, but only its first byte is reported.
             // CCoVeskByteLength checks every byte of a failed block read.
             std::fill(std::begin(block), std::end(block), kSentinel);
             const bool ok = v.ReadBytes(kTagPoint, 8, block);
             *after = block[0];
             return ok;
         }},
        ReadOp<float>("ReadFloat", kU32Point, &CCoVesk::ReadFloat),
        ReadOp<uint32_t>("ReadU32", kU32Point, &CCoVesk::ReadU32),
        ReadOp<int32_t>("ReadS32", kU32Point, &CCoVesk::ReadS32),
        ReadOp<uint32_t>("ReadU24", kU24Point, &CCoVesk::ReadU24),
        ReadOp<int32_t>("ReadS24", kU24Point, &CCoVesk::ReadS24),
        ReadOp<uint16_t>("ReadU16", kU16Point, &CCoVesk::ReadU16),
        ReadOp<int16_t>("ReadS16", kU16Point, &CCoVesk::ReadS16),
        ReadOp<uint8_t>("ReadU8", kU8Point, &CCoVesk::ReadU8),
        ReadOp<int8_t>("ReadS8", kU8Point, &CCoVesk::ReadS8),
    };
}

// Builds the text expected for a device or PC-side result code. Point 0x0069 with code 3 gives
// "Message to VESK point 0x0069 returned with error: 0x03 - " followed by the text.
std::string ResultBoxText(uint16_t point, uint8_t code, const char* text)
{
    // The head is always 57 characters plus the terminator, because the parameter types limit the
    // point to four hex digits and the code to two.
    char head[64];
    std::snprintf(head, sizeof head, "Message to VESK point 0x%04X returned with error: 0x%02X - ",
                  static_cast<unsigned>(point), static_cast<unsigned>(code));
    return head + std::string(text);
}

class CCoVeskOperation : public CCoVeskLink, public ::testing::WithParamInterface<Operation> {};

TEST_P(CCoVeskOperation, AnswersTrueWhenTheDeviceAccepts)
{
    double after = 0;
    EXPECT_TRUE(GetParam().run(vesk, &after));
    EXPECT_EQ(vesk.GetResultCode(), 0);
    EXPECT_THAT(boxes.boxes, IsEmpty());
    // One call makes one request: retries are off and the simulator is new for this test.
    EXPECT_EQ(sim->RequestCount(GetParam().point), 1u);
}

TEST_P(CCoVeskOperation, DeviceErrorCodeAnswersFalseAndIsShown)
{
    // The fault covers all points, so the test need not know which one the operation uses. It
    // stays in force, and the second run below meets the same refusal.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::ErrorCode, 3});
    double after = 0;
    EXPECT_FALSE(GetParam().run(vesk, &after));
    EXPECT_EQ(vesk.GetResultCode(), 3);
    EXPECT_THAT(boxes.Texts(), ElementsAre(ResultBoxText(GetParam().point, 3, "Function not allowed")));
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(boxes.boxes[0].type, MB_OK);
    // A refused read brings no value: the destination keeps what it held.
    if (GetParam().isRead) {
        EXPECT_EQ(after, double(kSentinel));
    }

    boxes.boxes.clear();
    // Turning reports off takes away only the box. The false answer and the result code must stay
    // the same as before.
    vesk.SetReportResults(false);
    EXPECT_FALSE(GetParam().run(vesk, &after));
    EXPECT_EQ(vesk.GetResultCode(), 3);
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

// A failed component call: false, the link's text, result code cleared, and
// the destination left alone.
TEST_P(CCoVeskOperation, FailedComponentCallAnswersFalseAndIsShown)
{
    // The first failure is there to leave code 3 behind. Without it, the 0 expected later would
    // prove nothing, as the code might never have been set.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::ErrorCode, 3});
    double after = 0;
    EXPECT_FALSE(GetParam().run(vesk, &after));
    ASSERT_EQ(vesk.GetResultCode(), 3);
    boxes.boxes.clear();

    vesk.SetPort(kMissingCom);
    EXPECT_FALSE(GetParam().run(vesk, &after));
    EXPECT_EQ(vesk.GetResultCode(), 0);
    EXPECT_THAT(boxes.Texts(), ElementsAre(kMissingComText));
    if (GetParam().isRead) {
        EXPECT_EQ(after, double(kSentinel));
    }
}

// Without a port or a baud rate nothing is attempted: no component is made
// (the registry here is empty, so making one would show a box), nothing is
// shown, and the destination stays as it was.
TEST_P(CCoVeskOperation, UnsetPortOrBaudAnswersFalseAtOnce)
{
    // Again leaves a non-zero result code behind, so that the first pass of the loop can show it
    // being cleared.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::ErrorCode, 3});
    double after = 0;
    EXPECT_FALSE(GetParam().run(vesk, &after));
    ASSERT_EQ(vesk.GetResultCode(), 3);
    boxes.boxes.clear();

    ScopedRegistry empty(Sandbox::Get().Dir() + "/empty.reg");
    // Each setting is missing on its own: first port 0 with the baud rate still set, then the port
    // restored and baud 0.
    for (const bool unsetPort : {true, false}) {
        if (unsetPort) {
            vesk.SetPort(0);
        } else {
            vesk.SetPort(kCom);
            vesk.SetBaud(0);
        }
        // The earlier run left the sentinel in after. Zeroing it makes the check below depend on
        // what this run reports.
        after = 0;
        EXPECT_FALSE(GetParam().run(vesk, &after)) << (unsetPort ? "port 0" : "baud 0");
        EXPECT_EQ(vesk.GetResultCode(), 0);
        if (GetParam().isRead) {
            EXPECT_EQ(after, double(kSentinel));
        }
    }
    EXPECT_THAT(boxes.boxes, IsEmpty());
    // The single request is the one made before the loop. The two calls inside it must add none.
    EXPECT_EQ(sim->RequestCount(GetParam().point), 1u);
}

// The name generator replaces the default index, giving names such as
// Every/CCoVeskOperation.AnswersTrueWhenTheDeviceAccepts/ReadU16, which can be picked out with a
// filter.
INSTANTIATE_TEST_SUITE_P(Every, CCoVeskOperation, ::testing::ValuesIn(AllOperations()),
                         [](const ::testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

// ---- Failures of the link and the runtime ------------------------------------

TEST_F(CCoVeskLink, UnregisteredComponentShowsTheRuntimeText)
{
    ScopedRegistry empty(Sandbox::Get().Dir() + "/empty.reg");
    CLSID clsid{};
    // The test asks the runtime for the same lookup and takes the expected error from it, so
    // neither the code nor its wording is fixed here. The two assertions below make sure the
    // lookup really fails and has a text to compare.
    const HRESULT expected = CLSIDFromProgID("vesk_com.CoVesk", &clsid);
    ASSERT_NE(expected, S_OK);
    ASSERT_FALSE(ComErrorText(expected).empty());

    uint16_t type = 0;
    EXPECT_FALSE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_FALSE(vesk.Check());
    const std::string text = "The VESK COM DLL failed because: " + ComErrorText(expected);
    // ReadU16 and Check each try to make the component, and each shows its own box.
    EXPECT_THAT(boxes.Texts(), ElementsAre(text, text));
    EXPECT_EQ(boxes.boxes[0].caption, "Error");
    EXPECT_EQ(vesk.GetResultCode(), 0);
    EXPECT_EQ(sim->RequestCount(kTypePoint), 0u);
}

TEST_F(CCoVeskLink, RegisteredLibraryThatIsGoneShowsTheRuntimeText)
{
    const std::string path = Sandbox::Get().Dir() + "/gone.reg";
    ClassRegistry registry(path);
    const std::string clsid = GuidToString(CLSID_CoVesk);
    // The two entries form the whole chain from program name to class ID to library path. The
    // lookup therefore succeeds and only loading the library fails, unlike the test above, where
    // the lookup itself fails.
    registry.SetValue("vesk_com.CoVesk\\CLSID", "", clsid);
    registry.SetValue("CLSID\\" + clsid + "\\InprocServer32", "", Sandbox::Get().Dir() + "/no-such-libvesk_com.so");
    // The entries must be on disk before the link is used, since the variable only passes on the
    // file's path.
    ASSERT_EQ(registry.Save(), S_OK);
    ScopedRegistry gone(path);

    uint8_t value = 0;
    EXPECT_FALSE(vesk.ReadU8(kU8Point, &value));
    EXPECT_THAT(boxes.Texts(), ElementsAre("The VESK COM DLL failed because: " + ComErrorText(CO_E_DLLNOTFOUND)));
}

// What a ports-directory entry that is not a usable serial port gives.
struct PortEntryCase {
    const char* name;
    std::function<void(const std::string& entry)> make;  // makes the entry at this path
    uint32_t baud;
    // May hold "{entry}" in place of the entry's path, which is not known until the sandbox has
    // its random directory name.
    std::string text;
};

void PrintTo(const PortEntryCase& c, std::ostream* os) { *os << c.name; }

class CCoVeskPortEntry : public CCoVeskLink, public ::testing::WithParamInterface<PortEntryCase> {};

TEST_P(CCoVeskPortEntry, ShowsTheLinkText)
{
    // Differs from kCom, so making and removing the odd entry leaves the running simulator's own
    // alone.
    constexpr uint8_t kOddCom = 9;
    const std::string entry = Sandbox::Get().PortsDir() + "/com" + std::to_string(kOddCom);
    std::error_code ec;
    // create_symlink throws if the name is taken, so anything left there is removed first. The
    // error_code overload lets a missing entry pass quietly.
    fs::remove_all(entry, ec);
    if (GetParam().make)
        GetParam().make(entry);
    vesk.SetPort(kOddCom);
    vesk.SetBaud(GetParam().baud);

    uint16_t value = 0x5A5A;
    EXPECT_FALSE(vesk.ReadU16(kTypePoint, &value));
    EXPECT_FALSE(vesk.Check());
    std::string text = GetParam().text;
    // 7 is the length of "{entry}". Texts without the placeholder are compared as they are.
    if (const auto at = text.find("{entry}"); at != std::string::npos)
        text.replace(at, 7, entry);
    // A read and a Check must fail in the same way, with one box each.
    EXPECT_THAT(boxes.Texts(), ElementsAre(text, text));
    EXPECT_EQ(vesk.GetResultCode(), 0);
    fs::remove_all(entry, ec);
}

// The dangling link's box names the link's target, while the loop, which has no final target, and
// the directory are named by the entry itself. The unsupported rate is paired with a dangling link
// on purpose: its expected text is not the missing port's, so the lack of a rate must be noticed
// before the device is.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CCoVeskPortEntry,
    ::testing::Values(
        PortEntryCase{"DanglingLink", [](const std::string& e) { fs::create_symlink("/nonexistent/pts/99", e); },
                      kBaud, kNoPortText + "\n\nDevice file: /nonexistent/pts/99"},
        PortEntryCase{"Directory", [](const std::string& e) { fs::create_directory(e); }, kBaud,
                      "The VESK COM call failed with error: Is a directory\n\nDevice file: {entry}"},
        PortEntryCase{"LinkLoop", [](const std::string& e) { fs::create_symlink(e, e); }, kBaud,
                      "The VESK COM call failed with error: Too many levels of symbolic links\n\nDevice file: {entry}"},
        PortEntryCase{"PlainFile", [](const std::string& e) { std::ofstream(e) << "not a tty"; }, kBaud,
                      "The VESK COM call failed because it could not get the DCB for the serial port"},
        // A rate the link does not support is dropped by it, leaving it without one.
        PortEntryCase{"UnsupportedBaud", [](const std::string& e) { fs::create_symlink("/nonexistent/pts/98", e); }, 12345,
                      "The VESK COM call failed with an unknown error code: 0xA000FFFF"}),
    [](const ::testing::TestParamInfo<PortEntryCase>& info) { return std::string(info.param.name); });

TEST_F(CCoVeskLink, HighPortWithoutEntryDoesNotExist)
{
    // A machine that really has this device would give another box. Port numbers start at 1 and
    // ttyS numbers at 0, so port 200 means ttyS199.
    ASSERT_FALSE(fs::exists("/dev/ttyS" + std::to_string(kMissingCom - 1)));
    vesk.SetPort(kMissingCom);
    EXPECT_FALSE(vesk.Check());
    EXPECT_THAT(boxes.Texts(), ElementsAre(kMissingComText));
}

// A device of group dialout, mode 0660, opened by a user outside the group:
// the box names the device file, its group and the command that lets the
// user in. Root opens anything, so the call is made in a child that has
// become nobody; the box's text comes back through a pipe.
TEST_F(CCoVeskLink, PermissionDeniedNamesTheDeviceItsGroupAndTheFix)
{
    const group* dialout = getgrnam("dialout");
    if (geteuid() != 0 || !dialout)
        GTEST_SKIP() << "needs root and a dialout group";
    char pattern[] = "/tmp/qvx-dialout-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string device = dir + "/ttyUSB9";
    // mkdtemp makes the directory with mode 0700. Opening it to all lets nobody reach the device
    // file, so that the refusal comes from the file's own mode and not from the directory.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    // An empty regular file is enough, because the open is refused before it matters whether this
    // is a terminal.
    std::ofstream(device).close();
    ASSERT_EQ(chown(device.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(chmod(device.c_str(), 0660), 0);
    fs::create_directory(dir + "/ports");
    fs::create_symlink(device, dir + "/ports/com9");
    // The child reads the registration from a copy it may read.
    fs::copy_file(Sandbox::Get().Registry(), dir + "/classes.reg");
    ASSERT_EQ(chmod((dir + "/classes.reg").c_str(), 0644), 0);

    int result[2];
    ASSERT_EQ(pipe(result), 0);
    // The child reports only through the pipe and its exit status: 2 if it could not give up root,
    // 3 if the text was not fully written, 0 otherwise. Its assertions would be lost, so all
    // checking is done in the parent.
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        setenv("VESK_PORTS_DIR", (dir + "/ports").c_str(), 1);
        setenv("VESK_COM_REGISTRY", (dir + "/classes.reg").c_str(), 1);
        const passwd* nobody = getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        // The order matters: after setuid the process is no longer root and could not change its
        // groups. Dropping the supplementary groups is needed too, or an inherited dialout
        // membership would let the open succeed.
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            _exit(2);
        MessageBoxRecorder childBoxes;
        CCoVesk link;
        Configure(link);
        link.SetPort(9);
        link.Check();
        // A missing box is sent as a text of its own, so the parent's comparison shows what
        // happened instead of an empty string.
        const std::string text = childBoxes.boxes.empty() ? "(no box)" : childBoxes.boxes[0].text;
        // _exit skips static destructors and exit handlers, so the child neither runs the
        // sandbox's cleanup nor writes out buffered output copied from the parent.
        _exit(write(result[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 3);
    }
    // The parent has to close its copy of the write end, or the read loop below would never see
    // the end of the data.
    close(result[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove_all(dir);
    // The raw wait status is 0 only for a normal exit with code 0, so this also covers a child
    // killed by a signal.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(text, "The VESK COM call failed with error: Permission denied\n\n"
                    "Device file: " + device + ", group dialout\n"
                    "Join the group, then log out and in again:\n"
                    "    sudo usermod -aG dialout \"$USER\"");
}

// The gateway vanishing mid-call is a failed system call inside the link.
TEST_F(CCoVeskLink, PortVanishingMidCallShowsTheSystemErrorText)
{
    sim->SetFault(kTypePoint, {qvxsim::FaultKind::ClosePty});
    uint16_t type = 0x5A5A;
    EXPECT_FALSE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(vesk.GetResultCode(), 0);
    EXPECT_THAT(boxes.Texts(), ElementsAre("The VESK COM call failed with error: " + SystemErrorText(EIO)));
}

// The wait for the reply dispatches the program's events. A handler that
// uses the same link meanwhile is refused at once with a box, and the call in
// progress keeps its component instance and its answer.
TEST_F(CCoVeskLink, CallFromAHandlerDuringTheWaitIsRefused)
{
    // The starting values are the opposite of what a refused call must leave in ran and answer, so
    // an untouched field cannot pass for a result. Only value must stay as it starts.
    struct Probe {
        CCoVesk* vesk;
        bool ran = false;
        bool answer = true;
        uint16_t value = 0x5A5A;
    } probe{&vesk};
    // The longer delay keeps ReadU16 waiting long enough for the 50 ms timer to come due inside
    // the call.
    vesk.SetResponseDelay(200);
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
            auto* p = static_cast<Probe*>(data);
            p->ran = true;
            p->answer = p->vesk->ReadU16(kU16Point, &p->value);
            // The source fires once and is then removed, so it does not use the local probe again
            // after the test has returned.
            return G_SOURCE_REMOVE;
        },
        &probe);
    uint16_t type = 0;
    EXPECT_TRUE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(type, 58);
    // Without this check, a timer that never ran would leave the rest of the test saying nothing
    // about nested calls.
    ASSERT_TRUE(probe.ran);
    EXPECT_FALSE(probe.answer);
    EXPECT_EQ(probe.value, 0x5A5A);  // no component call was made for it
    EXPECT_THAT(boxes.Texts(), ElementsAre("The VESK COM call failed with a procedure error"));
    EXPECT_EQ(sim->RequestCount(kU16Point), 0u);

    // Once the call is over, the link takes calls again.
    EXPECT_TRUE(vesk.ReadU16(kU16Point, &probe.value));
    EXPECT_EQ(probe.value, 0x0201);
}

// A box about a call's outcome runs its own loop, and the call is not over
// until the box is: a handler calling the link from inside it is refused as
// well, and the first call's result code stands.
TEST_F(CCoVeskLink, CallFromInsideAnotherCallsBoxIsRefused)
{
    sim->SetFault(kTypePoint, {qvxsim::FaultKind::ErrorCode, 3});
    std::vector<std::string> texts;
    bool nestedAnswer = true;
    // The replacement handler collects into texts, not into the fixture's recorder, and answers
    // IDOK itself.
    const MessageBoxHandler previous =
        SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
            texts.push_back(text);
            // Only the first box makes a nested call. The refused call shows a box too, and
            // calling again from there would go on without end.
            if (texts.size() == 1) {
                uint16_t value = 0;
                nestedAnswer = vesk.ReadU16(kU16Point, &value);
            }
            return IDOK;
        });
    uint16_t type = 0;
    const bool answer = vesk.ReadU16(kTypePoint, &type);
    // Put back right after the call, because the handler refers to this function's local
    // variables.
    SetMessageBoxHandler(previous);

    EXPECT_FALSE(answer);
    EXPECT_FALSE(nestedAnswer);
    EXPECT_EQ(vesk.GetResultCode(), 3);
    EXPECT_THAT(texts, ElementsAre(ResultBoxText(kTypePoint, 3, "Function not allowed"),
                                   "The VESK COM call failed with a procedure error"));
    EXPECT_EQ(sim->RequestCount(kU16Point), 0u);
}

// ---- Result codes ------------------------------------------------------------

TEST_F(CCoVeskLink, DeviceErrorOnDeviceTypeIsShownWithItsText)
{
    sim->SetFault(kTypePoint, {qvxsim::FaultKind::ErrorCode, 3});
    uint16_t type = 0;
    EXPECT_FALSE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(vesk.GetResultCode(), 3);
    EXPECT_THAT(boxes.Texts(), ElementsAre("Message to VESK point 0x0061 returned with error: 0x03 - Function not allowed"));

    // The next good call clears the code.
    sim->ClearFaults();
    EXPECT_TRUE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(type, 58);
    EXPECT_EQ(vesk.GetResultCode(), 0);
    // Still the one box from the refusal: a good call shows none.
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(CCoVeskLink, DeviceRefusalsCarryTheirOwnCodes)
{
    // No fault is set here; the simulator itself refuses. 61 is 0x3D and 62 is 0x3E, the form the
    // boxes show.
    EXPECT_FALSE(vesk.WriteU16(kTypePoint, 1));
    EXPECT_EQ(vesk.GetResultCode(), 61);
    uint16_t value = 0;
    EXPECT_FALSE(vesk.ReadU16(0x0E00, &value));
    EXPECT_EQ(vesk.GetResultCode(), 62);
    EXPECT_THAT(boxes.Texts(),
                ElementsAre("Message to VESK point 0x0061 returned with error: 0x3D - Point is read-only",
                            "Message to VESK point 0x0E00 returned with error: 0x3E - Point is not implemented"));
}

TEST_F(CCoVeskLink, SilentDeviceGivesNoDataReceived)
{
    sim->SetFault(kTypePoint, {qvxsim::FaultKind::Silence});
    uint16_t type = 0;
    EXPECT_FALSE(vesk.ReadU16(kTypePoint, &type));
    // 135 is 0x87. Nothing came from the device, so this code is given on the PC side.
    EXPECT_EQ(vesk.GetResultCode(), 135);
    EXPECT_THAT(boxes.Texts(), ElementsAre("Message to VESK point 0x0061 returned with error: 0x87 - No data received"));
}

struct LengthCase {
    const char* name;
    // Bytes in the reply when eight were asked for: 7 gives code 137 and 9 gives 138.
    unsigned sent;
    uint8_t code;
    const char* text;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class CCoVeskByteLength : public CCoVeskLink, public ::testing::WithParamInterface<LengthCase> {};

// A byte string of another length than asked for fails with a PC-side code
// and leaves the destination as it was: part of a tag is no tag.
TEST_P(CCoVeskByteLength, ReadFailsAndKeepsTheDestination)
{
    sim->SetBytes(kTagPoint, {1, 2, 3, 4, 5, 6, 7, 8});
    sim->SetFault(kTagPoint, {qvxsim::FaultKind::WrongLength, 0, GetParam().sent});
    // Ten bytes, more than the longest reply of nine, so a reply copied in full would be caught
    // inside the array. No byte of the tag equals 0xEE, so any copied byte shows.
    std::array<uint8_t, 10> block{};
    block.fill(0xEE);
    EXPECT_FALSE(vesk.ReadBytes(kTagPoint, 8, block.data()));
    EXPECT_EQ(vesk.GetResultCode(), GetParam().code);
    EXPECT_THAT(boxes.Texts(), ElementsAre(ResultBoxText(kTagPoint, GetParam().code, GetParam().text)));

    for (unsigned i = 0; i < block.size(); ++i)
        EXPECT_EQ(block[i], 0xEE) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CCoVeskByteLength,
    ::testing::Values(
        LengthCase{"Short", 7, 137, "Local reception, actual payload is less than the requested payload size"},
        LengthCase{"Long", 9, 138, "Local reception, payload size too big"}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// ---- Check and the settings reaching the link --------------------------------

TEST_F(CCoVeskLink, CheckAnswersWhetherTheLinkOpens)
{
    EXPECT_TRUE(vesk.Check());
    EXPECT_THAT(boxes.boxes, IsEmpty());

    // Unset settings are a failed check, not a passed one, and show nothing.
    CCoVesk unset;
    // Three ways of being incomplete are tried: neither setting, only the baud rate, and only the
    // port.
    EXPECT_FALSE(unset.Check());
    unset.SetBaud(kBaud);
    EXPECT_FALSE(unset.Check());
    unset.SetBaud(0);
    unset.SetPort(kCom);
    EXPECT_FALSE(unset.Check());
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

// An exclusive link keeps the port open between calls and gives it up when
// the next call replaces the instance and when the CCoVesk goes.
TEST_F(CCoVeskLink, ExclusiveLinkHoldsThePortUntilItIsDestroyed)
{
    // Held by pointer so that the test can decide when the link is destroyed.
    auto holder = std::make_unique<CCoVesk>();
    Configure(*holder);
    holder->SetExclusive(1);
    uint16_t type = 0;
    EXPECT_TRUE(holder->ReadU16(kTypePoint, &type));
    // The second read shows that a link holding the port does not lock itself out when its
    // instance is replaced.
    EXPECT_TRUE(holder->ReadU16(kTypePoint, &type));
    EXPECT_THAT(boxes.boxes, IsEmpty());

    EXPECT_FALSE(vesk.Check());
    // Held by another program: the box names the device as well.
    const std::string pty = fs::read_symlink(Sandbox::Get().PortsDir() + "/com7").string();
    EXPECT_THAT(boxes.Texts(), ElementsAre("The VESK COM call failed because it was unable to open the selected "
                                           "serial port\n\nDevice file: " + pty));

    holder.reset();
    boxes.boxes.clear();
    EXPECT_TRUE(vesk.Check());
    EXPECT_TRUE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(type, 58);
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

TEST_F(CCoVeskLink, TunnelPointWrapsTheRequests)
{
    constexpr uint16_t kTunnel = 0x0E10;
    sim->SetTunnelPoint(kTunnel);
    vesk.SetTunnel(kTunnel);
    uint16_t type = 0;
    EXPECT_TRUE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(type, 58);
    const auto frames = sim->ReceivedFrames();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_GE(frames[0].size(), 3u);
    // Bytes 1 and 2 of a request carry the point, high byte first: 0x0E and 0x10 make 0x0E10. The
    // size check above keeps these reads within the frame.
    EXPECT_EQ(frames[0][1] << 8 | frames[0][2], kTunnel);

    vesk.ClearTunnel();
    // Forgets the tunnelled frame, so that exactly one frame is expected again.
    sim->ClearReceivedFrames();
    EXPECT_TRUE(vesk.ReadU16(kTypePoint, &type));
    const auto direct = sim->ReceivedFrames();
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0][1] << 8 | direct[0][2], kTypePoint);
}

TEST_F(CCoVeskLink, RetriesAreGivenToTheLink)
{
    sim->SetFault(kTypePoint, {qvxsim::FaultKind::Silence, 0, 1, 0, 1});
    vesk.SetRetries(1);
    uint16_t type = 0;
    EXPECT_TRUE(vesk.ReadU16(kTypePoint, &type));
    EXPECT_EQ(type, 58);
    // The first try goes unanswered and the one retry succeeds. The missing box below shows that a
    // failed try is not reported when a later one works.
    EXPECT_EQ(sim->RequestCount(kTypePoint), 2u);
    EXPECT_THAT(boxes.boxes, IsEmpty());
}

}  // namespace
