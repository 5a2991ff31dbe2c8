// The program's window resources as plain data: its dialog templates (in
// the form of platform/DialogTemplate.h), menus, accelerators and the
// toolbar. The tables themselves are in Dialogs.cpp and Menus.cpp;
// ui/kit/TemplateBuilder turns the templates into windows.
#pragma once

#include "platform/DialogTemplate.h"

#include <span>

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
