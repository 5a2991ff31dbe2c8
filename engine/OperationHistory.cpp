// Members of COperationEngine: the history of its operations. A row starts
// with the operation, learns the device when its identity is read (for a
// download, just before the first write, which the row then precedes on
// disk), and ends with the outcome and the configuration read or written.
// Reaching a device whose last download never finished is told.
#include "engine/COperationEngine.h"

#include "client/IVesk.h"
#include "config/CQVXConfigurationRecord.h"
#include "engine/Globals.h"
#include "engine/PointMap.h"
#include "history/RecordBytes.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <cstdio>
#include <cstring>

namespace {

HistoryOperation OperationOf(int code)
{
    switch (code) {
    case OP_DOWNLOAD: return HistoryOperation::Download;
    case OP_MONITOR: return HistoryOperation::Monitor;
    case OP_SET_IDENTITY: return HistoryOperation::SetIdentity;
    default: return HistoryOperation::Upload;
    }
}

std::string ProgrammedDate(const CQVXConfigurationRecord& record)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", 1900 + record.m_nProgYear, record.m_nProgMonth,
                  record.m_nProgDay);
    return text;
}

}  // namespace

void COperationEngine::TellIncompleteDownload(const wxString& text)
{
    ShowMessageBox(text.utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONEXCLAMATION);
}

void COperationEngine::HistoryBegin(int operation)
{
    m_bDownloadChecked = false;
    m_strIncompleteDownload.clear();
    m_history.Begin(m_historyOperation.value_or(OperationOf(operation)), g_nCommPort);
}

void COperationEngine::HistoryDeviceIdentified()
{
    m_bDeviceReached = true;
    m_nReachedPort = g_nCommPort;
    m_dwReachedDevice = Record().m_dwDeviceId;
}

void COperationEngine::HistoryBeforeWrites()
{
    if (!m_history.Active())
        return;
    if (m_history.Operation() == HistoryOperation::Download) {
        // A download reads no identity: the device's ID is read for the
        // row alone. Its failure is no failure of the download, which goes
        // on with the device unnamed in the history.
        std::uint32_t deviceId = 0;
        if (Link().ReadU24(PT_DEVICE_ID, &deviceId)) {
            HistoryDeviceSeen seen;
            seen.deviceId = deviceId;
            m_history.Device(seen);
        }
    }
    // What is about to be written.
    m_history.Config(RecordBytes(Record()));
}

void COperationEngine::HistoryDeviceReached(bool tagRead)
{
    const CQVXConfigurationRecord& record = Record();
    if (!m_history.Active())
        return;
    // Monitoring reads the identity every cycle: the first one names the device.
    if (m_history.Operation() == HistoryOperation::Monitor && m_bDownloadChecked)
        return;
    HistoryDeviceSeen seen;
    seen.deviceId = record.m_dwDeviceId;
    seen.hwRevision = record.m_wHwRevision;
    seen.swRevision = record.m_wSwRevision;
    seen.programmed = ProgrammedDate(record);
    if (tagRead)
        seen.tag = std::string(record.m_szTag, 8);
    m_history.Device(seen);
    HistoryCheckDownload();
}

void COperationEngine::HistoryCheckDownload()
{
    if (m_bDownloadChecked || !m_history.Active())
        return;
    m_bDownloadChecked = true;
    const std::optional<HistoryEntry> download = m_history.IncompleteDownload(m_dwReachedDevice);
    if (!download)
        return;
    if (history::Current().acceptIncomplete) {
        m_history.AcceptIncomplete();
        ShowMessageBox(FormatResString(IDS_HISTORY_ACCEPTED, wxString::FromUTF8(LocalTimeText(download->started)),
                                       wxString::FromUTF8(download->host))
                           .utf8_string(),
                       QVX_APP_NAME, MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_strIncompleteDownload = wxString::FromUTF8(history::IncompleteText(*download));
}

void COperationEngine::HistoryTell()
{
    if (m_strIncompleteDownload.empty() || m_toldDevice == m_dwReachedDevice)
        return;
    m_toldDevice = m_dwReachedDevice;
    history::NoteIncompleteFound();
    TellIncompleteDownload(m_strIncompleteDownload);
}

void COperationEngine::HistoryIdentityRead(bool begin, bool ok)
{
    if (begin) {
        m_bDownloadChecked = false;
        m_strIncompleteDownload.clear();
        m_history.Begin(HistoryOperation::Identity, g_nCommPort);
        // The device the identity reads of this port found last.
        if (m_bDeviceReached && m_nReachedPort == g_nCommPort && m_history.Active()) {
            HistoryDeviceSeen seen;
            seen.deviceId = m_dwReachedDevice;
            m_history.Device(seen);
            HistoryCheckDownload();
        }
        return;
    }
    if (m_history.Active())
        m_history.Finish(ok ? HistoryOutcome::Done : HistoryOutcome::Failed, std::string(), false);
    HistoryTell();
}

void COperationEngine::HistoryEnd(HistoryOutcome outcome, int failedStep)
{
    if (!m_history.Active())
        return;
    const HistoryOperation operation = m_history.Operation();
    if (operation == HistoryOperation::SetIdentity) {
        // The device as it was given its new identity.
        const CQVXConfigurationRecord& record = Record();
        HistoryDeviceSeen seen;
        seen.deviceId = record.m_dwDeviceId;
        seen.tag = std::string(record.m_szTag, 8);
        seen.hwRevision = record.m_wHwRevision;
        seen.model = std::string(record.m_szModel, ::strnlen(record.m_szModel, 23));
        seen.programmed = ProgrammedDate(record);
        m_history.Device(seen);
        m_history.Config(RecordBytes(record));
    } else if (outcome == HistoryOutcome::Done &&
               (operation == HistoryOperation::Upload || operation == HistoryOperation::Compare)) {
        // What was read, before the range check corrects anything.
        m_history.Config(RecordBytes(Record()));
    }
    std::string reason;
    if (failedStep >= 0) {
        wxString step = ResString(IDS_CLI_STEP_FIRST + failedStep);
        step.Replace("%1", wxString::Format("%d", g_nChannel));
        reason = step.utf8_string();
    }
    m_history.Finish(outcome, reason, m_bDeviceWritten);
}
