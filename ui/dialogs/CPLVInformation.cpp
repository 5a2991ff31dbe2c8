/*
 * Ties two text members to their boxes; the caller fills them before running the dialog.
 */
#include "ui/dialogs/CPLVInformation.h"

#include "res/Resource.h"

CPLVInformation::CPLVInformation() : CDialog(IDD_PLV_INFORMATION) {}

void CPLVInformation::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_PLV1_INFO, m_strPLV1Info);
    DDX_Text(pDX, IDC_PLV2_INFO, m_strPLV2Info);
}
