#include "ui/CConfigurationPages.h"

#include "engine/COperationEngine.h"
#include "engine/RecordCheck.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "res/Templates.h"
#include "ui/CStatusPanel.h"
#include "ui/kit/CDisplayField.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/pages/CPageAlarms.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPageModbus.h"
#include "ui/pages/CPagePLV1.h"
#include "ui/pages/CPagePLV2.h"

#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The Alarms page's condition boxes in their order, and their bits.
constexpr std::uint8_t kConditionBits[5] = {
    ALARM_COND_BROKEN_WIRE, ALARM_COND_HARDWARE_ERROR, ALARM_COND_BAD_CONFIGURATION,
    ALARM_COND_INPUT_SATURATED, ALARM_COND_OUT_OF_TABLE_RANGE,
};

std::uint8_t ConditionMask(int noHart, const int (&conditions)[5][2], int alarm)
{
    std::uint8_t mask = noHart ? ALARM_COND_NO_HART : 0;
    for (int i = 0; i < 5; ++i)
        if (conditions[i][alarm])
            mask |= kConditionBits[i];
    return mask;
}

void SetConditions(std::uint8_t mask, int& noHart, int (&conditions)[5][2], int alarm)
{
    noHart = (mask & ALARM_COND_NO_HART) ? 1 : 0;
    for (int i = 0; i < 5; ++i)
        conditions[i][alarm] = (mask & kConditionBits[i]) ? 1 : 0;
}

// The tag's bytes are 8-bit characters (Latin-1 here); a character that one
// byte cannot hold is stored as '?'.
char TagByte(wxUniChar c)
{
    return c.GetValue() < 256 ? static_cast<char>(c.GetValue()) : '?';
}

}  // namespace

void CConfigurationPages::Create(wxWindow* form, CQVXConfigurationDoc* doc)
{
    m_pForm = form;
    m_pDoc = doc;
    // Hidden until the initial update places it over the placeholder.
    wxWindow* placeholder = FindControl(form, IDC_SHEET_PLACEHOLDER);
    m_sheet = new CPropertySheet(form, placeholder ? placeholder->GetPosition() : wxDefaultPosition,
                                 placeholder ? placeholder->GetSize() : wxDefaultSize);
    m_sheet->Hide();
    m_pageHart = new CPageHart(this);
    m_pageAlarms = new CPageAlarms(this);
    m_pageModbus = new CPageModbus(this);
    m_sheet->AddPage(m_pageHart);
    m_sheet->AddPage(m_pageAlarms);
    m_sheet->AddPage(m_pageModbus);
    // The first page shows with the sheet, so it is made now.
    m_sheet->SetActivePage(0);
}

void CConfigurationPages::Place()
{
    // The sheet covers the placeholder's rectangle, grown by the room the
    // form has beyond its template; the status panel keeps its place.
    wxWindow* placeholder = m_pForm ? FindControl(m_pForm, IDC_SHEET_PLACEHOLDER) : nullptr;
    if (!m_sheet || !placeholder)
        return;
    const wxSize room = m_pForm->GetSize() - TemplateClientSize(*FindDialogTemplate(IDD_QVXCONFIGURATION_FORM));
    const wxSize extra(std::max(0, room.x), std::max(0, room.y));
    const wxRect place = placeholder->GetRect();
    m_sheet->SetSize(place.x, place.y, place.width + extra.x, place.height + extra.y);
    if (m_pageHart)
        m_pageHart->StretchBy(extra);
}

void CConfigurationPages::Show()
{
    if (m_sheet)
        m_sheet->Show();
}

void CConfigurationPages::Forget()
{
    m_pForm = nullptr;
    m_sheet = nullptr;
    m_pageHart = nullptr;
    m_pageAlarms = nullptr;
    m_pageModbus = nullptr;
}

bool CConfigurationPages::IsIdle() const
{
    return m_engine.IsIdle();
}

void CConfigurationPages::PlayWarningSound()
{
    m_panel.PlayWarningSound();
}

int CConfigurationPages::SelectedPLVPage() const
{
    return m_pageHart ? m_pageHart->SelectedPLV() : 0;
}

