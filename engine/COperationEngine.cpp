// The operation state machine: the step tables, the timer tick, the start,
// end and failure of an operation.
#include "engine/COperationEngine.h"

#include "client/CCoVesk.h"
#include "client/VeskXferBatch.h"
#include "config/CQVXConfigurationRecord.h"
#include "engine/Globals.h"
#include "link/ContextWait.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <utility>

void ConfigureProgramLink(CCoVesk& link)
{
    link.SetBaud(19200);
    // The link takes the port as one byte, so only the low 8 bits of g_nCommPort count: 257 would
    // select port 1.
    link.SetPort(static_cast<std::uint8_t>(g_nCommPort & 0xFF));
    link.SetResponseDelay(20);
    link.SetExclusive(0);
    link.SetRetries(3);
    link.SetReportResults(false);
}

namespace {

// Every delay between two steps.
constexpr unsigned kStepDelay = 25;
// Before the first step of an operation the user started.
constexpr unsigned kFirstStepDelay = 600;
// The pause at the start of every monitoring cycle.
constexpr unsigned kMonitorPause = 600;

// Answers the button pressed, which the confirmations compare with IDYES.
int Box(int stringId, unsigned type)
{
    return ShowMessageBox(ResString(stringId).utf8_string(), QVX_APP_NAME, type);
}

}  // namespace

COperationEngine::COperationEngine() : m_strProgramStatus(ResString(IDS_IDLE)) {}

