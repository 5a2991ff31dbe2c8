// Dialog templates of the program in dialog units. The order of the lines is
// the tab order; group boxes may stand anywhere, the builder puts them below
// the controls they frame.
#include "ui/res/Resource.h"
#include "ui/res/Templates.h"

#include <iterator>

namespace {

using K = ControlKind;

// Every template below names this font at size 8. Dialog units are by definition derived from the
// font, so changing either calls for a check of all the layouts.
constexpr const char* kFont = "MS Sans Serif";

// For fields that only display text; the program writes them and the user cannot type there.
constexpr unsigned kStatusEdit = CS_READONLY | CS_MULTILINE | CS_CENTER | CS_BORDER;
// Text longer than the field scrolls sideways. Rows add further flags with |, as the tag and model
// number do with CS_UPPERCASE.
constexpr unsigned kDialogEdit = CS_BORDER | CS_AUTOHSCROLL;

// The main form: the status panel on the left, the page sheet's place on the right.
constexpr ControlTemplate kForm[] = {
    {K::GroupBox, -1, "Program Status", 5, 5, 105, 32},
    {K::Edit, IDC_PROGRAM_STATUS, "", 10, 15, 95, 15, kStatusEdit},
    {K::GroupBox, -1, "QVX Device Status", 5, 40, 105, 50},
    {K::Edit, IDC_DEVICE_STATUS, "", 10, 50, 95, 35, kStatusEdit},
    {K::GroupBox, -1, "PLV 1 Status", 5, 95, 105, 44},
    {K::Edit, IDC_PLV1_STATUS, "", 10, 105, 95, 29, kStatusEdit},
    {K::GroupBox, -1, "PLV 2 Status", 5, 145, 105, 44},
    {K::Edit, IDC_PLV2_STATUS, "", 10, 155, 96, 29, kStatusEdit},
    {K::GroupBox, -1, "QVX Tag", 5, 195, 105, 30},
    {K::Edit, IDC_TAG, "", 10, 205, 95, 15, CS_UPPERCASE | CS_BORDER | CS_AUTOHSCROLL},
    {K::GroupBox, -1, "QVX Device Info", 5, 230, 105, 55},
    {K::Edit, IDC_DEVICE_INFO, "", 10, 240, 95, 40, CS_READONLY | CS_MULTILINE | CS_BORDER},
    {K::GroupBox, -1, "Progress", 5, 290, 105, 30},
    {K::Progress, IDC_PROGRESS, "", 10, 300, 95, 15, CS_BORDER},
    {K::GroupBox, -1, "Communications", 5, 325, 105, 28},
    {K::Edit, IDC_COMM_STATUS, "", 10, 335, 79, 12, kStatusEdit},
    {K::Bitmap, IDC_LAMP_RED, "", 95, 335, 11, 10, CS_NONE, IDB_LAMP_RED},
    {K::Bitmap, IDC_LAMP_DARKGREEN, "", 95, 335, 11, 10, CS_NONE, IDB_LAMP_DARKGREEN},
    {K::Bitmap, IDC_LAMP_BRIGHTGREEN, "", 95, 335, 11, 10, CS_NONE, IDB_LAMP_BRIGHTGREEN},
    {K::Bitmap, IDC_LAMP_YELLOW, "", 95, 335, 11, 10, CS_NONE, IDB_LAMP_YELLOW},
    {K::TabArea, IDC_SHEET_PLACEHOLDER, "", 115, 5, 365, 345, CS_HIDDEN},
};

constexpr ControlTemplate kAbout[] = {
    {K::Icon, -1, "", 11, 17, 20, 20, CS_NONE, IDR_MAINFRAME},
    {K::Label, -1, "QVX Configuration", 40, 10, 119, 8, CS_NOPREFIX},
    {K::Label, -1, "Version 1.5.1", 40, 21, 119, 8},
    {K::Label, -1, "Copyright (C) 2026 Tarnwell", 40, 32, 119, 8},
    {K::DefPushButton, IDC_OK, "OK", 178, 7, 50, 14, CS_GROUP},
};

// OK lies on top of the picture: it spans x 181 to 221 and y 141 to 157, within the bitmap's 225
// by 160.
constexpr ControlTemplate kTarnwell[] = {
    {K::Bitmap, -1, "", 0, 0, 225, 160, CS_NONE, IDB_TARNWELL},
    {K::DefPushButton, IDC_OK, "OK", 181, 141, 40, 16},
};

// The row order makes the minor revision the last field reached by Tab, after the model number,
// although it stands beside the major one. The "*" at x 108 sits in the gap between them, from 105
// to 116.
constexpr ControlTemplate kDeviceId[] = {
    {K::DefPushButton, IDC_OK, "OK", 192, 7, 50, 14},
    {K::PushButton, IDC_CANCEL, "Cancel", 192, 24, 50, 14},
    {K::Label, -1, "Device ID", 8, 21, 45, 11},
    {K::Label, -1, "Hardware Revision", 8, 40, 66, 11},
    {K::Label, -1, "Tag", 8, 59, 33, 11},
    {K::Label, -1, "Model Number", 8, 78, 56, 11},
    {K::Edit, IDC_ID_DEVICE_ID, "", 80, 21, 86, 13, kDialogEdit},
    {K::Edit, IDC_ID_HW_MAJOR, "", 80, 40, 25, 13, kDialogEdit},
    {K::Edit, IDC_ID_TAG, "", 80, 59, 86, 13, kDialogEdit | CS_UPPERCASE},
    {K::Edit, IDC_ID_MODEL, "", 80, 78, 150, 13, kDialogEdit | CS_UPPERCASE},
    {K::Edit, IDC_ID_HW_MINOR, "", 116, 40, 25, 13, kDialogEdit},
    {K::Label, -1, "*", 108, 44, 8, 8},
};

// CS_NOTABSTOP takes both text fields out of the tab order, which leaves Close as the one stop.
// Each field lies inside its group box: the first spans y 19 to 66, its box 7 to 73.
constexpr ControlTemplate kPLVInformation[] = {
    {K::DefPushButton, IDC_OK, "&Close", 83, 148, 50, 14},
    {K::Edit, IDC_PLV1_INFO, "", 14, 19, 198, 47,
     CS_READONLY | CS_MULTILINE | CS_BORDER | CS_AUTOHSCROLL | CS_NOTABSTOP},
    {K::Edit, IDC_PLV2_INFO, "", 14, 87, 198, 47,
     CS_READONLY | CS_MULTILINE | CS_BORDER | CS_AUTOHSCROLL | CS_NOTABSTOP},
    {K::GroupBox, -1, "PLV 1", 7, 7, 210, 66},
    {K::GroupBox, -1, "PLV 2", 7, 75, 210, 66},
};

// Spells out its own edit flags because the port field also needs CS_NUMBER, which kDialogEdit
// lacks. The field ends at x 100 and the arrows begin at 105.
constexpr ControlTemplate kComPort[] = {
    {K::Label, -1, "COM Port", 15, 22, 35, 10},
    {K::Edit, IDC_COM_PORT_EDIT, "", 55, 20, 45, 14, CS_BORDER | CS_NUMBER | CS_AUTOHSCROLL},
    {K::UpDown, IDC_COM_PORT_SPIN, "", 105, 20, 10, 15, CS_ALIGNRIGHT | CS_SETBUDDYINT | CS_ARROWKEYS},
    {K::DefPushButton, IDC_OK, "OK", 125, 50, 50, 14},
};

// Each row holds the id, width, height, title, font, font size and controls. The main form has a
// null title, unlike the dialogs. A new control array can be found only once it has a row here.
constexpr DialogTemplate kTemplates[] = {
    {IDD_QVXCONFIGURATION_FORM, 486, 360, nullptr, kFont, 8, kForm},
    {IDD_ABOUTBOX, 235, 55, "About QVX Configuration", kFont, 8, kAbout},
    {IDD_TARNWELL, 225, 159, "Tarnwell", kFont, 8, kTarnwell},
    {IDD_DEVICE_ID, 249, 108, "QVX Device Identity and Revision Settings", kFont, 8, kDeviceId},
    {IDD_PLV_INFORMATION, 224, 169, "PLV Information", kFont, 8, kPLVInformation},
    {IDD_COM_PORT, 182, 71, "COM Port Selection", kFont, 8, kComPort},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// deleted. Ids have to be unique, since the first match wins.
const DialogTemplate* FindDialogTemplate(int id)
{
    // The reference matters: with a copy as loop variable, the returned address would dangle.
    for (const DialogTemplate& dialog : kTemplates)
        if (dialog.id == id)
            return &dialog;
    // An id without a row gives null, so callers have to test the result before using it.
    return nullptr;
}