void CConfigurationPages::FillChannels(CPropertyPage* page, int plv, bool valid) const
{
    if (!page)
        return;
    for (int k = 0; k < PLV_CHANNELS; ++k)
        if (auto* field = dynamic_cast<CDisplayField*>(page->GetDlgItem(IDC_CHANNEL_FIELD + k))) {
            const wxString text = valid ? ToNativeLineEnds(m_engine.ChannelText(plv, k)) : wxString();
            if (field->GetValue() != text)
                field->ChangeValue(text);
        }
}

void CConfigurationPages::RefreshShowingPage()
{
    // The other pages load theirs when they are next shown.
    CPropertyPage* page = m_sheet ? m_sheet->GetActivePage() : nullptr;
    if (!page)
        return;
    if (page == m_pageHart)
        m_pageHart->RefreshHartPage();
    else if (page == m_pageAlarms)
        m_pageAlarms->EnableIfIdle();
    else if (page == m_pageModbus)
        m_pageModbus->EnableIfIdle();
    page->UpdateData(false);
}

bool CConfigurationPages::PagesToRecord()
{
    if (!m_sheet)
        return true;

    // A check or conversion that fails here has shown its message, with the
    // focus in its field, and left that page's members as they were; the
    // record is filled all the same (Save and Print take it so), and the
    // answer tells a Download to send nothing.
    bool taken = true;
    if (CPropertyPage* page = m_sheet->GetActivePage())
        taken = page->CheckFields() && page->UpdateData(true);
    taken = m_panel.UpdateData(true) && taken;
    PageMembersToRecord();
    CheckRecord();
    return taken;
}

bool CConfigurationPages::PagesDiffer()
{
    if (!m_sheet)
        return false;
    CQVXConfigurationDoc* doc = m_pDoc;
    const CQVXConfigurationDoc::FileImage held = doc->GetFileImage();
    // A text that does not convert is a change too.
    const bool differ = !TakePagesQuietly() || doc->GetFileImage() != doc->CleanImage();
    doc->SetFileImage(held);
    return differ;
}

CQVXConfigurationRecord CConfigurationPages::PagesAsShown()
{
    CQVXConfigurationDoc* doc = m_pDoc;
    const CQVXConfigurationDoc::FileImage held = doc->GetFileImage();
    TakePagesQuietly();
    const CQVXConfigurationRecord shown = *doc;
    doc->SetFileImage(held);
    return shown;
}

bool CConfigurationPages::TakePagesQuietly()
{
    if (!m_sheet)
        return true;
    bool converted = true;
    {
        CQuietExchange quiet;
        if (CPropertyPage* page = m_sheet->GetActivePage())
            converted = page->UpdateData(true);
        converted = m_panel.UpdateData(true) && converted;
    }
    PageMembersToRecord();
    return converted;
}

void CConfigurationPages::PageMembersToRecord()
{
    CQVXConfigurationDoc* doc = m_pDoc;

    // The box keeps the blank-padded tag until the next display refresh.
    m_panel.m_strTag += wxString(' ', 9);
    m_panel.m_strTag.Truncate(8);
    for (int i = 0; i < 8; ++i)
        doc->m_szTag[i] = TagByte(m_panel.m_strTag[i]);
    doc->m_szTag[8] = 0;

    doc->m_bPLV1Disabled = m_pageHart->m_bPLV1Enabled ? 0 : 1;
    doc->m_bPLV2Disabled = m_pageHart->m_bPLV2Enabled ? 0 : 1;
    doc->m_nHartRetries = static_cast<std::uint8_t>(m_pageHart->m_nRetries);

    const CPageAlarms& alarms = *m_pageAlarms;
    doc->m_nAlarm1Mode = alarms.m_bFailSafe1 ? ALARM_FAIL_SAFE : 0;
    doc->m_nAlarm1Delay = alarms.m_nDelay1;
    doc->m_nAlarm1Conditions = ConditionMask(alarms.m_bNoHart1, alarms.m_bCondition, 0);
    doc->m_nAlarm2Mode = alarms.m_bFailSafe2 ? ALARM_FAIL_SAFE : 0;
    doc->m_nAlarm2Delay = alarms.m_nDelay2;
    doc->m_nAlarm2Conditions = ConditionMask(alarms.m_bNoHart2, alarms.m_bCondition, 1);

    // No selection (-1) is stored as 255.
    const CPageModbus& modbus = *m_pageModbus;
    doc->m_nModbusAddress = modbus.m_nAddress;
    doc->m_nBaudRate = static_cast<std::uint8_t>(modbus.m_nBaudIndex);
    doc->m_nWordOrder = modbus.m_nWordOrderRadio == 0 ? 1 : 0;
    doc->m_nParity = static_cast<std::uint8_t>(modbus.m_nParityIndex);
    doc->m_nFailResponse = static_cast<std::uint8_t>(modbus.m_nFailResponseRadio);
    doc->m_fPresetValue = modbus.m_fPreset;
}

