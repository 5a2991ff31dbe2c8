#include "ui/pages/CPageHart.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/kit/CPropertySheet.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/pages/CPagePLV1.h"
#include "ui/pages/CPagePLV2.h"
#include "ui/pages/ChannelGrid.h"

#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// A PLV page shows its 16 fields and their labels while its module is
// enabled, and only the "disabled" text otherwise.
void ShowChannels(CPropertyPage* page, bool enabled, int disabledText)
{
    if (!page || !page->HasControls())
        return;
    for (int k = 0; k < PLV_CHANNELS; ++k)
        for (int id : {IDC_CHANNEL_FIELD + k, IDC_CHANNEL_LABEL + k})
            if (wxWindow* control = page->GetDlgItem(id))
                control->Show(enabled);
    if (auto* label = dynamic_cast<wxStaticText*>(page->GetDlgItem(IDC_PLV_DISABLED))) {
        if (!enabled)
            label->SetLabel(ResString(disabledText));
        label->Show(!enabled);
    }
}

// Typing stops at `limit` characters. Unlike GTK's own length limit this
// leaves a longer text alone when the program puts one there (a number
// from a file), so that the range check can still see and correct it.
void LimitTyping(wxTextCtrl* edit, long limit)
{
    edit->Bind(wxEVT_CHAR, [edit, limit](wxKeyEvent& event) {
        const int key = event.GetUnicodeKey();
        if (key != WXK_NONE && key >= 32 && !event.HasAnyModifiers()) {
            long from = 0, to = 0;
            edit->GetSelection(&from, &to);
            if (edit->GetLastPosition() - (to - from) >= limit)
                return;
        }
        event.Skip();
    });
}

}  // namespace

CPageHart::CPageHart(CPageHost* host) : CPropertyPage(IDD_HART_PAGE, wxString(), host) {}

bool CPageHart::OnCreate()
{
    if (!CPropertyPage::OnCreate())
        return false;
    m_plvSheet = new CPropertySheet(this);
    if (wxWindow* area = GetDlgItem(IDC_PLV_TAB_AREA))
        m_plvSheet->SetSize(area->GetRect());
    // The window is told when a PLV page's controls are made (PLV 2's when
    // it is first shown) and fills them.
    m_pagePLV1 = new CPagePLV1(Host());
    m_pagePLV2 = new CPagePLV2(Host());
    m_plvSheet->AddPage(m_pagePLV1);
    m_plvSheet->AddPage(m_pagePLV2);
    m_plvSheet->SetActivePage(0);

    for (int id : {IDC_PLV1_ENABLED, IDC_PLV2_ENABLED})
        if (wxWindow* box = GetDlgItem(id))
            box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPLVEnabledClicked(); });
    CheckOnKillFocus(IDC_RETRIES, &CPageHart::OnKillFocusRetries);
    return true;
}

bool CPageHart::OnInitDialog()
{
    const bool loaded = CPropertyPage::OnInitDialog();
    // One digit: 1 to 9 retries.
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_RETRIES)))
        LimitTyping(edit, 1);
    return loaded;
}

void CPageHart::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PLV_TAB_AREA, m_tabArea);
    DDX_Text(pDX, IDC_RETRIES, m_nRetries);
    DDX_Check(pDX, IDC_PLV1_ENABLED, m_bPLV1Enabled);
    DDX_Check(pDX, IDC_PLV2_ENABLED, m_bPLV2Enabled);
}

bool CPageHart::OnSetActive()
{
    // The inner sheet covers the tab area.
    CPropertyPage* showing = m_plvSheet->GetActivePage();
    m_plvSheet->Show();
    m_plvSheet->SetActivePage(showing);
    StretchBy(m_extra);
    RefreshHartPage();
    return CPropertyPage::OnSetActive();
}

void CPageHart::StretchBy(wxSize extra)
{
    m_extra = wxSize(std::max(0, extra.x), std::max(0, extra.y));
    wxWindow* area = m_tabArea ? m_tabArea : GetDlgItem(IDC_PLV_TAB_AREA);
    if (!m_plvSheet || !area)
        return;
    const wxRect place = area->GetRect();
    m_plvSheet->SetSize(place.x, place.y, place.width + m_extra.x, place.height + m_extra.y);
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(m_pagePLV1), static_cast<CPropertyPage*>(m_pagePLV2)})
        if (page->HasControls())
            StretchChannelGrid(page, m_extra);
}

void CPageHart::RefreshHartPage()
{
    // Only these three: the page itself stays enabled, so that the PLV tabs
    // can be switched while monitoring.
    const bool idle = IsIdle();
    for (int id : {IDC_RETRIES, IDC_PLV1_ENABLED, IDC_PLV2_ENABLED})
        if (wxWindow* control = GetDlgItem(id))
            control->Enable(idle);
    ShowChannels(m_pagePLV1, m_bPLV1Enabled == 1, IDS_PLV1_DISABLED);
    ShowChannels(m_pagePLV2, m_bPLV2Enabled == 1, IDS_PLV2_DISABLED);
}

int CPageHart::SelectedPLV() const
{
    return m_plvSheet && m_plvSheet->GetActivePage() == m_pagePLV2 ? 2 : 1;
}

void CPageHart::OnPLVEnabledClicked()
{
    UpdateData(true);
    RefreshHartPage();
}

void CPageHart::OnKillFocusRetries()
{
    UpdateData(true);
    if (m_nRetries == 0)
        CorrectRetries(1);
    // Typing allows one digit only: a larger number came from the record.
    if (m_nRetries > 9)
        CorrectRetries(9);
}

void CPageHart::CorrectRetries(unsigned value)
{
    PlayWarningSound();
    AfxMessageBox(IDS_RETRIES_RANGE, MB_OK | MB_ICONEXCLAMATION);
    m_nRetries = value;
    UpdateData(false);
    FocusControl(IDC_RETRIES);
}
