// The HART page (template 124, tab "HART"): the number of HART retries, the
// two PLV enable boxes and, over the tab area, a sheet of its own with the
// read-only channel pages of PLV 1 and PLV 2. That sheet is a window of this
// page and owns the two PLV pages; the page's tabs stay usable while an
// operation runs, and the engine monitors the PLV whose page is showing.
#pragma once

#include "ui/kit/CPropertyPage.h"

class CPagePLV1;
class CPagePLV2;
class CPropertySheet;

class CPageHart : public CPropertyPage {
public:
    explicit CPageHart(CPageHost* host);

    // Enables the retries and the two boxes only while idle, and shows each
    // PLV page's channel fields when its module is enabled, else its
    // "PLV n Disabled" text. Works on the members, not on the boxes.
    void RefreshHartPage();
    // Which PLV page the inner sheet shows: 1 or 2.
    int SelectedPLV() const;

    // Handlers: a click on "PLV 1 Enabled" or "PLV 2 Enabled", and the
    // range check of the retries once their field has lost the focus.
    void OnPLVEnabledClicked();
    void OnKillFocusRetries();

    bool OnSetActive() override;

    // The page `extra` pixels larger than its template: the inner sheet and
    // the channel grids take all of it.
    void StretchBy(wxSize extra);

    wxWindow* m_tabArea = nullptr;      // control 1300, only its place is used
    unsigned m_nRetries = 3;
    int m_bPLV1Enabled = 0;
    int m_bPLV2Enabled = 0;
    CPropertySheet* m_plvSheet = nullptr;
    CPagePLV1* m_pagePLV1 = nullptr;
    CPagePLV2* m_pagePLV2 = nullptr;

protected:
    bool OnCreate() override;
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void CorrectRetries(unsigned value);

    wxSize m_extra;
};
