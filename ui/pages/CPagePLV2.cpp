#include "ui/pages/CPagePLV2.h"

#include "res/Resource.h"
#include "res/StringTable.h"

CPagePLV2::CPagePLV2(CPageHost* host) : CPropertyPage(IDD_PLV_PAGE, ResString(IDS_PLV2), host) {}
