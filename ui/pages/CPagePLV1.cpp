#include "ui/pages/CPagePLV1.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/pages/ChannelGrid.h"

CPagePLV1::CPagePLV1(CPageHost* host) : CPropertyPage(IDD_PLV_PAGE, ResString(IDS_PLV1), host) {}

bool CPagePLV1::OnCreate()
{
    if (!CPropertyPage::OnCreate())
        return false;
    // The template's places, with the values aligned at the point.
    StretchChannelGrid(this, wxSize());
    return true;
}
