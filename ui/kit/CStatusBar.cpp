#include "ui/kit/CStatusBar.h"

void CStatusBar::DoUpdateStatusText(int number)
{
    wxRect field;
    if (GetFieldRect(number, field))
        Refresh(true, &field);
}
