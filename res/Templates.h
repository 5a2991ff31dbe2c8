// The shapes of the program's window resources as plain data: dialog
// templates in dialog units, menus, accelerators and the toolbar. The tables
// themselves are in Dialogs.cpp and Menus.cpp; ui/kit/TemplateBuilder turns them
// into windows.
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

// The dialog template of that identifier, or nullptr.
const DialogTemplate* FindDialogTemplate(int id);

// Every dialog template of the program.
std::span<const DialogTemplate> DialogTemplates();

// Menus: a flat list in which a popup opens a level and End closes it.
enum class MenuLine { Popup, Item, Separator, End };

struct MenuTemplate {
    MenuLine line;
    const char* text;    // may end in a tab and the key's name
    int command = 0;
};

std::span<const MenuTemplate> MainMenuTemplate();

// Accelerators: modifier flags as wxACCEL_CTRL / wxACCEL_SHIFT / wxACCEL_ALT
// and a wx key code.
struct AcceleratorTemplate {
    int flags;
    int key;
    int command;
};

std::span<const AcceleratorTemplate> MainAccelerators();

// Toolbar buttons left to right; command 0 is a separator. Images are taken
// in order from the toolbar strip, one per button.
constexpr int TOOLBAR_IMAGE_WIDTH = 17;
constexpr int TOOLBAR_IMAGE_HEIGHT = 16;
// The same pictures drawn for 24-pixel buttons, used with a large desktop font.
constexpr int TOOLBAR_LARGE_IMAGE_WIDTH = 26;
constexpr int TOOLBAR_LARGE_IMAGE_HEIGHT = 24;
std::span<const int> MainToolbarButtons();
