#include "ui/CDialogTarnwell.h"

#include "ui/res/Resource.h"

CDialogTarnwell::CDialogTarnwell() : CDialog(IDD_TARNWELL) {}
