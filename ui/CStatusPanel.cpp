/*
 * Shows the state of an operation on the form: the texts travel through data exchange, while the
 * lamp and the progress bar are set directly. SetCommIndicator needs the form given to Attach, and
 * SetProgress has no effect until an exchange has bound the bar.
 */
#include "ui/CStatusPanel.h"

#include "engine/COperationEngine.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/CCommLamp.h"
#include "ui/kit/OwnWindow.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/kit/WarningSound.h"

#include <wx/gauge.h>

namespace {

constexpr std::array<int, 4> kLamps = {IDC_LAMP_RED, IDC_LAMP_DARKGREEN, IDC_LAMP_BRIGHTGREEN, IDC_LAMP_YELLOW};

}  // namespace

void CStatusPanel::Attach(wxWindow* form)
{
    m_pForm = form;
    m_pLamp = CCommLamp::Gather(form, kLamps);
    // The bar moves with every step: drawn in a window of its own.
    if (wxWindow* bar = FindControl(form, IDC_PROGRESS))
        HoldInOwnNativeWindow(bar);
}

void CStatusPanel::Detach()
{
    // With these null, SetCommIndicator returns false and SetProgress does nothing.
    m_pForm = nullptr;
    m_pLamp = nullptr;
    m_progress = nullptr;
}

void CStatusPanel::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Text(pDX, IDC_PROGRAM_STATUS, m_engine.m_strProgramStatus);
    DDX_Text(pDX, IDC_DEVICE_STATUS, m_engine.m_strDeviceStatus);
    DDX_Text(pDX, IDC_COMM_STATUS, m_strCommStatus);
    DDX_Text(pDX, IDC_PLV1_STATUS, m_engine.m_strPLV1Status);
    DDX_Text(pDX, IDC_PLV2_STATUS, m_engine.m_strPLV2Status);
    DDX_Text(pDX, IDC_DEVICE_INFO, m_strDeviceInfo);
    DDX_Text(pDX, IDC_TAG, m_strTag);
    DDV_MaxChars(pDX, m_strTag, 8);
    // Taken last, so that it also holds what an exchange from the controls has just read.
    m_exchangedPanel = PanelTexts();
}

std::array<wxString, 6> CStatusPanel::PanelTexts() const
{
    // A text left out here would stay stale on the form when it alone changed.
    return {m_engine.m_strProgramStatus, m_engine.m_strDeviceStatus, m_engine.m_strPLV1Status,
            m_engine.m_strPLV2Status, m_strDeviceInfo, m_strTag};
}

bool CStatusPanel::SetCommIndicator(int kind)
{
    if (!m_pForm)
        return false;
    int shown = 0;
    switch (kind) {
    case CommOk:
        m_strCommStatus = ResString(IDS_COMM_OK);
        // Successive CommOk calls alternate the greens: with m_bBlink false the first shows
        // bright, the second dark, the third bright again.
        shown = m_bBlink ? IDC_LAMP_DARKGREEN : IDC_LAMP_BRIGHTGREEN;
        m_bBlink = !m_bBlink;
        break;
    case CommBad:
        m_strCommStatus = ResString(IDS_COMM_BAD);
        shown = IDC_LAMP_RED;
        break;
    case CommIdle:
        m_strCommStatus = ResString(IDS_COMM_IDLE);
        shown = IDC_LAMP_YELLOW;
        break;
    // An unknown kind keeps the text and the lamp, as shown stays 0.
    default:
        break;
    }
    if (m_pLamp && shown)
        m_pLamp->ShowLamp(shown);
    // A transfer changes only the communication field: the others are
    // exchanged again only when their texts changed since the last exchange.
    if (PanelTexts() != m_exchangedPanel)
        return UpdateData(false);
    // False means towards the controls. m_exchangedPanel stays valid, since it leaves this text
    // out.
    CDataExchange dx(m_pForm, false);
    DDX_Text(&dx, IDC_COMM_STATUS, m_strCommStatus);
    return true;
}

void CStatusPanel::SetProgress(int percent)
{
    // An unchanged bar is not drawn again.
    if (m_progress && m_progress->GetValue() != percent)
        m_progress->SetValue(percent);
}

void CStatusPanel::PlayWarningSound()
{
    PlayWaveResourceAsync(IDR_WAVE_WARNING);
}