// The rows are static constexpr, so the span stays valid after the return. OP_IDLE and OP_STOP
// have no table and give an empty span, for which OnTimer runs nothing. A row with a `then`
// handler leaves its next step and progress at 0, because OnTimer never reads them.
std::span<const COperationEngine::StepRow> COperationEngine::StepTable(int operation)
{
    using E = COperationEngine;
    using Row = StepRow;
    // Each row: step, what it runs, what follows (nothing: next step with its
    // progress after 25 ms, the channel counter reset first where marked).
    static constexpr Row kUpload[] = {
        {STEP_START, &E::UploadStart, nullptr, STEP_CHECK_DEVICE, 5, false},
        {STEP_CHECK_DEVICE, &E::CheckDevice, nullptr, STEP_READ_STATUS, 5, false},
        {STEP_READ_STATUS, &E::ReadDeviceStatus, nullptr, STEP_READ_IDENTITY, 10, false},
        {STEP_READ_IDENTITY, &E::ReadIdentity, nullptr, STEP_READ_TAG, 15, false},
        {STEP_READ_TAG, &E::ReadTag, nullptr, STEP_READ_PLV_ENABLES, 20, false},
        {STEP_READ_PLV_ENABLES, &E::ReadPLVEnables, nullptr, STEP_PLV1_CHANNELS, 25, true},
        {STEP_PLV1_CHANNELS, &E::UploadPLV1Channels, &E::Scheduled, 0, 0, false},
        {STEP_PLV2_CHANNELS, &E::UploadPLV2Channels, &E::Scheduled, 0, 0, false},
        {STEP_READ_HART_RETRIES, &E::ReadHartRetries, nullptr, STEP_READ_ALARMS, 80, false},
        {STEP_READ_ALARMS, &E::ReadAlarms, nullptr, STEP_READ_MODBUS, 90, false},
        {STEP_READ_MODBUS, &E::ReadModbus, nullptr, STEP_FINISH, 100, false},
        {STEP_FINISH, nullptr, &E::EndValidated, 0, 0, false},
    };

    // The configuration writes sit between the update flag's on and off steps. OnTimer keys
    // m_bDeviceWritten to those two steps, so a new write of configuration data belongs between
    // them; otherwise a Stop after it could end as if nothing had been sent.
    static constexpr Row kDownload[] = {
        {STEP_START, &E::DownloadStart, nullptr, STEP_CHECK_DEVICE, 10, false},
        {STEP_CHECK_DEVICE, &E::CheckDevice, nullptr, STEP_WRITE_PROGRAM_DATE, 20, false},
        {STEP_WRITE_PROGRAM_DATE, &E::WriteProgramDate, nullptr, STEP_BEGIN_CONFIG_WRITE, 30, false},
        {STEP_BEGIN_CONFIG_WRITE, &E::WriteConfigUpdateOn, nullptr, STEP_WRITE_PLV_ENABLES, 40, false},
        {STEP_WRITE_PLV_ENABLES, &E::WritePLVEnables, nullptr, STEP_WRITE_HART_RETRIES, 50, false},
        {STEP_WRITE_HART_RETRIES, &E::WriteHartRetries, nullptr, STEP_WRITE_ALARMS, 60, false},
        {STEP_WRITE_ALARMS, &E::WriteAlarms, nullptr, STEP_WRITE_MODBUS, 70, false},
        {STEP_WRITE_MODBUS, &E::WriteModbus, nullptr, STEP_WRITE_TAG, 80, false},
        {STEP_WRITE_TAG, &E::WriteTag, nullptr, STEP_END_CONFIG_WRITE, 90, false},
        {STEP_END_CONFIG_WRITE, &E::WriteConfigUpdateOff, nullptr, STEP_FINISH, 100, false},
        {STEP_FINISH, &E::DownloadFinish, &E::EndValidated, 0, 0, false},
    };

    // Monitoring has no last step: it cycles until Stop or a failure.
    static constexpr Row kMonitor[] = {
        {STEP_START, &E::MonitorStart, nullptr, STEP_CHECK_DEVICE, 50, false},
        {STEP_CHECK_DEVICE, &E::CheckDevice, nullptr, STEP_READ_IDENTITY, 100, false},
        {STEP_READ_IDENTITY, &E::ReadIdentity, &E::MonitorPause, 0, 0, false},
        {STEP_READ_STATUS, &E::ReadDeviceStatus, nullptr, STEP_READ_PLV_ENABLES, 15, false},
        {STEP_READ_PLV_ENABLES, &E::ReadPLVEnables, nullptr, STEP_PLV1_CHANNELS, 30, true},
        {STEP_PLV1_CHANNELS, &E::MonitorPLV1Channels, &E::Scheduled, 0, 0, false},
        {STEP_PLV2_CHANNELS, &E::MonitorPLV2Channels, &E::Scheduled, 0, 0, false},
        {STEP_FINISH, &E::MonitorRefresh, nullptr, STEP_CHECK_DEVICE, 100, false},
    };

    // Uses the same on and off bracket as the download, so a Stop around the identity's write is
    // recognised as a partial one.
    static constexpr Row kSetIdentity[] = {
        {STEP_START, nullptr, nullptr, STEP_CHECK_DEVICE, 15, false},
        {STEP_CHECK_DEVICE, &E::CheckDevice, nullptr, STEP_READ_STATUS, 30, false},
        {STEP_READ_STATUS, &E::ReadDeviceStatus, nullptr, STEP_WRITE_PROGRAM_DATE, 45, false},
        {STEP_WRITE_PROGRAM_DATE, &E::WriteProgramDate, nullptr, STEP_BEGIN_CONFIG_WRITE, 60, false},
        {STEP_BEGIN_CONFIG_WRITE, &E::WriteConfigUpdateOn, nullptr, STEP_WRITE_IDENTITY, 75, false},
        {STEP_WRITE_IDENTITY, &E::WriteIdentity, nullptr, STEP_END_CONFIG_WRITE, 90, false},
        {STEP_END_CONFIG_WRITE, &E::WriteConfigUpdateOff, nullptr, STEP_FINISH, 100, false},
        {STEP_FINISH, nullptr, &E::EndValidated, 0, 0, false},
    };

    switch (operation) {
    case OP_STARTUP_UPLOAD:
    case OP_UPLOAD: return kUpload;
    case OP_DOWNLOAD: return kDownload;
    case OP_MONITOR: return kMonitor;
    case OP_SET_IDENTITY: return kSetIdentity;
    default: return {};
    }
}

