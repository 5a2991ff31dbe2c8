#include "ui/CWindowEngine.h"

#include "engine/CHeadlessHost.h"
#include "engine/Globals.h"
#include "engine/StatusTexts.h"
#include "platform/MessageBox.h"
#include "report/RecordFields.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CConfigurationPages.h"
#include "ui/CStatusPanel.h"
#include "ui/dialogs/CDialogCompareDevice.h"
#include "ui/dialogs/CDialogQVXDeviceID.h"
#include "ui/dialogs/CPLVInformation.h"
#include "ui/kit/CFileDialog.h"
#include "ui/kit/MessageBoxes.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

CWindowEngine::CWindowEngine(CEngineWindow& window, wxEvtHandler& events, CCoVesk& link, CStatusPanel& panel,
                             CConfigurationPages& pages)
    : m_window(window), m_events(events), m_link(link), m_panel(panel), m_pages(pages)
{
    m_timer.SetOwner(&events, static_cast<int>(m_nTimerId));
}

IVesk& CWindowEngine::Link()
{
    return m_link;
}

CQVXConfigurationRecord& CWindowEngine::Record() const
{
    return m_window.Record();
}

bool CWindowEngine::SetCommIndicator(int kind)
{
    return m_panel.SetCommIndicator(kind);
}

void CWindowEngine::PlayWarningSound()
{
    m_panel.PlayWarningSound();
}

bool CWindowEngine::PagesToRecord()
{
    return m_pages.PagesToRecord();
}

void CWindowEngine::CheckRecord()
{
    m_pages.CheckRecord();
}

bool CWindowEngine::RefreshPanel()
{
    return m_panel.UpdateData(false);
}

void CWindowEngine::SetProgress(int percent)
{
    m_panel.SetProgress(percent);
}

int CWindowEngine::SelectedPLVPage() const
{
    return m_pages.SelectedPLVPage();
}

bool CWindowEngine::LinkCallRunning() const
{
    return m_link.InCall() || m_bComparing;
}

bool CWindowEngine::ModalBoxShowing() const
{
    return OpenModalDialogs() > 0;
}

void CWindowEngine::RecordMatchesDevice()
{
    m_window.RecordMatchesDevice();
}

void CWindowEngine::UpdateStatusDisplay()
{
    const CQVXConfigurationDoc& doc = m_window.Record();
    m_panel.m_strDeviceInfo = DeviceInfoText(doc);
    m_panel.m_strTag = PanelTagText(doc.m_szTag);

    // The engine's words for the last status it read.
    m_strDeviceStatus.clear();
    m_strPLV1Status.clear();
    m_strPLV2Status.clear();
    if (m_bStatusValid)
        ComposeStatusTexts();

    m_pages.RecordToPages();
    LogMonitorCycle();
}

void CWindowEngine::RunCommand(int command)
{
    // The frame's gate has let the command through.
    switch (command) {
    case ID_TRANSFER_UPLOAD:
    case ID_UPLOAD_BUTTON: OnUpload(); break;
    case ID_TRANSFER_DOWNLOAD:
    case ID_DOWNLOAD_BUTTON: OnDownload(); break;
    case ID_MONITORING_MONITOR:
    case ID_MONITOR_BUTTON: OnMonitor(); break;
    case ID_MONITORING_STOP:
    case ID_STOP_BUTTON:
        if (m_pComparison) {
            m_bComparisonStopped = true;
            m_pComparison->OnStop();
        } else
            OnStop();
        break;
    case ID_TRANSFER_SET_IDENTITY: OnSetIdentity(); break;
    case ID_VIEW_PLV_INFORMATION:
        OnPLVInformation();
        RunLaterCommand();
        break;
    case ID_TRANSFER_COMPARE: OnCompareWithDevice(); return;
    case ID_MONITORING_LOG_CSV: OnLogToCsv(); return;
    default: break;
    }
    LimitIdleWhileBusy();
}

void CWindowEngine::OnCompareWithDevice()
{
    // The configuration a Download would send now: the pages as they stand.
    const CQVXConfigurationRecord shown = m_pages.PagesAsShown();
    // Busy while the reads run: no command may start transfers of its own
    // on the link meanwhile, and Stop goes to the reads. The panel says what
    // runs, the bar shows the reads' progress.
    CHeadlessHost device(g_nCommPort);
    device.m_historyOperation = HistoryOperation::Compare;
    device.correctRecord = false;
    device.progress = [this](int percent, const wxString&, const wxString&) { m_panel.SetProgress(percent); };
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

void CWindowEngine::OnLogToCsv()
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

void CWindowEngine::LogMonitorCycle()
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
        written = m_monitorLog->Append(
            TakeMonitorSample(SelectedPLVPage(), m_strProgramStatus + "; " + m_panel.m_strCommStatus));
    if (m_nOperation == OP_IDLE || !written) {
        written = m_monitorLog->Close() && written;
        const wxString path = wxString::FromUTF8(m_monitorLog->Path());
        const wxString why = wxString::FromUTF8(m_monitorLog->ErrorText());
        m_monitorLog.reset();
        // The box comes after the step that wrote the row has ended.
        if (!written)
            m_events.CallAfter([path, why] {
                AfxMessageBox(FormatResString(IDS_LOG_CSV_FAILED, path, why),
                              MB_OK | MB_ICONEXCLAMATION);
            });
    }
}

