// The COM Port Selection dialog: a port number from 1 to 255 with an
// its arrows. Only OK takes the typed number; any other way out keeps m_nPort.
#pragma once

#include "ui/kit/CDialog.h"

#include <cstdint>

class CSpinField;

class DialogCOMPort : public CDialog {
public:
    DialogCOMPort();

    // The number with its arrows (the edit and its up-down in one).
    CSpinField* m_spin = nullptr;
    std::uint32_t m_nPort = 1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