// The order of the tests is the priority: a box shown during an upload answers ModalBox, not
// Operation, and closing outranks everything.
COperationEngine::Activity COperationEngine::CurrentActivity() const
{
    if (m_bClosing)
        return Activity::Closing;
    if (LinkCallRunning())
        return Activity::LinkCall;
    if (ModalBoxShowing())
        return Activity::ModalBox;
    return IsIdle() ? Activity::Idle : Activity::Operation;
}

bool COperationEngine::MayRun(Request request) const
{
    const Activity now = CurrentActivity();
    switch (request) {
    case Request::Start: return now == Activity::Idle;
    // A Stop with nothing running would be left behind for an operation
    // that never comes, and every later command would be refused.
    case Request::Stop: return now != Activity::Closing && m_nOperation != OP_IDLE && m_nOperation != OP_STOP;
    // Ticks pass while a modal box is up, so a running operation is not held by it; they are
    // refused during a link call, which would otherwise be entered a second time.
    case Request::Tick: return now != Activity::Closing && now != Activity::LinkCall;
    case Request::Close: return now == Activity::Idle;
    }
    return false;
}

// Runs one step per tick. A Stop arriving while a step runs changes only m_nOperation: the step
// still finishes and arms the timer, and the tick after it finds OP_STOP.
void COperationEngine::OnTimer(unsigned id)
{
    if (id != m_nTimerId)
        return;
    // From here until a step re-arms it, no tick can arrive.
    KillTimer();
    // The timer is already off here, so a refused tick is dropped, not postponed.
    if (!MayRun(Request::Tick))
        return;
    if (m_bStartupPending) {
        // Start-up is not done (a box of it may be up): ask again shortly.
        SetTimer(100);
        return;
    }
    // Must come before the table lookup, since OP_STOP has no table and the operation would
    // otherwise never be ended.
    if (m_nOperation == OP_STOP) {
        EndStopped();
        return;
    }
    for (const StepRow& row : StepTable(m_nOperation)) {
        if (row.step != m_nStep)
            continue;
        // From the update flag's write until it is cleared again, the
        // device holds part of a configuration.
        if (row.step == STEP_BEGIN_CONFIG_WRITE)
            m_bDeviceWritten = true;
        if (row.run && !(this->*row.run)()) {
            AbortOperation();
            return;
        }
        // Reached only when the clearing write succeeded, as a failure has returned above. A Stop
        // from here on ends like one before the first write.
        if (row.step == STEP_END_CONFIG_WRITE)
            m_bDeviceWritten = false;
        // The handler takes over completely: it ends the operation, arms the timer itself, or, as
        // Scheduled does, relies on the step having armed it.
        if (row.then) {
            (this->*row.then)();
            return;
        }
        if (row.resetChannel)
            g_nChannel = 0;
        NextStep(row.next, row.progress, kStepDelay);
        return;
    }
    // An operation without this step: nothing runs and the timer stays off.
}

// The step is set before the progress because CHeadlessHost::SetProgress reads m_nStep to name the
// step about to run.
void COperationEngine::NextStep(int step, int progress, unsigned delay)
{
    m_nStep = step;
    SetProgress(progress);
    SetTimer(delay);
}

// Ends a stopped operation in one of two ways. A download stopped at its device check has written
// no configuration and returns quietly to idle, with no range check. One stopped at the alarms'
// write has m_bDeviceWritten set, so it is shown as failed.
void COperationEngine::EndStopped()
{
    const int stopped = std::exchange(m_nStoppedOperation, OP_IDLE);
    if (!m_bDeviceWritten || (stopped != OP_DOWNLOAD && stopped != OP_SET_IDENTITY)) {
        EndOperation(false);
        return;
    }
    // Part of the configuration went to the device: that is no success.
    const bool download = stopped == OP_DOWNLOAD;
    m_strProgramStatus = ResString(download ? IDS_DOWNLOAD_FAILED : IDS_IDLE);
    SetCommIndicator(CommBad);
    // m_nOperation is still OP_STOP while this box is up; CHeadlessHost::FailureDetail tests for
    // that to add no step or reason to it.
    Box(download ? IDS_DOWNLOAD_STOPPED : IDS_IDENTITY_STOPPED, MB_OK | MB_ICONERROR);
    // AbortOperation, not EndOperation, because the latter would overwrite the status text and the
    // bad indicator set above.
    AbortOperation();
}

