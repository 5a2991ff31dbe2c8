#include "ui/CPagePLV1.h"

#include "ui/res/Resource.h"
#include "ui/res/StringTable.h"

CPagePLV1::CPagePLV1() : CPropertyPage(IDD_PLV_PAGE, ResString(IDS_PLV1)) {}
