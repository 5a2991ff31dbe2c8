#include "ui/pages/CPageModbus.h"

#include "res/Resource.h"
#include "ui/kit/MessageBoxes.h"

#include "ui/kit/CSpinField.h"

namespace {

constexpr int kMinAddress = 1;
constexpr int kMaxAddress = 247;

}  // namespace

CPageModbus::CPageModbus(CPageHost* host) : CPropertyPage(IDD_MODBUS_PAGE, wxString(), host) {}

bool CPageModbus::OnCreate()
{
    if (!CPropertyPage::OnCreate())
        return false;
    CheckOnKillFocus(IDC_MODBUS_ADDRESS, &CPageModbus::OnKillFocusAddress);
    // The address and its arrows are one spin field; the page moves the
    // address on each arrow itself.
    if (auto* field = dynamic_cast<CSpinField*>(GetDlgItem(IDC_MODBUS_ADDRESS))) {
        field->SetRange(0, 255);
        field->Bind(wxEVT_SPIN_UP, &CPageModbus::OnDeltaPosAddress, this);
        field->Bind(wxEVT_SPIN_DOWN, &CPageModbus::OnDeltaPosAddress, this);
    }
    return true;
}

void CPageModbus::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_MODBUS_ADDRESS, m_nAddress);
    DDX_CBIndex(pDX, IDC_BAUD_RATE, m_nBaudIndex);
    DDX_CBIndex(pDX, IDC_PARITY, m_nParityIndex);
    DDX_Text(pDX, IDC_PRESET_VALUE, m_fPreset);
    DDX_Radio(pDX, IDC_WORD_ORDER_STANDARD, m_nWordOrderRadio);
    DDX_Radio(pDX, IDC_FAIL_HOLD_LAST, m_nFailResponseRadio);
}

bool CPageModbus::OnSetActive()
{
    EnableIfIdle();
    return CPropertyPage::OnSetActive();
}

void CPageModbus::EnableIfIdle()
{
    Enable(IsIdle());
}

void CPageModbus::OnKillFocusAddress()
{
    UpdateData(true);
    if (m_nAddress < kMinAddress || m_nAddress > kMaxAddress) {
        m_nAddress = kMinAddress;
        AfxMessageBox(IDS_ADDRESS_RANGE, MB_OK | MB_ICONEXCLAMATION);
    }
    UpdateData(false);
}

void CPageModbus::OnDeltaPosAddress(wxSpinEvent& event)
{
    // The classic arrows kept the control's default range, which runs from
    // 100 down to 0: the right-hand arrow ("+") proposed a step of -1 and
    // the left-hand one ("-") +1, and the address moved against the step,
    // from the member, not from text typed but not yet taken.
    const int step = event.GetEventType() == wxEVT_SPIN_UP ? -1 : +1;
    // Byte arithmetic: 0 and the left arrow give 255, 255 and the right 0.
    int address = static_cast<std::uint8_t>(m_nAddress - step);
    if (address < kMinAddress)
        address = kMinAddress;
    if (address >= kMaxAddress)
        address = kMaxAddress;
    m_nAddress = static_cast<std::uint8_t>(address);
    // The page has moved the number: GTK does not move it again.
    event.Veto();
    UpdateData(false);
}