// `validate` is true only for an operation that ran to its last step. After a stop or a failure
// the record may be half read, so it is neither range-checked nor taken as equal to the device's.
void COperationEngine::EndOperation(bool validate)
{
    // Kept because m_nOperation is cleared before the test at the end needs it.
    const int ended = m_nOperation;
    m_nOperation = OP_IDLE;
    m_nStep = STEP_START;
    m_strProgramStatus = ResString(IDS_IDLE);
    SetCommIndicator(CommIdle);
    SetProgress(0);
    if (validate)
        CheckRecord();
    UpdateStatusDisplay();
    RefreshPanel();
    SetBusyIndication(false);
    // Leaves the uploads and the download. Setting the identity transfers only part of the
    // configuration, so it says nothing about the other fields.
    if (validate && ended != OP_SET_IDENTITY && ended != OP_MONITOR)
        RecordMatchesDevice();
}

void COperationEngine::AbortOperation()
{
    // The program status and the indicator stay as the failure left them.
    SetProgress(0);
    // Has to precede UpdateStatusDisplay: the headless host reports a failed cycle only once the
    // operation is idle and the status text is not the idle one.
    m_nOperation = OP_IDLE;
    m_nStep = STEP_START;
    UpdateStatusDisplay();
    RefreshPanel();
    SetBusyIndication(false);
}

// Sets the status text before showing the box, so the text is already right while the box is up.
// With OP_IDLE or OP_STOP it does nothing.
void COperationEngine::ReportFailure()
{
    switch (m_nOperation) {
    case OP_STARTUP_UPLOAD:
    case OP_UPLOAD:
    case OP_MONITOR:
        m_strProgramStatus = ResString(IDS_UPLOAD_FAILED);
        Box(IDS_UPLOAD_FAILURE, MB_OK | MB_ICONERROR);
        break;
    case OP_DOWNLOAD:
        m_strProgramStatus = ResString(IDS_DOWNLOAD_FAILED);
        Box(IDS_DOWNLOAD_FAILURE, MB_OK | MB_ICONERROR);
        break;
    case OP_SET_IDENTITY:
        Box(IDS_IDENTITY_FAILURE, MB_OK | MB_ICONERROR);
        // Ends the operation at once, which puts the status text back to idle. AbortOperation
        // leaves that text alone, so a failed identity change does not count as failed in
        // CHeadlessHost::Failed.
        EndOperation(false);
        break;
    default:
        break;
    }
}

// Hands `ok` back unchanged, so a caller can show the result and test it in one expression.
bool COperationEngine::ReportTransfer(bool ok)
{
    SetCommIndicator(ok ? CommOk : CommBad);
    return ok;
}

// Attempts a transfer before looking at the remaining count. The pause follows each successful
// transfer, the last one included: three transfers with a pause of 50 wait 150 ms in all. The
// first failure returns without a pause and leaves the rest unsent.
bool COperationEngine::RunBatch(VeskXferBatch& batch, unsigned pause)
{
    for (;;) {
        if (!ReportTransfer(batch.TransferNext()))
            return false;
        if (pause)
            serial::ContextSleep(pause);
        if (batch.Remaining() == 0)
            return true;
    }
}

void COperationEngine::PumpMessages(unsigned milliseconds)
{
    serial::ContextSleep(milliseconds);
}

// Starting operations.

