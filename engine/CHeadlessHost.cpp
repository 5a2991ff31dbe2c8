#include "engine/CHeadlessHost.h"

#include "engine/Globals.h"
#include "engine/RecordCheck.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <algorithm>


CHeadlessHost::CHeadlessHost(unsigned port)
{
    g_nCommPort = port;
    ConfigureProgramLink(m_link);
}

void CHeadlessHost::Run()
{
    m_stopped = false;
    while (m_armed >= 0) {
        const int delay = m_armed;
        // The window's timer fires once its delay has passed; pending
        // events (there are none without a window) are dispatched meanwhile.
        PumpMessages(static_cast<unsigned>(delay));
        m_armed = -1;
        if (!m_stopped && stopWanted && stopWanted() && MayRun(Request::Stop)) {
            m_stopped = true;
            OnStop();
        }
        OnTimer(m_nTimerId);
    }
}

wxString CHeadlessHost::FailureDetail() const
{
    // A stopped operation's box says all there is.
    if (m_nOperation == OP_STOP)
        return wxString();
    wxString step = ResString(IDS_CLI_STEP_FIRST + m_nStep);
    step.Replace("%1", wxString::Format("%d", std::min(g_nChannel, 15)));
    const unsigned code = m_link.GetResultCode();
    wxString why;
    switch (code) {
    case 0: break;  // the call itself failed, and said so in its own box
    case 135: why = ResString(IDS_CLI_WHY_NO_REPLY); break;
    case 130: why = ResString(IDS_CLI_WHY_CHECKSUM); break;
    case 131: why = ResString(IDS_CLI_WHY_PARTIAL); break;
    case 137: why = ResString(IDS_CLI_WHY_SHORT); break;
    case 136:
    case 138: why = ResString(IDS_CLI_WHY_LONG); break;
    default:
        why = FormatResString(code < 128 ? IDS_CLI_WHY_DEVICE_ERROR : IDS_CLI_WHY_LINK_ERROR,
                              wxString::Format("%u", code), wxString::FromUTF8(VeskResultCodeText(code)));
    }
    // A transfer outside an operation (the identity's reads) has no step.
    const bool inStep = m_nOperation != OP_IDLE && m_nOperation != OP_STOP;
    wxString detail = ResString(inStep ? IDS_CLI_FAILED_AT : IDS_CLI_FAILED_AT_POINT);
    detail.Replace("%1", step);
    detail.Replace("%2", wxString::Format("%04X", m_link.GetCallPoint()));
    detail.Replace("%3", why.empty() ? wxString() : ": " + why);
    return detail;
}

bool CHeadlessHost::Failed() const
{
    return m_strProgramStatus != ResString(IDS_IDLE);
}

void CHeadlessHost::UpdateStatusDisplay()
{
    m_strDeviceStatus.clear();
    m_strPLV1Status.clear();
    m_strPLV2Status.clear();
    ComposeStatusTexts();
    if (!cycleDone)
        return;
    // The end of a cycle refreshes the display from the last step; an
    // operation that stopped short refreshes it once it is idle again.
    if (m_nOperation == OP_MONITOR && m_nStep == STEP_FINISH)
        cycleDone(wxString());
    else if (m_nOperation == OP_IDLE && Failed())
        cycleDone(m_strProgramStatus);
}

void CHeadlessHost::CheckRecord()
{
    if (!correctRecord)
        return;
    CorrectRecord(record, [this](CheckedField, const wxString& message) {
        if (!message.empty())
            ShowMessageBox(message.utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONEXCLAMATION);
    });
}

void CHeadlessHost::SetProgress(int percent)
{
    if (!progress || m_nOperation == OP_IDLE)
        return;
    // The step about to run, as the bar moves to its place.
    wxString step = ResString(IDS_CLI_STEP_FIRST + m_nStep);
    // After the last channel the step only moves on: it names the last one.
    step.Replace("%1", wxString::Format("%d", std::min(g_nChannel, 15)));
    progress(percent, m_strProgramStatus, step);
}

int CHeadlessHost::SelectedPLVPage() const
{
    // Both pages at once: each module's channel step finds its own page shown.
    if (shownPLV == 3)
        return m_nStep == STEP_PLV2_CHANNELS ? 2 : 1;
    return shownPLV;
}

void CHeadlessHost::ShowPLVInformation(const wxString& plv1, const wxString& plv2)
{
    plvInformation[0] = plv1;
    plvInformation[1] = plv2;
}

