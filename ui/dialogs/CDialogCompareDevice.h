// The result of Transfer, Compare with Device: how many fields differ, and a
// table of them, Field / Record / Device; when nothing differs, the sentence
// alone, with no empty table. Read-only; "Close", Escape or the title bar's
// button close it.
#pragma once

#include "ui/kit/CDialog.h"

#include <vector>

class CDialogCompareDevice : public CDialog {
public:
    CDialogCompareDevice();

    struct Difference {
        wxString field, record, device;
    };
    wxString m_strSummary;
    std::vector<Difference> m_rows;

protected:
    bool OnInitDialog() override;
};
