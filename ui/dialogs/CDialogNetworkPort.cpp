/*
 * Runs the dialog's two fields through one exchange, which fills them at the start and reads and
 * checks them on OK. The address must parse as a network address and the number must lie between 1
 * and kMaxComNumber.
 */
#include "ui/dialogs/CDialogNetworkPort.h"

#include "link/NetworkAddress.h"
#include "ports/PortsFolder.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/kit/CSpinField.h"

#include <wx/textctrl.h>

#include <algorithm>

CDialogNetworkPort::CDialogNetworkPort(wxWindow* parent) : CDialog(IDD_NETWORK_PORT, parent) {}

bool CDialogNetworkPort::OnInitDialog()
{
    // Done before the base call, which fills the field from m_nPort: an offered 0 is shown as 1.
    m_nPort = std::clamp<std::uint32_t>(m_nPort, 1, kMaxComNumber);
    if (!CDialog::OnInitDialog())
        return false;
    m_spin->SetMaxLength(3);
    m_spin->SetRange(1, kMaxComNumber);
    m_addressEdit->SetFocus();
    return true;
}

void CDialogNetworkPort::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_NETWORK_ADDRESS, m_addressEdit);
    DDX_Control(pDX, IDC_NETWORK_COM_EDIT, m_spin);
    wxString address = wxString::FromUTF8(m_address);
    DDX_Text(pDX, IDC_NETWORK_ADDRESS, address);
    // Blanks around a pasted address are not part of it.
    const std::string typed = address.Strip(wxString::both).utf8_string();
    // Checked only on the way out of the field, because the dialog opens with an empty address.
    if (pDX->m_bSaveAndValidate && !ParseNetworkAddress(typed))
        pDX->Fail(ResString(IDS_NETWORK_ADDRESS_INVALID));
    unsigned port = m_nPort;
    DDX_Text(pDX, IDC_NETWORK_COM_EDIT, port);
    DDV_MinMaxUInt(pDX, port, 1, kMaxComNumber);
    m_address = typed;
    m_nPort = port;
}
