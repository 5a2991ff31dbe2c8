/*
 * Exchanges five identity values with their boxes and limits the length of two texts.
 */
#include "ui/dialogs/CDialogQVXDeviceID.h"

#include "res/Resource.h"

CDialogQVXDeviceID::CDialogQVXDeviceID() : CDialog(IDD_DEVICE_ID) {}

void CDialogQVXDeviceID::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_ID_DEVICE_ID, m_nDeviceId);
    DDX_Text(pDX, IDC_ID_HW_MAJOR, m_nHwMajor);
    DDX_Text(pDX, IDC_ID_HW_MINOR, m_nHwMinor);
    DDX_Text(pDX, IDC_ID_TAG, m_strTag);
    DDV_MaxChars(pDX, m_strTag, 8);
    DDX_Text(pDX, IDC_ID_MODEL, m_strModel);
    DDV_MaxChars(pDX, m_strModel, 24);
}

void CDialogQVXDeviceID::OnOK()
{
    // A failed check keeps the dialog open and m_bAccepted as it was.
    if (!UpdateData(true))
        return;
    m_bAccepted = true;
    EndDialog(IDOK);
}