void CWindowEngine::TellBusy(int message, bool sound)
{
    if (sound)
        PlayWarningSound();
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

void CWindowEngine::RunLaterCommand()
{
    wxWindow* frame = m_window.Frame();
    if (!frame)
        return;
    // Not from inside the step or the reads that just ended: from the loop.
    if (std::exchange(m_bLaterClose, false)) {
        m_nLaterCommand = 0;
        wxWeakRef<wxWindow> closing(frame);
        m_events.CallAfter([closing] {
            if (closing)
                closing->Close(true);
        });
        return;
    }
    const int command = std::exchange(m_nLaterCommand, 0);
    if (command == 0)
        return;
    m_events.CallAfter([frame, command] {
        wxCommandEvent event(wxEVT_MENU, command);
        frame->GetEventHandler()->ProcessEvent(event);
    });
}

void CWindowEngine::SetBusyIndication(bool busy)
{
    wxFrame* frame = m_window.Frame();
    if (!frame)
        return;
    frame->EnableCloseButton(!busy);
    wxString text = ResString(busy ? IDS_BUSY_EXIT : IDS_IDLE_MESSAGE);
    // The trace file is written during the transfers: its problem is told
    // when they end, in place of the idle text.
    if (const wxString problem = busy ? wxString() : NewTraceFileProblem(); !problem.empty())
        text = problem;
    frame->SetStatusText(text);
    LimitIdleWhileBusy();
}

wxString CWindowEngine::NewTraceFileProblem()
{
    const char* trace = std::getenv("VESK_TRACE");
    if (!trace || !*trace)
        return wxString();
    if (!m_traceProbe) {
        m_traceProbe = std::make_unique<CVeskTraceReader>();
        m_traceProbe->Open();
    }
    const std::string problem = m_traceProbe->FileProblem();
    if (problem.empty() || problem == m_toldTraceProblem)
        return wxString();
    m_toldTraceProblem = problem;
    return FormatResString(IDS_TRACE_FILE_PROBLEM, wxString::FromUTF8(problem));
}

void CWindowEngine::SetTimer(unsigned milliseconds)
{
    m_timer.StartOnce(static_cast<int>(milliseconds));
}

void CWindowEngine::KillTimer()
{
    m_timer.Stop();
}

void CWindowEngine::OnTimerEvent(wxTimerEvent& event)
{
    OnTimer(static_cast<unsigned>(event.GetId()));
    LimitIdleWhileBusy();
    RunLaterCommand();
}

void CWindowEngine::LimitIdleWhileBusy()
{
    // The enable rules of the menus and the toolbar change only when an
    // operation starts or ends. Then every rule is applied at once; while it
    // runs, the update-UI round over every control of the form runs a few
    // times a second instead of after every event (a window opened meanwhile,
    // such as the print preview, still gets its rules applied), and idle
    // events go only to the windows that ask for them. A menu applies its
    // rules as it opens. The form's controls have no rules of their own:
    // that round goes only to the windows marked as having some (the frame
    // with its menus, the toolbar, the print preview's buttons).
    constexpr long kBusyUpdateIntervalMs = 250;
    const bool busy = !IsIdle();
    if (busy == m_bIdleLimited)
        return;
    m_bIdleLimited = busy;
    wxUpdateUIEvent::SetUpdateInterval(0);
    if (wxFrame* frame = m_window.Frame()) {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        frame->DoMenuUpdates();
    }
    wxUpdateUIEvent::SetUpdateInterval(busy ? kBusyUpdateIntervalMs : 0);
    wxUpdateUIEvent::SetMode(busy ? wxUPDATE_UI_PROCESS_SPECIFIED : wxUPDATE_UI_PROCESS_ALL);
    wxIdleEvent::SetMode(busy ? wxIDLE_PROCESS_SPECIFIED : wxIDLE_PROCESS_ALL);
}

void CWindowEngine::EndIdleLimit()
{
    if (!m_bIdleLimited)
        return;
    wxUpdateUIEvent::SetUpdateInterval(0);
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
    wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
    m_bIdleLimited = false;
}

bool CWindowEngine::EditIdentity(CDeviceIdentity& identity)
{
    CDialogQVXDeviceID dialog;
    dialog.m_nDeviceId = identity.deviceId;
    dialog.m_nHwMajor = identity.hwMajor;
    dialog.m_nHwMinor = identity.hwMinor;
    dialog.m_strTag = identity.tag;
    dialog.m_strModel = identity.model;
    dialog.DoModal();
    if (!dialog.m_bAccepted)
        return false;
    identity.deviceId = dialog.m_nDeviceId;
    identity.hwMajor = dialog.m_nHwMajor;
    identity.hwMinor = dialog.m_nHwMinor;
    identity.tag = dialog.m_strTag;
    identity.model = dialog.m_strModel;
    return true;
}

void CWindowEngine::ShowPLVInformation(const wxString& plv1, const wxString& plv2)
{
    CPLVInformation dialog;
    dialog.m_strPLV1Info = plv1;
    dialog.m_strPLV2Info = plv2;
    dialog.DoModal();
}
