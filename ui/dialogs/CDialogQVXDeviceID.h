// The device identity dialog: device ID, hardware revision, tag and model
// number. The caller fills the members, runs it and reads m_bAccepted.
#pragma once

#include "ui/kit/CDialog.h"

#include <cstdint>

class CDialogQVXDeviceID : public CDialog {
public:
    CDialogQVXDeviceID();

    std::int32_t m_nDeviceId = 0;
    std::int16_t m_nHwMajor = 1;
    std::int16_t m_nHwMinor = 0;
    wxString m_strTag;
    wxString m_strModel;
    // Set only when OK passed every check.
    bool m_bAccepted = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
};
