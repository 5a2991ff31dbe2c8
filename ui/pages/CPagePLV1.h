// The PLV 1 channel page (template 106, tab "PLV 1") on the HART page's
// inner sheet: 16 read-only fields with the channel values of PLV 1, which
// the view writes, or "PLV 1 Disabled" in their place.
#pragma once

#include "ui/kit/CPropertyPage.h"

class CPagePLV1 : public CPropertyPage {
public:
    explicit CPagePLV1(CPageHost* host = nullptr);

protected:
    bool OnCreate() override;
};
