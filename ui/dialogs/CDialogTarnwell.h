// The company picture with an OK button on its lower right corner.
#pragma once

#include "ui/kit/CDialog.h"

class CDialogTarnwell : public CDialog {
public:
    CDialogTarnwell();
};
