// The PLV 2 channel page (template 106, tab "PLV 2") on the HART page's
// inner sheet: 16 read-only fields with the channel values of PLV 2, which
// the view writes, or "PLV 2 Disabled" in their place.
#pragma once

#include "ui/kit/CPropertyPage.h"

class CPagePLV2 : public CPropertyPage {
public:
    explicit CPagePLV2(CPageHost* host = nullptr);

protected:
    bool OnCreate() override;
};
