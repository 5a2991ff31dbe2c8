/*
 * The constructor only hands the dialog's resource ID to CDialog.
 */
#include "ui/CAboutDlg.h"

#include "ui/res/Resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
