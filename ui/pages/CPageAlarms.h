// The Alarms page (template 121, tab "Alarms"): the alarm of PLV 1 (alarm 1
// of the record) on the left, that of PLV 2 (alarm 2) on the right, each
// with its "No HART" and five condition boxes, its delay and "Fail Safe".
#pragma once

#include "ui/kit/CPropertyPage.h"

#include <cstdint>

class CPageAlarms : public CPropertyPage {
public:
    explicit CPageAlarms(CPageHost* host);

    // The whole page is enabled only while no operation runs.
    void EnableIfIdle();

    // Range checks of the delays once their fields have lost the focus.
    void OnKillFocusDelay1();
    void OnKillFocusDelay2();

    bool OnSetActive() override;
    bool CheckFields() override;

    int m_bFailSafe1 = 0;
    int m_bFailSafe2 = 0;
    std::uint8_t m_nDelay1 = 0;
    std::uint8_t m_nDelay2 = 0;
    int m_bNoHart1 = 0;
    int m_bNoHart2 = 0;
    // [i][0] alarm 1, [i][1] alarm 2, for i = Broken Wire, Hardware Error,
    // Bad Configuration, Input Saturated, Input Out of Table Range.
    int m_bCondition[5][2] = {};

protected:
    bool OnCreate() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void CheckDelay(std::uint8_t& delay, int editId);
    // Before the record takes the page: the typed delay against the page's
    // range ahead of any exchange, so that a number too large even for the
    // field gets the page's text too.
    bool DelayInRange(std::uint8_t& delay, int editId);
};
