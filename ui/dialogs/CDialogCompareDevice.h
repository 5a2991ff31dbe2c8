// The result of Transfer, Compare with Device: how many fields differ, and
// one line per field with the record's value and the device's. Read-only;
// "Close", Escape or the title bar's button close it.
#pragma once

#include "ui/kit/CDialog.h"

#include <vector>

class CDialogCompareDevice : public CDialog {
public:
    CDialogCompareDevice();

    wxString m_strSummary;
    std::vector<wxString> m_lines;

protected:
    bool OnInitDialog() override;
};
