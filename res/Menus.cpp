// Menu 100, accelerators 100 and toolbar 100 of the main window.
#include "res/Resource.h"
#include "res/Templates.h"

#include <wx/accel.h>

namespace {

using L = MenuLine;

// Rows are read in order: a Popup row opens a menu, the rows after it belong to that menu, and End
// closes it, so each Popup needs its own End. Shortcuts named after \t also stand in
// kAccelerators; change both together.
constexpr MenuTemplate kMainMenu[] = {
    {L::Popup, "&File"},
    {L::Item, "&New\tCtrl+N", ID_FILE_NEW},
    {L::Item, "&Open…\tCtrl+O", ID_FILE_OPEN},
    {L::Item, "&Save\tCtrl+S", ID_FILE_SAVE},
    {L::Item, "Save &As…", ID_FILE_SAVE_AS},
    {L::Separator, nullptr},
    {L::Item, "History…", ID_FILE_HISTORY},
    {L::Separator, nullptr},
    {L::Item, "&Print…\tCtrl+P", ID_FILE_PRINT},
    {L::Item, "Print Pre&view", ID_FILE_PRINT_PREVIEW},
    {L::Item, "P&rint Setup…", ID_FILE_PRINT_SETUP},
    {L::Separator, nullptr},
    {L::Item, "Recent File", ID_FILE_MRU_FILE1},
    {L::Separator, nullptr},
    {L::Item, "E&xit", ID_APP_EXIT},
    {L::End, nullptr},
    {L::Popup, "&View"},
    {L::Item, "&Toolbar", ID_VIEW_TOOLBAR},
    {L::Item, "&Status Bar", ID_VIEW_STATUS_BAR},
    {L::Item, "PLV &Information", ID_VIEW_PLV_INFORMATION},
    {L::Item, "&Communication Trace", ID_VIEW_COMMUNICATION_TRACE},
    {L::End, nullptr},
    {L::Popup, "&Transfer"},
    {L::Item, "&Upload", ID_TRANSFER_UPLOAD},
    {L::Item, "&Download", ID_TRANSFER_DOWNLOAD},
    {L::Item, "Set Identity", ID_TRANSFER_SET_IDENTITY},
    {L::Separator, nullptr},
    {L::Item, "&Compare with Device…", ID_TRANSFER_COMPARE},
    {L::End, nullptr},
    {L::Popup, "&Communications"},
    {L::Item, "COM &1", ID_COMM_COM1},
    {L::Item, "COM &2", ID_COMM_COM2},
    {L::Item, "COM &3", ID_COMM_COM3},
    {L::Item, "COM &4", ID_COMM_COM4},
    {L::Item, "COM &X", ID_COMM_COMX},
    {L::Item, "Serial Ports…", ID_COMM_SERIAL_PORTS},
    {L::End, nullptr},
    {L::Popup, "&Monitoring"},
    {L::Item, "&Monitor", ID_MONITORING_MONITOR},
    {L::Item, "&Stop", ID_MONITORING_STOP},
    {L::Separator, nullptr},
    {L::Item, "&Log to CSV…", ID_MONITORING_LOG_CSV},
    {L::Item, "&Trends", ID_MONITORING_TRENDS},
    {L::End, nullptr},
    {L::Popup, "&Help"},
    {L::Item, "&Tarnwell", ID_HELP_TARNWELL},
    {L::Separator, nullptr},
    {L::Item, "&QVX Manual", ID_HELP_MANUAL},
    {L::Separator, nullptr},
    {L::Item, "&About QVX Configuration…", ID_APP_ABOUT},
    {L::End, nullptr},
};

// Two rows may share a command: Ctrl+Z and Alt+Backspace both send ID_EDIT_UNDO. The edit and pane
// commands have no row in kMainMenu, so among these tables their keys stand only here.
constexpr AcceleratorTemplate kAccelerators[] = {
    {wxACCEL_CTRL, 'N', ID_FILE_NEW},
    {wxACCEL_CTRL, 'O', ID_FILE_OPEN},
    {wxACCEL_CTRL, 'S', ID_FILE_SAVE},
    {wxACCEL_CTRL, 'P', ID_FILE_PRINT},
    {wxACCEL_CTRL, 'Z', ID_EDIT_UNDO},
    {wxACCEL_ALT, WXK_BACK, ID_EDIT_UNDO},
    {wxACCEL_CTRL, 'X', ID_EDIT_CUT},
    {wxACCEL_SHIFT, WXK_DELETE, ID_EDIT_CUT},
    {wxACCEL_CTRL, 'C', ID_EDIT_COPY},
    {wxACCEL_CTRL, WXK_INSERT, ID_EDIT_COPY},
    {wxACCEL_CTRL, 'V', ID_EDIT_PASTE},
    {wxACCEL_SHIFT, WXK_INSERT, ID_EDIT_PASTE},
    {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},
    {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
    {wxACCEL_NORMAL, WXK_F1, ID_HELP_MANUAL},
};

// A 0 separates groups of buttons. Upload, Download, Monitor and Stop send their own identifiers,
// 20001 to 20004, while the menu items send 20007, 20005, 20012 and 20013, so handling or enabling
// one set does not cover the other. The remaining buttons share the menu's identifiers.
constexpr int kToolbar[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
    ID_FILE_PRINT, 0,
    ID_UPLOAD_BUTTON, ID_DOWNLOAD_BUTTON, ID_MONITOR_BUTTON, ID_STOP_BUTTON, 0,
    ID_HELP_MANUAL,
};

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run. Its
// length comes from the array, so an added row needs no count changed.
std::span<const MenuTemplate> MainMenuTemplate() { return kMainMenu; }
// The span's length is the only end mark, as the table has no closing row.
std::span<const AcceleratorTemplate> MainAccelerators() { return kAccelerators; }
// The length includes the zeros: 12 entries for 9 buttons.
std::span<const int> MainToolbarButtons() { return kToolbar; }
