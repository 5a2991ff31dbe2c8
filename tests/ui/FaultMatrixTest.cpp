// Every fault the simulator can inject against every device command, through
// the whole stack (view engine -> CCoVesk -> libvesk_com.so -> pty ->
// simulator): the boxes shown, the program idle afterwards, the indicator, and
// what the record and the device hold. Each fault sits on a point the command
// reaches early, so a failing row costs one point's retries.
#include "tests/ui/SimulatedQvx.h"

#include "engine/PointMap.h"
#include "res/Resource.h"
#include "sim/QvxSimulator.h"

#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <ostream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

enum class Command { Upload, Download, Monitor, SetIdentity, PlvInformation };

const char* CommandName(Command command)
{
    switch (command) {
    case Command::Upload: return "Upload";
    case Command::Download: return "Download";
    case Command::Monitor: return "Monitor";
    case Command::SetIdentity: return "SetIdentity";
    case Command::PlvInformation: return "PlvInformation";
    }
    return "?";
}

// Faults beyond the simulator's own: a device of another type, and the port
// held open exclusively by someone else.
enum class Trouble { Fault, WrongDeviceType, PortBusy };

struct FaultCase {
    const char* name;
    Trouble trouble;
    qvxsim::Fault fault;
};

const FaultCase kFaults[] = {
    {"Silence", Trouble::Fault, {qvxsim::FaultKind::Silence}},
    {"ErrorCode5", Trouble::Fault, {qvxsim::FaultKind::ErrorCode, 5}},
    {"ErrorCode0", Trouble::Fault, {qvxsim::FaultKind::ErrorCode, 0}},
    {"BadChecksum", Trouble::Fault, {qvxsim::FaultKind::BadChecksum}},
    {"Truncated", Trouble::Fault, {qvxsim::FaultKind::Truncated, 0, 1}},
    {"Overlong", Trouble::Fault, {qvxsim::FaultKind::Overlong, 0, 2}},
    {"Garbage", Trouble::Fault, {qvxsim::FaultKind::Garbage, 0, 6}},
    {"Delay700ms", Trouble::Fault, {qvxsim::FaultKind::Delay, 0, 1, 700}},
    {"WrongLength", Trouble::Fault, {qvxsim::FaultKind::WrongLength, 0, 2}},
    {"ClosePty", Trouble::Fault, {qvxsim::FaultKind::ClosePty}},
    // Silent twice, then answered: the link's third attempt gets through.
    {"AnswersAtTheThirdTry", Trouble::Fault, {qvxsim::FaultKind::Silence, 0, 1, 0, 2}},
    {"WrongDeviceType", Trouble::WrongDeviceType, {}},
    {"PortBusy", Trouble::PortBusy, {}},
};

// What a row must end in.
enum class Outcome {
    Completed,   // the command did its work as without the fault
    FailedAtCheck,  // the failure box at the device type read, before any other transfer
    Failed,      // the failure box at the faulted point, nothing after it
    NotAQvx,     // refused after the device type read
};

struct Row {
    Command command;
    FaultCase fault;
    Outcome outcome;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << CommandName(row.command) << " x " << row.fault.name;
}

std::string RowName(const testing::TestParamInfo<Row>& info)
{
    return std::string(CommandName(info.param.command)) + "_" + info.param.fault.name;
}

// The point each command's fault sits on: read or written early, after the
// device type check.
Point FaultedPoint(Command command)
{
    switch (command) {
    case Command::Upload: return PT_DEVICE_STATUS;
    case Command::Download: return PT_HART_RETRIES;
    case Command::Monitor: return PT_DEVICE_ID;
    case Command::SetIdentity: return PT_DEVICE_ID;
    case Command::PlvInformation: return PT_PLV1_DISABLED;
    }
    return 0;
}

bool Writes(Command command) { return command == Command::Download || command == Command::SetIdentity; }

Outcome OutcomeOf(Command command, const FaultCase& fault)
{
    using qvxsim::FaultKind;
    switch (fault.trouble) {
    case Trouble::WrongDeviceType:
        // PLV information reads no device type.
        return command == Command::PlvInformation ? Outcome::Completed : Outcome::NotAQvx;
    case Trouble::PortBusy:
        return command == Command::PlvInformation ? Outcome::Failed : Outcome::FailedAtCheck;
    case Trouble::Fault:
        break;
    }
    if (fault.fault.times != 0)
        return Outcome::Completed;
    switch (fault.fault.kind) {
    case FaultKind::Overlong:
        // The reply frame is whole; what follows it is dropped.
        return Outcome::Completed;
    case FaultKind::ErrorCode:
        // Code 0 is a success reply. It carries no data: a write is done, and so
        // is the one-byte enable read PLV information begins with, while the
        // wider reads of Upload and Monitor fail.
        if (fault.fault.code == 0 && (Writes(command) || command == Command::PlvInformation))
            return Outcome::Completed;
        return Outcome::Failed;
    case FaultKind::WrongLength:
        // Only a read reply carries data of a length.
        return Writes(command) ? Outcome::Completed : Outcome::Failed;
    default:
        return Outcome::Failed;
    }
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    for (Command command : {Command::Upload, Command::Download, Command::Monitor, Command::SetIdentity,
                            Command::PlvInformation})
        for (const FaultCase& fault : kFaults)
            rows.push_back({command, fault, OutcomeOf(command, fault)});
    return rows;
}

