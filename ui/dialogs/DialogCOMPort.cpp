#include "ui/dialogs/DialogCOMPort.h"

#include "res/Resource.h"

#include "ui/kit/CSpinField.h"

DialogCOMPort::DialogCOMPort() : CDialog(IDD_COM_PORT) {}

bool DialogCOMPort::OnInitDialog()
{
    if (!CDialog::OnInitDialog())
        return false;
    // The limit is for typing only: a stored number above 255 is still
    // shown, and the arrows move from the nearest number of the range.
    m_spin->SetMaxLength(3);
    m_spin->SetRange(1, 255);
    return true;
}

void DialogCOMPort::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_COM_PORT_EDIT, m_spin);
    // The number is checked before it reaches m_nPort, so a refused number
    // followed by Escape leaves the old port rather than the refused one.
    unsigned port = m_nPort;
    DDX_Text(pDX, IDC_COM_PORT_EDIT, port);
    DDV_MinMaxUInt(pDX, port, 1, 255);
    m_nPort = port;
}
