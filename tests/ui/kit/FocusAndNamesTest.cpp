// What the keyboard and a screen reader meet: Tab passes read-only fields
// by (a click still selects their text), dialogs open with the focus on
// their first real stop, and every control without a text of its own has
// an accessible name.
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/dialogs/CPLVInformation.h"
#include "ui/dialogs/DialogCOMPort.h"
#include "ui/kit/Accessibility.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPageModbus.h"
#include "ui/pages/CPagePLV1.h"

#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

// The widget that holds the keyboard focus of a top-level window.
GtkWidget* FocusOf(wxWindow* top)
{
    // GTK keeps one focus widget for each top-level window, so this answers for the given window
    // whether or not it is the active one on the desktop.
    return gtk_window_get_focus(GTK_WINDOW(top->GetHandle()));
}

// Presses Tab through the window as GTK does, until the focus comes round
// again: every widget it visited, each once.
std::vector<GtkWidget*> TabWalk(wxWindow* top)
{
    // Kept in the order of the first visit, since the walk ends when the focus meets the first
    // entry again. With a single stop the second step already lands on that entry, and the result
    // has one element.
    std::vector<GtkWidget*> visited;
    // The bound ends the walk even when the focus never returns to the first widget, for instance
    // when it is caught going round between later ones. A step that runs off the end counts
    // towards the 200 as well.
    for (int step = 0; step < 200; ++step) {
        if (!gtk_widget_child_focus(top->GetHandle(), GTK_DIR_TAB_FORWARD))
            continue;  // off the end: the next Tab starts at the beginning
        GtkWidget* focus = FocusOf(top);
        if (!visited.empty() && focus == visited.front())
            break;
        // A widget met again in the middle of the walk is not entered twice, so callers can
        // compare the whole vector with the stops they expect.
        if (std::find(visited.begin(), visited.end(), focus) == visited.end())
            visited.push_back(focus);
    }
    return visited;
}

// The text view a read-only multi-line field shows its text in.
GtkWidget* TextViewOf(wxWindow* field)
{
    GtkWidget* widget = field->GetHandle();
    return GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
}

// The walk is passed in, so one walk through a window serves all the fields checked in it. It has
// to come from the window that holds the field, because absence from any other walk proves
// nothing.
void ExpectQuietButSelectable(wxWindow* field, const std::vector<GtkWidget*>& walk, const std::string& what)
{
    // The walk holds the widgets that take the focus, so the view has to be looked up in it. The
    // handle of the field itself would not be found there even if the field were a Tab stop.
    GtkWidget* view = TextViewOf(field);
    ASSERT_TRUE(GTK_IS_TEXT_VIEW(view)) << what;
    EXPECT_EQ(std::find(walk.begin(), walk.end(), view), walk.end()) << what << " is a Tab stop";
    EXPECT_FALSE(gtk_text_view_get_cursor_visible(GTK_TEXT_VIEW(view))) << what << " shows a text cursor";
    // Being passed by Tab must not come from switching focus off for the widget: without it a
    // click could not place the selection either.
    EXPECT_TRUE(gtk_widget_get_can_focus(view)) << what << " cannot be clicked into to select its text";
}

using FocusAndNames = RunningProgram;

TEST_F(FocusAndNames, PlvInformationOpensOnCloseAndTabStaysThere)
{
    CPLVInformation dialog;
    dialog.m_strPLV1Info = "Manufacturer:\t\tAcme\r\n";
    dialog.m_strPLV2Info = "PLV Disabled";
    // The script is set up before DoModal, which returns only once the dialog is closed. The
    // checks therefore run inside the modal loop, on the dialog that is handed to them.
    ModalScript script([&](wxDialog* shown) {
        RunEventsFor(100);
        wxWindow* close = shown->FindWindow(wxID_OK);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(FocusOf(shown), close->GetHandle());
        const std::vector<GtkWidget*> walk = TabWalk(shown);
        // Comparing the whole walk, not just looking for the button, proves that Close is the only
        // stop, so Tab leads from it back to itself.
        EXPECT_EQ(walk, std::vector<GtkWidget*>{close->GetHandle()});
        for (int id : {IDC_PLV1_INFO, IDC_PLV2_INFO})
            ExpectQuietButSelectable(FindControl(shown, id), walk, "PLV information " + std::to_string(id));
        EXPECT_EQ(AccessibleName(FindControl(shown, IDC_PLV1_INFO)), "PLV 1");
        EXPECT_EQ(AccessibleName(FindControl(shown, IDC_PLV2_INFO)), "PLV 2");
        // Escape ends the modal loop. Without it DoModal below would go on waiting.
        PressEscape(shown);
    });
    dialog.DoModal();
}