class FaultMatrixTest : public SimulatedQvxProgram, public testing::WithParamInterface<Row> {
protected:
    void TearDown() override
    {
        if (m_holder >= 0)
            close(m_holder);
        SimulatedQvxProgram::TearDown();
    }

    // Puts the row's trouble in place.
    void Inject(const Row& row)
    {
        switch (row.fault.trouble) {
        case Trouble::Fault:
            sim->SetFault(FaultedPoint(row.command), row.fault.fault);
            break;
        case Trouble::WrongDeviceType:
            sim->SetValue(PT_DEVICE_TYPE, 57);
            break;
        case Trouble::PortBusy:
            // Held as the link's own exclusive open holds it.
            m_holder = open(sim->PortEntryPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(m_holder, 0);
            ASSERT_EQ(flock(m_holder, LOCK_EX | LOCK_NB), 0);
            break;
        }
    }

    int m_holder = -1;
};

TEST_P(FaultMatrixTest, EndsInTheRightStateAndMessage)
{
    const Row& row = GetParam();
    // The start-up upload is stopped before its first transfer: the row's
    // command is what is looked at.
    ASSERT_TRUE(Start());
    BecomeIdle();
    CQVXConfigurationView* view = View();
    ASSERT_TRUE(view->IsIdle());
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{});
    CQVXConfigurationDoc& record = *view->GetDocument();

    // Values that tell whether the command got past the faulted point, and
    // whether the faulted read itself left its field alone.
    sim->SetValue(PT_DEVICE_STATUS, 0x000123);
    sim->SetValue(PT_DEVICE_ID, 777);
    sim->SetValue(PT_HARDWARE_REV, 0x0305);
    sim->SetValue(PT_ALARM1_DELAY, 33);
    view->Engine().m_dwDeviceStatus = 0x000456;
    record.m_dwDeviceId = 4321;
    record.m_wHwRevision = 0x0102;
    record.m_nHartRetries = 6;
    record.m_nAlarm1Delay = 99;
    if (row.command == Command::Download)
        record.m_bPLV2Disabled = 1;
    view->UpdateStatusDisplay();

