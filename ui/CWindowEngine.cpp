// Members of CQVXConfigurationView: Transfer, Compare with Device (the
// device read into a scratch record by the engine's Upload steps, nothing of
// the record or the pages changed) and Monitoring, Log to CSV (each cycle of
// the running monitoring appended to a file, closed complete when it stops).
#include "ui/CQVXConfigurationView.h"

#include "engine/CHeadlessHost.h"
#include "engine/Globals.h"
#include "engine/MonitorLog.h"
#include "platform/MessageBox.h"
#include "report/RecordFields.h"
#include "ui/kit/CFileDialog.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/dialogs/CDialogCompareDevice.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/filedlg.h>

#include <cerrno>

void CQVXConfigurationView::OnDeviceCommand(wxCommandEvent& event)
{
    if (event.GetId() == ID_TRANSFER_COMPARE)
        OnCompareWithDevice();
    else
        OnLogToCsv();
}

void CQVXConfigurationView::OnCompareWithDevice()
{
    // The configuration a Download would send now: the pages as they stand.
    const CQVXConfigurationRecord shown = PagesAsShown();
    // Busy while the reads run: no command may start transfers of its own
    // on the link meanwhile, and Stop goes to the reads. The panel says what
    // runs, the bar shows the reads' progress.
    CHeadlessHost device(g_nCommPort);
    device.m_historyOperation = HistoryOperation::Compare;
    device.correctRecord = false;
    device.progress = [this](int percent, const wxString&, const wxString&) { SetProgress(percent); };
    m_bComparing = true;
    m_bComparisonStopped = false;
    m_pComparison = &device;
    SetBusyIndication(true);
    m_strProgramStatus = ResString(IDS_COMPARING);
    SetCommIndicator(CommIdle);
    // The Upload's steps without its question.
    device.StartStartupUpload();
    device.Run();
    m_pComparison = nullptr;
    m_bComparing = false;
    SetProgress(0);
    // A failure has been reported in the Upload's words, and the panel keeps
    // them as an Upload's failure leaves them; a Stop or the end is idle.
    const bool failed = device.Failed();
    m_strProgramStatus = failed ? device.m_strProgramStatus : ResString(IDS_IDLE);
    SetCommIndicator(failed ? CommBad : CommIdle);
    SetBusyIndication(false);
    RunLaterCommand();
    if (failed || m_bComparisonStopped)
        return;

    CDialogCompareDevice dialog;
    const std::vector<FieldDifference> differences = CompareRecords(shown, device.record);
    dialog.m_strSummary = differences.empty()
                              ? ResString(IDS_COMPARE_EQUAL)
                              : FormatResString(IDS_COMPARE_DIFFER, wxString::Format("%zu", differences.size()));
    for (const FieldDifference& d : differences)
        dialog.m_rows.push_back({d.name, d.fileValue, d.deviceValue});
    dialog.DoModal();
}

void CQVXConfigurationView::OnLogToCsv()
{
    FileDialogRequest request;
    request.open = false;
    request.title = PromptTooltip(ID_MONITORING_LOG_CSV);
    request.name = "monitoring.csv";
    request.wildcard = ResString(IDS_LOG_CSV_FILTER);
    request.style = wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
    const wxString path = ShowFileDialog(request);
    // Monitoring may have ended while the dialog was open.
    if (path.empty() || m_nOperation != OP_MONITOR)
        return;
    auto log = std::make_unique<CMonitorCsvLog>();
    if (!log->Open(std::string(path.fn_str()))) {
        AfxMessageBox(FormatResString(IDS_LOG_CSV_FAILED, path, wxString::FromUTF8(log->ErrorText())),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_monitorLog = std::move(log);
}

void CQVXConfigurationView::LogMonitorCycle()
{
    if (!m_monitorLog)
        return;
    bool written = true;
    if (m_nOperation == OP_MONITOR && m_nStep == STEP_FINISH)
        written = m_monitorLog->Append(TakeMonitorSample(SelectedPLVPage()));
    else if (m_nOperation != OP_IDLE)
        return;
    // Idle again: a failed cycle is a row with the panel's failure texts.
    if (m_nOperation == OP_IDLE && m_strProgramStatus != ResString(IDS_IDLE))
        written = m_monitorLog->Append(TakeMonitorSample(SelectedPLVPage(), m_strProgramStatus + "; " + m_strCommStatus));
    if (m_nOperation == OP_IDLE || !written) {
        written = m_monitorLog->Close() && written;
        const wxString path = wxString::FromUTF8(m_monitorLog->Path());
        const wxString why = wxString::FromUTF8(m_monitorLog->ErrorText());
        m_monitorLog.reset();
        // The box comes after the step that wrote the row has ended.
        if (!written)
            CallAfter([path, why] {
                AfxMessageBox(FormatResString(IDS_LOG_CSV_FAILED, path, why),
                              MB_OK | MB_ICONEXCLAMATION);
            });
    }
}
