/*
 * The constructor only passes the picture dialog's resource ID to CDialog.
 */
#include "ui/dialogs/CDialogTarnwell.h"

#include "res/Resource.h"

CDialogTarnwell::CDialogTarnwell() : CDialog(IDD_TARNWELL) {}
