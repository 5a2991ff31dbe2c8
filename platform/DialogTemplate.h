// The shape of a dialog template as plain data, in dialog units, as a
// classic resource script writes it: what a window-building layer reads and
// a program's resources fill. No window class, no program.
#pragma once

#include <span>

// What kind of control a template line makes.
enum class ControlKind {
    Label,        // static text
    GroupBox,
    Edit,
    PushButton,
    DefPushButton,
    CheckBox,
    RadioButton,
    DropList,     // drop-down list without an edit field
    ListBox,
    ListView,     // rows with columns, one chosen at a time
    Progress,
    Bitmap,       // static picture; image = bitmap resource
    Icon,         // static picture; image = icon resource
    UpDown,       // arrow pair; its buddy is the control before it
    TabArea,      // placeholder whose rectangle another window takes over
};

// Style bits of a template line.
enum ControlStyle : unsigned {
    CS_NONE = 0,
    CS_READONLY = 1u << 0,
    CS_MULTILINE = 1u << 1,
    CS_CENTER = 1u << 2,
    CS_RIGHT = 1u << 3,
    CS_UPPERCASE = 1u << 4,
    CS_NUMBER = 1u << 5,        // edit takes digits only
    CS_HIDDEN = 1u << 6,        // created without the visible style
    CS_DISABLED = 1u << 7,
    CS_NOTABSTOP = 1u << 8,
    CS_GROUP = 1u << 9,         // starts a group (radio buttons, tab order)
    CS_NOPREFIX = 1u << 10,     // '&' shown as it is
    CS_BORDER = 1u << 11,
    CS_AUTOHSCROLL = 1u << 12,
    CS_ALIGNRIGHT = 1u << 13,   // up-down: placed on the buddy's right edge
    CS_SETBUDDYINT = 1u << 14,  // up-down: writes its position into the buddy
    CS_ARROWKEYS = 1u << 15,    // up-down: the buddy's arrow keys move it
    CS_HORZ = 1u << 16,         // up-down with left/right arrows
    CS_SORT = 1u << 17,         // list sorted (the program's lists are not)
    CS_VCENTER = 1u << 18,      // label: text centred between top and bottom
};

struct ControlTemplate {
    ControlKind kind;
    int id;              // -1 for controls nobody addresses
    const char* text;
    int x, y, cx, cy;    // dialog units
    unsigned style = CS_NONE;
    int image = 0;       // bitmap or icon resource of a picture
    std::span<const char* const> items{};  // entries of a list, in this order
};

// Style bits of a whole template.
enum DialogStyle : unsigned {
    DS_NONE = 0,
    DS_DISABLED = 1u << 0,      // created disabled: its controls only display
};

struct DialogTemplate {
    int id;
    int cx, cy;          // dialog units
    const char* caption; // nullptr for a child form
    const char* fontFace;
    int fontPoints;
    std::span<const ControlTemplate> controls;
    unsigned style = DS_NONE;
};
