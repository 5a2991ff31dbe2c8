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
    while (m_armed >= 0) {
        const int delay = m_armed;
        // The window's timer fires once its delay has passed; pending
        // events (there are none without a window) are dispatched meanwhile.
        PumpMessages(static_cast<unsigned>(delay));
        m_armed = -1;
        OnTimer(m_nTimerId);
    }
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

