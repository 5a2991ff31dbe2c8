#include "ui/pages/CPagePLV1.h"

#include "res/Resource.h"
#include "res/StringTable.h"

CPagePLV1::CPagePLV1(CPageHost* host) : CPropertyPage(IDD_PLV_PAGE, ResString(IDS_PLV1), host) {}
