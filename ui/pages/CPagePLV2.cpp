#include "ui/pages/CPagePLV2.h"

#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/pages/ChannelGrid.h"

CPagePLV2::CPagePLV2(CPageHost* host) : CPropertyPage(IDD_PLV_PAGE, ResString(IDS_PLV2), host) {}

bool CPagePLV2::OnCreate()
{
    if (!CPropertyPage::OnCreate())
        return false;
    // The template's places, with the values aligned at the point.
    StretchChannelGrid(this, wxSize());
    return true;
}