TEST_F(FocusAndNames, TabInTheMainWindowPassesTheStatusAndChannelFieldsBy)
{
    ASSERT_TRUE(Start());
    BecomeIdle();
    Frame()->Show();
    RunEventsFor(100);
    CPageHart* hart = View()->Pages().m_pageHart;
    const std::vector<GtkWidget*> walk = TabWalk(Frame());
    // The tag is the form's one field to type into.
    wxWindow* tag = FindControl(View()->GetForm(), IDC_TAG);
    EXPECT_NE(std::find(walk.begin(), walk.end(), tag->GetHandle()), walk.end());
    for (int id : {IDC_PROGRAM_STATUS, IDC_DEVICE_STATUS, IDC_PLV1_STATUS, IDC_PLV2_STATUS, IDC_DEVICE_INFO,
                   IDC_COMM_STATUS})
        ExpectQuietButSelectable(FindControl(View()->GetForm(), id), walk, "status field " + std::to_string(id));
    for (int k = 0; k < PLV_CHANNELS; ++k)
        ExpectQuietButSelectable(hart->m_pagePLV1->GetDlgItem(IDC_CHANNEL_FIELD + k), walk,
                                 "channel field " + std::to_string(k));
    // From the tag, Tab goes straight on to the sheet's tabs: no stop at the
    // lamp, for GTK's Tab or for wx's own navigation.
    for (wxWindow* child : View()->GetForm()->GetChildren()) {
        if (!child->CanAcceptFocusFromKeyboard())
            continue;
        EXPECT_TRUE(child == tag || child == View()->Pages().m_sheet)
            << wxString(child->GetClassInfo()->GetClassName()) << " " << child->GetId();
    }
    const auto at = std::find(walk.begin(), walk.end(), tag->GetHandle());
    ASSERT_NE(at, walk.end());
    ASSERT_NE(at + 1, walk.end());
    EXPECT_EQ(*(at + 1), View()->Pages().m_sheet->GetHandle());
}

// The COM port dialog: the number and its arrows are one spin button, one
// Tab stop between nothing invisible, named by its label.
TEST_F(FocusAndNames, ComPortNumberIsOneNamedTabStop)
{
    DialogCOMPort dialog;
    dialog.m_nPort = 3;
    ModalScript script([&](wxDialog* shown) {
        RunEventsFor(100);
        // From no focus, so that the walk starts at the first stop.
        gtk_window_set_focus(GTK_WINDOW(shown->GetHandle()), nullptr);
        const std::vector<GtkWidget*> walk = TabWalk(shown);
        wxWindow* field = FindControl(shown, IDC_COM_PORT_EDIT);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(GTK_IS_SPIN_BUTTON(field->GetHandle()));
        // It stops at the field and at OK, and nowhere else.
        const GtkWidget* ok = FindControl(shown, IDC_OK)->GetHandle();
        for (GtkWidget* stop : walk)
            EXPECT_TRUE(stop == field->GetHandle() || stop == ok) << G_OBJECT_TYPE_NAME(stop);
        EXPECT_NE(std::find(walk.begin(), walk.end(), field->GetHandle()), walk.end()) << walk.size() << " stops";
        EXPECT_EQ(AccessibleName(field), "COM Port");
        EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(field->GetHandle())), ATK_ROLE_SPIN_BUTTON);
        PressEscape(shown);
    });
    dialog.DoModal();
}

TEST_F(FocusAndNames, ControlsWithoutTextOfTheirOwnAreNamedByTheirLabelsAndToolbarButtonsByTheirTooltips)
{
    ASSERT_TRUE(Start());
    BecomeIdle();
    wxWindow* form = View()->GetForm();
    CPageHart* hart = View()->Pages().m_pageHart;
    ASSERT_TRUE(View()->Pages().m_sheet->SetActivePage(2));
    wxWindow* modbus = View()->Pages().m_pageModbus;
    const struct {
        wxWindow* control;
        const char* name;
    } cases[] = {
        {FindControl(form, IDC_PROGRAM_STATUS), "Program Status"},
        {FindControl(form, IDC_DEVICE_STATUS), "QVX Device Status"},
        {FindControl(form, IDC_PLV1_STATUS), "PLV 1 Status"},
        {FindControl(form, IDC_PLV2_STATUS), "PLV 2 Status"},
        {FindControl(form, IDC_TAG), "QVX Tag"},
        {FindControl(form, IDC_DEVICE_INFO), "QVX Device Info"},
        {FindControl(form, IDC_PROGRESS), "Progress"},
        {FindControl(form, IDC_COMM_STATUS), "Communications"},
        {hart->GetDlgItem(IDC_RETRIES), "Number of Retries"},
        {hart->m_pagePLV1->GetDlgItem(IDC_CHANNEL_FIELD + 0), "Ch 0"},
        {hart->m_pagePLV1->GetDlgItem(IDC_CHANNEL_FIELD + 15), "Ch 15"},
        {FindControl(modbus, IDC_MODBUS_ADDRESS), "MODBUS Address (Dec)"},
        {FindControl(modbus, IDC_BAUD_RATE), "Baud Rate"},
        {FindControl(modbus, IDC_PARITY), "Parity"},
        {FindControl(modbus, IDC_PRESET_VALUE), "Preset to"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.control, nullptr) << c.name;
        EXPECT_EQ(AccessibleName(c.control), c.name);
    }
    EXPECT_EQ(FindControl(modbus, IDC_MODBUS_ADDRESS_SPIN), nullptr);
    AtkObject* spin = gtk_widget_get_accessible(FindControl(modbus, IDC_MODBUS_ADDRESS)->GetHandle());
    EXPECT_EQ(atk_object_get_role(spin), ATK_ROLE_SPIN_BUTTON);

    wxToolBar* toolbar = Frame()->GetToolBar();
    ASSERT_NE(toolbar, nullptr);
    int named = 0;
    for (int position = 0; position < static_cast<int>(toolbar->GetToolsCount()); ++position) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(position);
        if (tool->IsSeparator())
            continue;
        GtkWidget* button = ToolbarButton(toolbar, position);
        ASSERT_NE(button, nullptr) << position;
        const char* name = atk_object_get_name(gtk_widget_get_accessible(button));
        EXPECT_EQ(wxString::FromUTF8(name ? name : ""), tool->GetShortHelp());
        EXPECT_FALSE(tool->GetShortHelp().empty());
        ++named;
    }
    const auto buttons = MainToolbarButtons();
    EXPECT_EQ(named, std::count_if(buttons.begin(), buttons.end(), [](int command) { return command != 0; }));
}

}  // namespace
