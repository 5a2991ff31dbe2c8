// The Add Network Port dialog of Serial Ports: a serial device server's
// address (rfc2217://HOST:PORT or tcp://HOST:PORT) and the COM number that is
// to reach it. OK checks both and hands them out; making the entry is the
// caller's.
#pragma once

#include "ui/kit/CDialog.h"

#include <cstdint>
#include <string>

class CSpinField;
class wxTextCtrl;

class CDialogNetworkPort : public CDialog {
public:
    explicit CDialogNetworkPort(wxWindow* parent = nullptr);

    // In: the number offered. Out, after OK: the address and its number.
    std::uint32_t m_nPort = 1;
    std::string m_address;

    wxTextCtrl* m_addressEdit = nullptr;
    CSpinField* m_spin = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