bool COperationEngine::RefuseWhileBusy(int busyMessage)
{
    // True means the command was refused and the user has been told, so the caller only has to
    // return.
    if (IsIdle())
        return false;
    PlayWarningSound();
    Box(busyMessage, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void COperationEngine::StartOperation(int operation, int statusText)
{
    m_nOperation = operation;
    m_nStep = STEP_START;
    // A download that failed halfway leaves this set. Without the reset, stopping the next one
    // before its first write would be reported as a partial download.
    m_bDeviceWritten = false;
    m_strProgramStatus = ResString(statusText);
    SetProgress(0);
    RefreshPanel();
    SetTimer(kFirstStepDelay);
}

// Runs the same table as OP_UPLOAD, but asks nothing and waits 1000 ms before the first step.
void COperationEngine::StartStartupUpload()
{
    m_nOperation = OP_STARTUP_UPLOAD;
    m_nStep = STEP_START;
    m_strProgramStatus = ResString(IDS_UPLOADING);
    SetBusyIndication(true);
    SetTimer(1000);
}

void COperationEngine::OnUpload()
{
    if (RefuseWhileBusy(IDS_BUSY_UPLOAD))
        return;
    if (Box(IDS_CONFIRM_UPLOAD, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SetBusyIndication(true);
    StartOperation(OP_UPLOAD, IDS_UPLOADING);
}

void COperationEngine::OnDownload()
{
    if (RefuseWhileBusy(IDS_BUSY_DOWNLOAD))
        return;
    SetBusyIndication(true);
    // The busy indication is already on while the question is up, so a refusal has to take it
    // back.
    if (Box(IDS_CONFIRM_DOWNLOAD, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        SetBusyIndication(false);
        return;
    }
    // DownloadStart copies the pages again on the first tick, so edits made during the 600 ms
    // before it are sent too.
    PagesToRecord();
    StartOperation(OP_DOWNLOAD, IDS_DOWNLOADING);
}

void COperationEngine::OnMonitor()
{
    if (RefuseWhileBusy(IDS_BUSY_MONITOR))
        return;
    SetBusyIndication(true);
    StartOperation(OP_MONITOR, IDS_MONITORING);
}

void COperationEngine::OnStop()
{
    // Also refuses a second Stop; otherwise OP_STOP would replace the operation remembered below,
    // and EndStopped could no longer tell that a download was cut short.
    if (!MayRun(Request::Stop))
        return;
    // The running step or the pending delay is not cut short: the next tick ends.
    m_nStoppedOperation = m_nOperation;
    m_nOperation = OP_STOP;
}

// Step actions.

bool COperationEngine::UploadStart()
{
    // Each mark returns only after all 16 channels of its module were read, so an upload that
    // fails or is stopped midway does not leave a partial set marked valid.
    m_bPLV1ValuesValid = m_bPLV2ValuesValid = false;
    return true;
}

bool COperationEngine::DownloadStart()
{
    // Taken before this step's PagesToRecord, and kept for DownloadFinish, which needs the state
    // from the start of the download.
    m_bPLV1WasDisabled = Record().m_bPLV1Disabled;
    m_bPLV2WasDisabled = Record().m_bPLV2Disabled;
    g_nChannel = 0;
    PagesToRecord();
    return true;
}

bool COperationEngine::MonitorStart()
{
    g_nChannel = 0;
    return true;
}

bool COperationEngine::UploadPLV1Channels()
{
    return UploadChannels(1);
}

bool COperationEngine::UploadPLV2Channels()
{
    return UploadChannels(2);
}

// One tick of an upload's channel loop: a channel per tick while any is
// left, then the next module (or the HART retries after PLV 2).
bool COperationEngine::UploadChannels(int plv)
{
    // The progress is the base plus the channels read: 26 to 41 for PLV 1, then 50; 51 to 66 for
    // PLV 2, then 75. An enabled module takes 17 ticks, 16 that read and one that marks its values
    // valid.
    const bool first = plv == 1;
    const int base = first ? 25 : 50;
    const int after = first ? STEP_PLV2_CHANNELS : STEP_READ_HART_RETRIES;
    const int afterProgress = first ? 50 : 75;
    // A disabled module is passed over in one tick, and its values stay marked invalid by
    // UploadStart.
    if (PLVDisabled(plv) != 0) {
        if (first)
            g_nChannel = 0;
        NextStep(after, afterProgress, kStepDelay);
        return true;
    }
    if (g_nChannel < 16) {
        if (!ReadPLVChannel(plv, g_nChannel))
            return false;
        // Counted before NextStep, so the progress names the channel to be read next. After the
        // last one the counter is 16, which the headless host caps at 15.
        ++g_nChannel;
        NextStep(first ? STEP_PLV1_CHANNELS : STEP_PLV2_CHANNELS, base + g_nChannel, kStepDelay);
        return true;
    }
    (first ? m_bPLV1ValuesValid : m_bPLV2ValuesValid) = true;
    // After PLV 2 the counter is left as it is.
    if (first)
        g_nChannel = 0;
    NextStep(after, afterProgress, kStepDelay);
    return true;
}

bool COperationEngine::MonitorPLV1Channels()
{
    return MonitorChannels(1);
}

bool COperationEngine::MonitorPLV2Channels()
{
    return MonitorChannels(2);
}

// One tick of a monitoring cycle's channel loop: only the module whose page
// is selected is read; switching the page abandons the pass.
bool COperationEngine::MonitorChannels(int plv)
{
    // The progress moves by 2 a channel: 32 to 62 for PLV 1 and 62 to 92 for PLV 2.
    const bool first = plv == 1;
    const int after = first ? STEP_PLV2_CHANNELS : STEP_FINISH;
    const int afterProgress = first ? 50 : 100;
    // Tested on every tick, so changing the page at channel 7 drops the pass: the counter returns
    // to 0 and the pass is not counted. When the headless host shows both pages, SelectedPLVPage
    // answers 2 in the PLV 2 step and 1 otherwise, so both modules are read.
    if (PLVDisabled(plv) != 0 || SelectedPLVPage() != plv) {
        g_nChannel = 0;
        NextStep(after, afterProgress, kStepDelay);
        return true;
    }
    if (g_nChannel >= 16) {
        (first ? m_bPLV1ValuesValid : m_bPLV2ValuesValid) = true;
        // Records which module the latest complete pass covered; abandoned and failed passes never
        // get here.
        m_nMonitorPassPLV = plv;
        ++m_nMonitorPasses;
        g_nChannel = 0;
        NextStep(after, afterProgress, kStepDelay);
        return true;
    }
    if (!ReadPLVChannel(plv, g_nChannel))
        return false;
    ++g_nChannel;
    NextStep(first ? STEP_PLV1_CHANNELS : STEP_PLV2_CHANNELS, (first ? 30 : 60) + 2 * g_nChannel, kStepDelay);
    return true;
}

bool COperationEngine::DownloadFinish()
{
    // Uses the flags saved by DownloadStart, not the record's present ones: values held for a
    // module that was disabled then are no longer shown as valid.
    if (m_bPLV1WasDisabled)
        m_bPLV1ValuesValid = false;
    if (m_bPLV2WasDisabled)
        m_bPLV2ValuesValid = false;
    return true;
}

bool COperationEngine::MonitorRefresh()
{
    // m_nStep is still STEP_FINISH here, and the headless host recognises the end of a cycle by
    // that. The table moves on to STEP_CHECK_DEVICE only afterwards.
    UpdateStatusDisplay();
    RefreshPanel();
    return true;
}

bool COperationEngine::WriteConfigUpdateOn()
{
    // The table holds pointers to members without parameters, so each flag value needs a function
    // of its own.
    return WriteConfigUpdate(1);
}

bool COperationEngine::WriteConfigUpdateOff()
{
    return WriteConfigUpdate(0);
}

void COperationEngine::EndValidated()
{
    EndOperation(true);
}

void COperationEngine::MonitorPause()
{
    g_nChannel = 0;
    // Called before the step changes; the step is then still STEP_READ_IDENTITY, so the headless
    // host does not take this refresh for the end of a cycle.
    UpdateStatusDisplay();
    m_nStep = STEP_READ_STATUS;
    SetProgress(0);
    SetCommIndicator(CommIdle);
    SetTimer(kMonitorPause);
}

void COperationEngine::Scheduled()
{
    // The step has scheduled its successor itself.
}

std::uint8_t COperationEngine::PLVDisabled(int plv)
{
    // A value of plv other than 1 means PLV 2. The byte is returned as stored, so callers test for
    // nonzero, not for 1.
    return plv == 1 ? Record().m_bPLV1Disabled : Record().m_bPLV2Disabled;
}
