// The MODBUS page (template 126, tab "MODBUS"): the slave address with its
// arrows, baud rate and parity, the word order of floats and what the
// registers of a failed PLV hold.
#pragma once

#include "ui/kit/CPropertyPage.h"

#include <cstdint>

class wxSpinEvent;

class CPageModbus : public CPropertyPage {
public:
    explicit CPageModbus(CPageHost* host);

    // The whole page is enabled only while no operation runs.
    void EnableIfIdle();

    // The range check of the address once its field has lost the focus, and
    // the arrows beside it moving the address by one.
    void OnKillFocusAddress();
    void OnDeltaPosAddress(wxSpinEvent& event);

    bool OnSetActive() override;

    std::uint8_t m_nAddress = 0;
    int m_nBaudIndex = -1;          // 0 "300" ... 6 "19200", -1 none
    int m_nParityIndex = -1;        // 0 None, 1 Odd, 2 Even, -1 none
    float m_fPreset = 0.0f;
    int m_nWordOrderRadio = 0;      // 0 "Standard LSW", 1 "Swapped MSW"
    int m_nFailResponseRadio = 0;   // 0 "Hold Last", 1 "Preset to", 2 "Set to NaN"

protected:
    bool OnCreate() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
