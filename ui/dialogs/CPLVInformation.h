// The PLV Information dialog: the HART identity texts of both modules,
// read-only; "Close", Escape or the title bar's button close it.
#pragma once

#include "ui/kit/CDialog.h"

class CPLVInformation : public CDialog {
public:
    CPLVInformation();

    wxString m_strPLV1Info;
    wxString m_strPLV2Info;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
