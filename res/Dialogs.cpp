// Dialog templates of the program in dialog units. The order of the lines is
// the tab order; group boxes may stand anywhere, the builder puts them below
// the controls they frame.
#include "res/Resource.h"
#include "res/Templates.h"

#include <iterator>

namespace {

using K = ControlKind;

// Each row of kTemplates names this face at size 8. Dialog units are by convention fractions of
// the dialog font's character size, so the face and the size belong to the layout as much as the
// coordinates do.
constexpr const char* kFont = "MS Sans Serif";

// For the form's status fields, which the program writes and the user only reads. The tag can be
// edited and the device info is not centred, so those two spell out their own flags.
constexpr unsigned kStatusEdit = CS_READONLY | CS_MULTILINE | CS_CENTER | CS_BORDER;
// For the fields of the identity dialog. The tag and the model number add CS_UPPERCASE to it.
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

// A row gives kind, identifier, text, x, y, width and height, then, where needed, style, picture
// and list entries. These last ones go by position, so the icon has to write CS_NONE before its
// picture. Identifier -1 is shared by many controls, so a control that code must find needs one of
// its own.
constexpr ControlTemplate kAbout[] = {
    {K::Icon, -1, "", 11, 17, 20, 20, CS_NONE, IDR_MAINFRAME},
    {K::Label, -1, "QVX Configuration", 40, 10, 119, 8, CS_NOPREFIX},
    {K::Label, -1, "Version 1.5.1", 40, 21, 119, 8},
    {K::Label, -1, "Copyright (C) 2026 Tarnwell", 40, 32, 119, 8},
    {K::DefPushButton, IDC_OK, "OK", 178, 7, 50, 14, CS_GROUP},
};

// The picture covers the whole dialog, and the button lies on top of it in the lower right corner,
// ending at 181 + 40 = 221 of 225 units across and 141 + 16 = 157 of 159 down.
constexpr ControlTemplate kTarnwell[] = {
    {K::Bitmap, -1, "", 0, 0, 225, 160, CS_NONE, IDB_TARNWELL},
    {K::DefPushButton, IDC_OK, "OK", 181, 141, 40, 16},
};

// Tab goes through the fields as listed: device ID, major revision, tag, model and only then the
// minor revision, although that one stands beside the major one. The "*" fills the gap between the
// two, from 80 + 25 = 105 to 116. The labels are not next to their fields here, so LabelOf in
// report/RecordFields.cpp would find "Model Number" for each of them; it is asked only about the
// form and the HART, Alarms and MODBUS pages.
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

// The two edits only show text, so CS_NOTABSTOP takes them out of the tab order and leaves the
// button as the one stop. Each edit must stay inside its frame: the first ends at 14 + 198 = 212
// across and 19 + 47 = 66 down, within a box that ends at 217 and 73.
constexpr ControlTemplate kPLVInformation[] = {
    {K::DefPushButton, IDC_OK, "&Close", 83, 148, 50, 14},
    {K::Edit, IDC_PLV1_INFO, "", 14, 19, 198, 47,
     CS_READONLY | CS_MULTILINE | CS_BORDER | CS_AUTOHSCROLL | CS_NOTABSTOP},
    {K::Edit, IDC_PLV2_INFO, "", 14, 87, 198, 47,
     CS_READONLY | CS_MULTILINE | CS_BORDER | CS_AUTOHSCROLL | CS_NOTABSTOP},
    {K::GroupBox, -1, "PLV 1", 7, 7, 210, 66},
    {K::GroupBox, -1, "PLV 2", 7, 75, 210, 66},
};

// The configuration pages. The inner group boxes of the Alarms page (1256
// and 1257 in the design) carry no identifier here: 1256 is the form's PLV 2
// status edit, and controls are found by identifier through the whole form.
constexpr unsigned kNumberEdit = CS_BORDER | CS_NUMBER | CS_AUTOHSCROLL;

// The label must stay before IDC_RETRIES, because RecordFieldWords names the field by the nearest
// titled line in front of it. The two check boxes are named by their own texts, so rewording them
// also renames the fields in a comparison. The tab area ends at 7 + 333 = 340 across and 29 + 280
// = 309 down, which leaves a margin of 7 in the page of 347 by 316.
constexpr ControlTemplate kHartPage[] = {
    {K::Label, IDC_RETRIES_LABEL, "Number of Retries", 15, 14, 60, 10},
    {K::Edit, IDC_RETRIES, "", 81, 12, 25, 14, kNumberEdit},
    {K::CheckBox, IDC_PLV1_ENABLED, "PLV 1 Enabled", 123, 14, 95, 11},
    {K::CheckBox, IDC_PLV2_ENABLED, "PLV 2 Enabled", 237, 14, 95, 11},
    // The place of the PLV 1 / PLV 2 sheet, which covers it.
    {K::TabArea, IDC_PLV_TAB_AREA, "Tab1", 7, 29, 333, 280, CS_HIDDEN},
};

// Alarm 1 (PLV 1) on the left, alarm 2 (PLV 2) 170 units to the right.
constexpr ControlTemplate kAlarmsPage[] = {
    // Alarm 1.
    {K::GroupBox, IDC_ALARM1_GROUP, "PLV 1 Alarm", 5, 5, 165, 205},
    {K::GroupBox, -1, "", 10, 15, 155, 145},
    {K::CheckBox, IDC_ALARM1_NO_HART, "No HART", 20, 30, 135, 10},
    {K::CheckBox, IDC_ALARM1_CONDITION + 0, "Broken Wire", 20, 50, 135, 10},
    {K::CheckBox, IDC_ALARM1_CONDITION + 1, "Hardware Error", 20, 70, 135, 10},
    {K::CheckBox, IDC_ALARM1_CONDITION + 2, "Bad Configuration", 20, 90, 135, 10},
    {K::CheckBox, IDC_ALARM1_CONDITION + 3, "Input Saturated", 20, 110, 135, 10},
    {K::CheckBox, IDC_ALARM1_CONDITION + 4, "Input Out of Table Range", 20, 130, 135, 10},
    {K::GroupBox, IDC_ALARM1_DELAY_GROUP, "", 10, 160, 155, 45},
    {K::Label, IDC_ALARM1_DELAY_LABEL, "Delay (s)", 15, 172, 35, 8},
    {K::Edit, IDC_ALARM1_DELAY, "", 55, 170, 49, 13, kNumberEdit},
    {K::CheckBox, IDC_ALARM1_FAIL_SAFE, "Fail Safe", 55, 188, 47, 8},
    // Alarm 2.
    {K::GroupBox, IDC_ALARM2_GROUP, "PLV 2 Alarm", 175, 5, 165, 205},
    {K::GroupBox, -1, "", 180, 15, 155, 145},
    {K::CheckBox, IDC_ALARM2_NO_HART, "No HART", 190, 30, 135, 10},
    {K::CheckBox, IDC_ALARM2_CONDITION + 0, "Broken Wire", 190, 50, 135, 10},
    {K::CheckBox, IDC_ALARM2_CONDITION + 1, "Hardware Error", 190, 70, 135, 10},
    {K::CheckBox, IDC_ALARM2_CONDITION + 2, "Bad Configuration", 190, 90, 135, 10},
    {K::CheckBox, IDC_ALARM2_CONDITION + 3, "Input Saturated", 190, 110, 135, 10},
    {K::CheckBox, IDC_ALARM2_CONDITION + 4, "Input Out of Table Range", 190, 130, 135, 10},
    {K::GroupBox, IDC_ALARM2_DELAY_GROUP, "", 180, 160, 155, 45},
    {K::Label, IDC_ALARM2_DELAY_LABEL, "Delay (s)", 185, 172, 35, 8},
    {K::Edit, IDC_ALARM2_DELAY, "", 225, 170, 49, 13, kNumberEdit},
    {K::CheckBox, IDC_ALARM2_FAIL_SAFE, "Fail Safe", 225, 188, 47, 8},
};

// The position in this list is what a record stores: RecordFieldWords uses m_nBaudRate as the
// index, so 5 reads "9600". A rate put in the middle would change what existing configurations
// say; only the end of the list is free for a new one.
constexpr const char* kBaudRates[] = {"300", "600", "1200", "2400", "4800", "9600", "19200"};
// Indexed by m_nParity in the same way: 0 is None, 1 Odd and 2 Even. ListText checks the index
// against the length of the list, so 3 would read "3".
constexpr const char* kParities[] = {"None", "Odd", "Even"};

// Each radio group ends in a hidden button: GTK always keeps one button of
// a group on, and the hidden one stands for "none chosen".
constexpr ControlTemplate kModbusPage[] = {
    {K::GroupBox, -1, "Communications", 5, 5, 115, 125},
    {K::Label, -1, "MODBUS Address (Dec)", 15, 20, 79, 9},
    {K::Edit, IDC_MODBUS_ADDRESS, "", 15, 30, 30, 13, kNumberEdit},
    // Not the edit's buddy: the page moves the address itself. Built with
    // the edit as one spin field.
    {K::UpDown, IDC_MODBUS_ADDRESS_SPIN, "Spin1", 50, 30, 42, 13, CS_HORZ},
    {K::Label, -1, "Baud Rate", 15, 60, 57, 9},
    {K::DropList, IDC_BAUD_RATE, "", 15, 70, 95, 86, CS_NONE, 0, kBaudRates},
    {K::Label, -1, "Parity", 15, 100, 51, 8},
    {K::DropList, IDC_PARITY, "", 15, 110, 96, 52, CS_NONE, 0, kParities},
    {K::GroupBox, -1, "", 125, 5, 220, 125},
    {K::GroupBox, -1, "Floating Point Word Order", 130, 15, 210, 45},
    {K::RadioButton, IDC_WORD_ORDER_STANDARD, "Standard LSW", 140, 30, 70, 10, CS_GROUP},
    {K::RadioButton, IDC_WORD_ORDER_SWAPPED, "Swapped MSW", 140, 45, 70, 10},
    {K::RadioButton, -1, "", 140, 45, 70, 10, CS_HIDDEN},
    {K::GroupBox, -1, "Failed PLV's Register Value", 130, 65, 210, 61},
    {K::RadioButton, IDC_FAIL_HOLD_LAST, "Hold Last", 140, 80, 53, 10, CS_GROUP},
    {K::RadioButton, IDC_FAIL_PRESET, "Preset to", 140, 95, 46, 10},
    {K::RadioButton, IDC_FAIL_NAN, "Set to NaN", 140, 110, 50, 9},
    {K::RadioButton, -1, "", 140, 110, 50, 9, CS_HIDDEN},
    {K::Edit, IDC_PRESET_VALUE, "", 190, 93, 47, 13, CS_BORDER | CS_AUTOHSCROLL | CS_GROUP},
};

// A PLV channel page: channel k's label and field, 0-7 on the left, 8-15 on
// the right, and the text shown instead when the module is disabled.
constexpr unsigned kChannelField = CS_READONLY | CS_MULTILINE | CS_AUTOHSCROLL | CS_BORDER;

// Channel k has the identifiers IDC_CHANNEL_LABEL + k and IDC_CHANNEL_FIELD + k, so the values
// from each base up to base + 15 belong to this page and must not be given to other controls.
// Fields stand 31 units apart and are 28 high, which leaves 3 between them. Channel k + 8 has the
// same height on the page as channel k, 153 units further right: 7 becomes 160 and 43 becomes 196.
// The last label overlaps the fields of channels 3, 4, 11 and 12, so it and the fields cannot be
// on show together.
constexpr ControlTemplate kPLVPage[] = {
    {K::Label, IDC_CHANNEL_LABEL + 0, "Ch 0", 7, 10, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 0, "", 43, 3, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 1, "Ch 1", 7, 40, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 1, "", 43, 34, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 2, "Ch 2", 7, 71, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 2, "", 43, 65, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 3, "Ch 3", 7, 101, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 3, "", 43, 96, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 4, "Ch 4", 7, 133, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 4, "", 43, 127, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 5, "Ch 5", 7, 164, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 5, "", 43, 158, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 6, "Ch 6", 7, 194, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 6, "", 43, 189, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 7, "Ch 7", 7, 226, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 7, "", 43, 220, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 8, "Ch 8", 160, 10, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 8, "", 196, 3, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 9, "Ch 9", 160, 40, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 9, "", 196, 34, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 10, "Ch 10", 160, 71, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 10, "", 196, 65, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 11, "Ch 11", 160, 101, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 11, "", 196, 96, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 12, "Ch 12", 160, 133, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 12, "", 196, 127, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 13, "Ch 13", 160, 164, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 13, "", 196, 158, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 14, "Ch 14", 160, 194, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 14, "", 196, 189, 107, 28, kChannelField},
    {K::Label, IDC_CHANNEL_LABEL + 15, "Ch 15", 160, 226, 32, 12, CS_CENTER},
    {K::Edit, IDC_CHANNEL_FIELD + 15, "", 196, 220, 107, 28, kChannelField},
    {K::Label, IDC_PLV_DISABLED, "PLV 1 Disabled", 105, 104, 110, 40, CS_CENTER | CS_VCENTER},
};

// The arrows are tied to the edit by CS_SETBUDDYINT, which in the Windows style of that name makes
// them write the number into it; on the MODBUS page the style is absent and the page does this
// itself. CS_ARROWKEYS gives the up and down keys the same effect. CS_NUMBER admits only digits
// and sets no range, so 0 or 999 can still be typed and the code that reads the field has to check
// it.
constexpr ControlTemplate kComPort[] = {
    {K::Label, -1, "COM Port", 15, 22, 35, 10},
    {K::Edit, IDC_COM_PORT_EDIT, "", 55, 20, 45, 14, CS_BORDER | CS_NUMBER | CS_AUTOHSCROLL},
    {K::UpDown, IDC_COM_PORT_SPIN, "", 105, 20, 10, 15, CS_ALIGNRIGHT | CS_SETBUDDYINT | CS_ARROWKEYS},
    {K::DefPushButton, IDC_OK, "OK", 125, 50, 50, 14},
};

// The list follows the machine's ports; the COM number with Map makes an
// entry of the ports folder for the chosen port. The buttons leave room
// for the number's spin button, which is wider than the edit and its arrows.
constexpr ControlTemplate kSerialPorts[] = {
    {K::ListView, IDC_PORTS_LIST, "", 7, 7, 546, 120},
    {K::Label, IDC_PORTS_FOLDER, "", 7, 131, 546, 10, CS_NOPREFIX},
    {K::Label, -1, "COM Port", 7, 150, 35, 10},
    {K::Edit, IDC_PORTS_COM_EDIT, "", 45, 148, 35, 14, CS_BORDER | CS_NUMBER | CS_AUTOHSCROLL},
    {K::UpDown, IDC_PORTS_COM_SPIN, "", 80, 148, 10, 14, CS_ALIGNRIGHT | CS_SETBUDDYINT | CS_ARROWKEYS},
    {K::PushButton, IDC_PORTS_MAP, "&Map", 115, 148, 60, 14},
    {K::PushButton, IDC_PORTS_UNMAP, "&Remove Mapping", 180, 148, 80, 14},
    {K::PushButton, IDC_PORTS_ADD_NETWORK, "Add &Network Port…", 265, 148, 90, 14},
    {K::DefPushButton, IDC_OK, "Close", 503, 148, 50, 14},
};

// A serial device server's address and the COM number it is reached by.
constexpr ControlTemplate kNetworkPort[] = {
    {K::Label, -1, "&Address", 7, 9, 40, 10},
    {K::Edit, IDC_NETWORK_ADDRESS, "", 50, 7, 193, 14, CS_BORDER | CS_AUTOHSCROLL},
    {K::Label, -1, "rfc2217://HOST:PORT or tcp://HOST:PORT", 50, 24, 193, 10, CS_NOPREFIX},
    {K::Label, -1, "&COM Port", 7, 41, 40, 10},
    {K::Edit, IDC_NETWORK_COM_EDIT, "", 50, 39, 35, 14, CS_BORDER | CS_NUMBER | CS_AUTOHSCROLL},
    {K::UpDown, IDC_NETWORK_COM_SPIN, "", 85, 39, 10, 14, CS_ALIGNRIGHT | CS_SETBUDDYINT | CS_ARROWKEYS},
    {K::DefPushButton, IDC_OK, "OK", 139, 62, 50, 14},
    {K::PushButton, IDC_CANCEL, "Cancel", 193, 62, 50, 14},
};

// The summary and the list have no content in the template and are filled at run time. CS_NOPREFIX
// shows an ampersand in the summary as itself, where a label would otherwise take it as the mark
// of a shortcut letter. Both are 306 wide, which leaves 7 on either side of the 320, and the
// button's middle, 135 + 25 = 160, is that of the dialog.
constexpr ControlTemplate kCompareDevice[] = {
    {K::Label, IDC_COMPARE_SUMMARY, "", 7, 7, 306, 10, CS_NOPREFIX},
    {K::ListView, IDC_COMPARE_LIST, "", 7, 20, 306, 124},
    {K::DefPushButton, IDC_OK, "&Close", 135, 150, 50, 14},
};

// A row gives identifier, width, height, title, font face, font size and controls, and last a
// dialog style where one is needed. A new dialog needs a row here besides its array of controls,
// or FindDialogTemplate will not know it, and an identifier of its own, since the first match
// hides later ones. The size has to hold the controls: the form's sheet area ends at 115 + 365 =
// 480 of 486 across and 5 + 345 = 350 of 360 down.
constexpr DialogTemplate kTemplates[] = {
    {IDD_QVXCONFIGURATION_FORM, 486, 360, nullptr, kFont, 8, kForm},
    {IDD_ABOUTBOX, 235, 55, "About QVX Configuration", kFont, 8, kAbout},
    {IDD_TARNWELL, 225, 159, "Tarnwell", kFont, 8, kTarnwell},
    {IDD_DEVICE_ID, 249, 108, "QVX Device Identity and Revision Settings", kFont, 8, kDeviceId},
    {IDD_PLV_INFORMATION, 224, 169, "PLV Information", kFont, 8, kPLVInformation},
    {IDD_COM_PORT, 182, 71, "COM Port Selection", kFont, 8, kComPort},
    {IDD_COMPARE_DEVICE, 320, 171, "Compare with Device", kFont, 8, kCompareDevice},
    {IDD_SERIAL_PORTS, 560, 170, "Serial Ports", kFont, 8, kSerialPorts},
    {IDD_NETWORK_PORT, 250, 83, "Add Network Port", kFont, 8, kNetworkPort},
    {IDD_HART_PAGE, 347, 316, "HART", kFont, 8, kHartPage},
    {IDD_ALARMS_PAGE, 350, 316, "Alarms", kFont, 8, kAlarmsPage},
    {IDD_MODBUS_PAGE, 350, 316, "MODBUS", kFont, 8, kModbusPage},
    {IDD_PLV_PAGE, 320, 250, nullptr, kFont, 8, kPLVPage, DS_DISABLED},
};

}  // namespace

// Searches the table from the front and returns a pointer to the row itself, which stays valid for
// the whole run and must not be freed. An unknown identifier gives null, so a caller has to test
// the result unless it already knows that the dialog exists, as LabelOf does after FindControl.
const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate& dialog : kTemplates)
        if (dialog.id == id)
            return &dialog;
    return nullptr;
}

// Gives a read-only view of the table in its own order, without a copy. The table is a constant
// with static storage, so the span may be kept, and its elements are the same objects that
// FindDialogTemplate points to.
std::span<const DialogTemplate> DialogTemplates()
{
    return kTemplates;
}
