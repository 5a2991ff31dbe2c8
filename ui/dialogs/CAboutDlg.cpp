/*
 * Builds the dialog from its template and adds no behaviour.
 */
#include "ui/dialogs/CAboutDlg.h"

#include "res/Resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
