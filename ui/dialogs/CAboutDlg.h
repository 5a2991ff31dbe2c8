// The About box: program name, version and the icon.
#pragma once

#include "ui/kit/CDialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
};
