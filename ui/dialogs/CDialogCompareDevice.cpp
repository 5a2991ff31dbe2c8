/*
 * Fills the summary label and the difference list from members the caller sets before the dialog
 * runs.
 */
#include "ui/dialogs/CDialogCompareDevice.h"

#include "res/Resource.h"

#include <wx/listbox.h>
#include <wx/stattext.h>

CDialogCompareDevice::CDialogCompareDevice() : CDialog(IDD_COMPARE_DEVICE) {}

bool CDialogCompareDevice::OnInitDialog()
{
    if (auto* summary = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_COMPARE_SUMMARY)))
        summary->SetLabel(m_strSummary);
    if (auto* list = dynamic_cast<wxListBox*>(GetDlgItem(IDC_COMPARE_LIST))) {
        for (const wxString& line : m_lines)
            list->Append(line);
        // With no lines the empty list is greyed out.
        list->Enable(!m_lines.empty());
    }
    return CDialog::OnInitDialog();
}
