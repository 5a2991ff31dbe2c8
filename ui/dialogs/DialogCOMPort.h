// The COM Port Selection dialog: a port number from 1 to 255 with an
// up-down. Only OK takes the typed number; any other way out keeps m_nPort.
#pragma once

#include "ui/kit/CDialog.h"

#include <cstdint>

class CUpDownCtrl;
class wxTextCtrl;

class DialogCOMPort : public CDialog {
public:
    DialogCOMPort();

    wxTextCtrl* m_edit = nullptr;
    CUpDownCtrl* m_spin = nullptr;
    std::uint32_t m_nPort = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
