/*
 * Fills the dialog from m_strSummary and m_rows, which the caller must set before the dialog is
 * initialised, since they are read only then. With rows it sizes the table's columns to their
 * content; without rows it hides the table and shrinks the window.
 */
#include "ui/dialogs/CDialogCompareDevice.h"

#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <algorithm>

CDialogCompareDevice::CDialogCompareDevice() : CDialog(IDD_COMPARE_DEVICE) {}

bool CDialogCompareDevice::OnInitDialog()
{
    if (auto* summary = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_COMPARE_SUMMARY)))
        summary->SetLabel(m_strSummary);
    auto* table = dynamic_cast<wxListView*>(GetDlgItem(IDC_COMPARE_LIST));
    if (!table)
        return CDialog::OnInitDialog();
    if (m_rows.empty()) {
        // Nothing to list: the button moves up into the table's place.
        const int room = table->GetSize().y;
        table->Hide();
        // With a table 200 pixels high, the button moves up by 200 and the window loses the same
        // 200, so the margin below the button stays.
        if (wxWindow* close = FindWindow(wxID_OK))
            close->Move(close->GetPosition().x, close->GetPosition().y - room);
        SetClientSize(GetClientSize().x, GetClientSize().y - room);
        return CDialog::OnInitDialog();
    }
    for (int c = 0; c < 3; ++c)
        table->AppendColumn(ResString(IDS_COMPARE_COLUMNS + c));
    for (const Difference& row : m_rows) {
        const long item = table->InsertItem(table->GetItemCount(), row.field);
        table->SetItem(item, 1, row.record);
        table->SetItem(item, 2, row.device);
    }
    // The field names take what the values leave of the width.
    const int padding = table->GetCharWidth() * 3;
    int values = 0;
    // Each value column is as wide as its heading or its longest value, plus padding. With
    // characters 7 wide and a longest text of 80 the column gets 80 + 21 = 101.
    for (int c = 1; c < 3; ++c) {
        int width = table->GetTextExtent(ResString(IDS_COMPARE_COLUMNS + c)).x;
        for (const Difference& row : m_rows)
            width = std::max(width, table->GetTextExtent(c == 1 ? row.record : row.device).x);
        table->SetColumnWidth(c, width + padding);
        values += width + padding;
    }
    table->SetColumnWidth(0, std::max(table->GetClientSize().x - values, table->GetCharWidth() * 12));
    return CDialog::OnInitDialog();
}
