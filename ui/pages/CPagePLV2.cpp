#include "ui/CPagePLV2.h"

#include "ui/res/Resource.h"
#include "ui/res/StringTable.h"

CPagePLV2::CPagePLV2() : CPropertyPage(IDD_PLV_PAGE, ResString(IDS_PLV2)) {}
