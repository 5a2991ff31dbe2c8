/*
 * Moves two alarms' delays, flags and condition boxes between controls and members, and caps each
 * delay at 120 seconds. Leaving a delay field runs CheckDelay, which exchanges the page first and
 * tests the member, while CheckFields tests the typed text through DelayInRange. Either way a
 * larger delay brings a sound and a message, becomes 120 and gets the focus.
 */
#include "ui/pages/CPageAlarms.h"

#include "res/Resource.h"
#include "ui/kit/MessageBoxes.h"

#include <wx/textctrl.h>

namespace {

constexpr std::uint8_t kMaxDelay = 120;   // seconds

}  // namespace

CPageAlarms::CPageAlarms(CPageHost* host) : CPropertyPage(IDD_ALARMS_PAGE, wxString(), host) {}

bool CPageAlarms::OnCreate()
{
    if (!CPropertyPage::OnCreate())
        return false;
    CheckOnKillFocus(IDC_ALARM1_DELAY, &CPageAlarms::OnKillFocusDelay1);
    CheckOnKillFocus(IDC_ALARM2_DELAY, &CPageAlarms::OnKillFocusDelay2);
    return true;
}

void CPageAlarms::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_ALARM1_FAIL_SAFE, m_bFailSafe1);
    DDX_Check(pDX, IDC_ALARM2_FAIL_SAFE, m_bFailSafe2);
    DDX_Text(pDX, IDC_ALARM1_DELAY, m_nDelay1);
    DDX_Text(pDX, IDC_ALARM2_DELAY, m_nDelay2);
    DDX_Check(pDX, IDC_ALARM1_NO_HART, m_bNoHart1);
    DDX_Check(pDX, IDC_ALARM2_NO_HART, m_bNoHart2);
    // Each alarm's five box identifiers must be consecutive: i = 2 ties IDC_ALARM1_CONDITION + 2
    // to m_bCondition[2][0].
    for (int i = 0; i < 5; ++i) {
        DDX_Check(pDX, IDC_ALARM1_CONDITION + i, m_bCondition[i][0]);
        DDX_Check(pDX, IDC_ALARM2_CONDITION + i, m_bCondition[i][1]);
    }
}

bool CPageAlarms::OnSetActive()
{
    EnableIfIdle();
    return CPropertyPage::OnSetActive();
}

void CPageAlarms::EnableIfIdle()
{
    Enable(IsIdle());
}

bool CPageAlarms::CheckFields()
{
    // Stops at the first bad delay, so one call shows at most one message.
    return DelayInRange(m_nDelay1, IDC_ALARM1_DELAY) && DelayInRange(m_nDelay2, IDC_ALARM2_DELAY);
}

void CPageAlarms::OnKillFocusDelay1()
{
    CheckDelay(m_nDelay1, IDC_ALARM1_DELAY);
}

void CPageAlarms::OnKillFocusDelay2()
{
    CheckDelay(m_nDelay2, IDC_ALARM2_DELAY);
}

bool CPageAlarms::DelayInRange(std::uint8_t& delay, int editId)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(editId));
    // Wider than the member: 300 is compared as 300, where a byte would hold 44 and pass.
    long typed = 0;
    if (!edit || !edit->GetValue().Strip(wxString::both).ToLong(&typed) || typed <= kMaxDelay)
        return true;
    PlayWarningSound();
    AfxMessageBox(IDS_DELAY_RANGE, MB_OK | MB_ICONEXCLAMATION);
    // Narrowed as the check on leaving the field narrows it.
    delay = kMaxDelay;
    edit->ChangeValue(wxString::Format("%u", unsigned{kMaxDelay}));
    FocusControl(editId);
    return false;
}

void CPageAlarms::CheckDelay(std::uint8_t& delay, int editId)
{
    UpdateData(true);
    if (delay <= kMaxDelay)
        return;
    PlayWarningSound();
    AfxMessageBox(IDS_DELAY_RANGE, MB_OK | MB_ICONEXCLAMATION);
    delay = kMaxDelay;
    UpdateData(false);
    FocusControl(editId);
}