void CConfigurationPages::PageCreated(CPropertyPage* page)
{
    if (!m_pageHart || (page != m_pageHart->m_pagePLV1 && page != m_pageHart->m_pagePLV2))
        return;
    const CQVXConfigurationDoc* doc = m_pDoc;
    if (page == m_pageHart->m_pagePLV1)
        FillChannels(page, 1, m_engine.m_bPLV1ValuesValid && doc->m_bPLV1Disabled == 0);
    else
        FillChannels(page, 2, m_engine.m_bPLV2ValuesValid && doc->m_bPLV2Disabled == 0);
    m_pageHart->RefreshHartPage();
}

void CConfigurationPages::RecordToPages()
{
    if (!m_sheet)
        return;
    const CQVXConfigurationDoc* doc = m_pDoc;

    m_pageHart->m_nRetries = doc->m_nHartRetries;
    m_pageHart->m_bPLV1Enabled = doc->m_bPLV1Disabled == 0 ? 1 : 0;
    m_pageHart->m_bPLV2Enabled = doc->m_bPLV2Disabled == 0 ? 1 : 0;
    FillChannels(m_pageHart->m_pagePLV1, 1, m_engine.m_bPLV1ValuesValid && doc->m_bPLV1Disabled == 0);
    FillChannels(m_pageHart->m_pagePLV2, 2, m_engine.m_bPLV2ValuesValid && doc->m_bPLV2Disabled == 0);

    CPageAlarms& alarms = *m_pageAlarms;
    alarms.m_bFailSafe1 = (doc->m_nAlarm1Mode & ALARM_FAIL_SAFE) ? 1 : 0;
    alarms.m_nDelay1 = doc->m_nAlarm1Delay;
    SetConditions(doc->m_nAlarm1Conditions, alarms.m_bNoHart1, alarms.m_bCondition, 0);
    alarms.m_bFailSafe2 = (doc->m_nAlarm2Mode & ALARM_FAIL_SAFE) ? 1 : 0;
    alarms.m_nDelay2 = doc->m_nAlarm2Delay;
    SetConditions(doc->m_nAlarm2Conditions, alarms.m_bNoHart2, alarms.m_bCondition, 1);

    // Values outside a list or a radio group show as no choice.
    CPageModbus& modbus = *m_pageModbus;
    modbus.m_nAddress = doc->m_nModbusAddress;
    modbus.m_nBaudIndex = doc->m_nBaudRate;
    modbus.m_nWordOrderRadio = 1 - (doc->m_nWordOrder & 1);
    modbus.m_nParityIndex = doc->m_nParity;
    modbus.m_nFailResponseRadio = doc->m_nFailResponse;
    modbus.m_fPreset = doc->m_fPresetValue;

    m_panel.UpdateData(false);
    RefreshShowingPage();
}

void CConfigurationPages::CheckRecord()
{
    // Each box is closed before the next check runs. Unlike the pages'
    // checks these come without the warning sound; the baud rate is put
    // right silently, and the page's list keeps the index it shows.
    CorrectRecord(*m_pDoc, [this](CheckedField field, const wxString& message) {
        if (!message.empty())
            AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        if (field == CheckedField::Alarm1Delay && m_pageAlarms)
            m_pageAlarms->m_nDelay1 = 0;
        if (field == CheckedField::Alarm2Delay && m_pageAlarms)
            m_pageAlarms->m_nDelay2 = 0;
        if (field == CheckedField::ModbusAddress && m_pageModbus)
            m_pageModbus->m_nAddress = 1;
    });

    RefreshShowingPage();
    m_panel.UpdateData(false);
}