    Inject(row);
    m_boxes.boxes.clear();
    wxString plv1, plv2;
    std::unique_ptr<ModalScript> script;
    if (row.command == Command::SetIdentity)
        script = std::make_unique<ModalScript>([](wxDialog* dialog) {
            dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_ID_DEVICE_ID))->ChangeValue("4660");
            ClickButton(dialog, wxID_OK);
        });
    if (row.command == Command::PlvInformation)
        script = std::make_unique<ModalScript>([&](wxDialog* dialog) {
            plv1 = FieldText(dialog->FindWindow(IDC_PLV1_INFO));
            plv2 = FieldText(dialog->FindWindow(IDC_PLV2_INFO));
            PressEscape(dialog);
        });
    const int commands[] = {ID_TRANSFER_UPLOAD, ID_TRANSFER_DOWNLOAD, ID_MONITORING_MONITOR, ID_TRANSFER_SET_IDENTITY,
                            ID_VIEW_PLV_INFORMATION};
    const unsigned typeReads = sim->RequestCount(PT_DEVICE_TYPE);
    const unsigned faultedRequests = sim->RequestCount(FaultedPoint(row.command));
    wxCommandEvent command(wxEVT_MENU, commands[static_cast<int>(row.command)]);
    view->ProcessEvent(command);
    if (row.command == Command::Monitor && row.outcome == Outcome::Completed) {
        // Monitoring goes on: two device type reads are a whole cycle and the next one begun.
        ASSERT_TRUE(RunEventsUntil([&] { return sim->RequestCount(PT_DEVICE_TYPE) >= typeReads + 2; }, 20000));
        view->Engine().OnStop();
    }
    ASSERT_TRUE(RunEventsUntil([view] { return view->IsIdle(); }, 20000)) << "still busy";

    const bool completed = row.outcome == Outcome::Completed;
    const bool failed = row.outcome == Outcome::Failed || row.outcome == Outcome::FailedAtCheck;
    const bool closed = row.fault.trouble == Trouble::Fault && row.fault.fault.kind == qvxsim::FaultKind::ClosePty;
    // The question the command asks first, answered Yes.
    std::vector<std::string> boxes;
    if (row.command == Command::Upload)
        boxes.push_back("Please verify you wish to upload the QVXs configuration.");
    if (row.command == Command::Download)
        boxes.push_back("Please verify you wish to download\rthe configuration to the QVX.");
    // The link client reports a failed call itself; failing replies it leaves
    // to the program (result-code boxes are off).
    if (row.fault.trouble == Trouble::PortBusy)
        boxes.push_back("The VESK COM call failed because it was unable to open the selected serial port\n\n"
                        "Device file: " + std::filesystem::read_symlink(m_home + "/ports/com3").string());
    if (closed)
        boxes.push_back("The VESK COM call failed with error: Input/output error");
    std::string comm = "Communication Idle";
    std::string status = "IDLE";
    if (failed) {
        comm = "Bad Communication";
        switch (row.command) {
        case Command::Upload:
        case Command::Monitor:
            boxes.push_back("Upload Failure!!!");
            status = "Upload Failed";
            break;
        case Command::Download:
            boxes.push_back("Download Failure!!!");
            status = "Download Failed";
            break;
        case Command::SetIdentity:
            // Its failure ends the operation at once, which puts the indicator back to idle.
            boxes.push_back("Failed to set Device Identity");
            comm = "Communication Idle";
            break;
        case Command::PlvInformation:
            break;
        }
    }
    if (row.outcome == Outcome::NotAQvx) {
        boxes.push_back("The attached device is not a QVX.");
        comm = "Communication OK";
        // The refusal leaves the command's running text in place.
        const char* running[] = {"Uploading", "Downloading", "Monitoring Variables", "Setting Device Identity", ""};
        status = running[static_cast<int>(row.command)];
    }
    if (row.command == Command::PlvInformation) {
        // Its reads leave the indicator as the last one left it.
        comm = failed ? "Bad Communication" : "Communication OK";
    }
    if (row.fault.fault.times != 0) {
        // The silent attempts were made and the next one answered.
        EXPECT_GE(sim->RequestCount(FaultedPoint(row.command)) - faultedRequests, row.fault.fault.times + 1);
    }
    EXPECT_EQ(m_boxes.Texts(), boxes);
    EXPECT_EQ(view->Panel().m_strCommStatus, comm);
    EXPECT_EQ(view->Engine().m_strProgramStatus, status);
    EXPECT_TRUE(view->IsIdle());

    // Whether the command's transfers went past the device type read.
    const bool pastCheck = row.outcome == Outcome::Completed || row.outcome == Outcome::Failed;
    switch (row.command) {
    case Command::Upload:
    case Command::Monitor:
        // The faulted read keeps what its field held, and the points after it
        // are not read.
        if (row.command == Command::Upload) {
            EXPECT_EQ(view->Engine().m_dwDeviceStatus, completed ? 0x000123u : 0x000456u);
        }
        EXPECT_EQ(record.m_dwDeviceId, completed ? 777u : 4321u);
        EXPECT_EQ(record.m_wHwRevision, completed ? 0x0305u : 0x0102u);
        break;
    case Command::Download:
        if (closed)
            break;
        // Written before the faulted point.
        EXPECT_EQ(sim->GetValue(PT_PLV2_DISABLED), pastCheck ? 1u : 0u);
        if (completed) {
            EXPECT_EQ(sim->GetValue(PT_HART_RETRIES), 6u);
        }
        EXPECT_EQ(sim->GetValue(PT_ALARM1_DELAY), completed ? 99u : 33u);
        // Set before the faulted point, cleared only at the end.
        EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), row.outcome == Outcome::Failed ? 1u : 0u);
        break;
    case Command::SetIdentity:
        EXPECT_EQ(record.m_dwDeviceId, 4660u);
        if (closed)
            break;
        // The faulted write itself may have reached the device; the next ones not.
        if (!pastCheck) {
            EXPECT_EQ(sim->GetValue(PT_DEVICE_ID), 777u);
        }
        EXPECT_EQ(sim->GetValue(PT_HARDWARE_REV), completed ? record.m_wHwRevision : 0x0305u);
        EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), row.outcome == Outcome::Failed ? 1u : 0u);
        break;
    case Command::PlvInformation:
        if (completed) {
            EXPECT_TRUE(plv1.StartsWith("Manufacturer:")) << plv1;
        } else {
            EXPECT_EQ(plv1, "Bad Communication");
            EXPECT_EQ(plv2, "Bad Communication");
        }
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, testing::ValuesIn(Rows()), RowName);

}  // namespace
