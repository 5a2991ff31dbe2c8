// Real keyboard and mouse input through the X server: the COM X dialog
// reached from the menu, the tag box's typing rules, a delay checked when
// Tab leaves its field, and a tab click refused while a field does not
// convert.
#include "tests/ui/UiTestSupport.h"

#include "engine/Globals.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/dialogs/DialogCOMPort.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/kit/WarningSound.h"
#include "ui/pages/CPageAlarms.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPageModbus.h"

#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

namespace {

// Starts the program, ends its start-up upload and leaves the pointer over the frame, so that a
// test body can type at once. Input goes in through m_input as X events and takes effect once the
// event loop has run, hence the RunEventsFor or RunEventsUntil after it.
class UiActionTest : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        ASSERT_TRUE(Start());
        BecomeIdle();
        // Without a window manager the keys go to the window under the pointer.
        Frame()->Raise();
        RunEventsFor(200);
        PointAt(Frame());
    }

    // Moves the pointer to the window's centre in screen coordinates: a window at x 100 that is
    // 300 wide gives 250. The short run of events lets the move arrive before keys follow it.
    void PointAt(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        m_input.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        RunEventsFor(100);
    }

    // Clicks the tab of page `index` of the sheet.
    void ClickTab(wxNotebook* sheet, int index)
    {
        // The label's place depends on font and theme, so it is searched for: a grid of points 4
        // pixels apart across and 2 down, over the top 40 pixels, is hit-tested until one lies on
        // the wanted label.
        const wxSize size = sheet->GetSize();
        for (int y = 2; y < 40; y += 2)
            for (int x = 2; x < size.x; x += 4) {
                long flags = 0;
                if (sheet->HitTest(wxPoint(x, y), &flags) == index && (flags & wxBK_HITTEST_ONLABEL)) {
                    // HitTest takes the sheet's own coordinates and the simulator takes the
                    // screen's. The two extra pixels move the click in from the label's edge.
                    const wxPoint at = sheet->ClientToScreen(wxPoint(x + 2, y + 2));
                    m_input.MouseMove(at);
                    RunEventsFor(100);
                    m_input.MouseClick();
                    RunEventsFor(300);
                    return;
                }
            }
        ADD_FAILURE() << "no tab " << index;
    }

    wxUIActionSimulator m_input;
};

// Alt+C opens the menu and X picks the item. The dialog then runs its own modal loop inside the
// RunEventsUntil below, where the script types 12 and Return; the wait ends once g_nCommPort has
// changed from 1 to 12.
TEST_F(UiActionTest, ComXFromTheMenuTakesTheTypedPortAndChecksComX)
{
    g_nCommPort = 1;
    bool dialogShown = false;
    ModalScript script([&](wxDialog* dialog) {
        dialogShown = true;
        // The dialog is a new window, so the pointer has to move onto it before any key can reach
        // it.
        PointAt(dialog);
        FindControl(dialog, IDC_COM_PORT_EDIT)->SetFocus();
        RunEventsFor(100);
        m_input.Text("12");
        m_input.Char(WXK_RETURN);
    });
    m_input.Char('c', wxMOD_ALT);
    RunEventsFor(300);
    m_input.Char('x');
    EXPECT_TRUE(RunEventsUntil([] { return g_nCommPort == 12; }, 5000));
    EXPECT_TRUE(dialogShown);

    // Brings the check marks up to date by a direct call, so that the checks below do not depend
    // on when the menu is next opened.
    Frame()->UpdateCommunicationsChecks();
    wxMenuBar* bar = Frame()->GetMenuBar();
    EXPECT_TRUE(bar->IsChecked(ID_COMM_COMX));
    EXPECT_EQ(bar->GetLabel(ID_COMM_COMX), "COM &X");
    EXPECT_FALSE(bar->IsChecked(ID_COMM_COM1));
}

// The COM port number is one GTK spin button: the keys move it within
// 1..255 from the text shown, a click on its "+" raises it, and a number
// typed outside the range stays as typed when the focus leaves, for OK's
// message, where GTK alone would put 255 in silently.
TEST_F(UiActionTest, ComPortNumberIsASpinButtonWhoseKeysMoveItAndWhoseTypedTextStays)
{
    struct Keys {
        const char* start;
        int key;
        const char* shown;
    };
    const Keys keys[] = {
        {"3", WXK_UP, "4"},      {"3", WXK_DOWN, "2"},     {"1", WXK_DOWN, "1"},
        {"255", WXK_UP, "255"},  {"3", WXK_PAGEUP, "13"},  {"250", WXK_PAGEUP, "255"},
        {"12", WXK_PAGEDOWN, "2"}, {"300", WXK_DOWN, "254"}, {"0", WXK_UP, "2"},
    };
    DialogCOMPort dialog;
    dialog.m_nPort = 3;
    std::vector<std::string> shown;
    std::string afterClick, afterTab;
    ModalScript script([&](wxDialog* box) {
        PointAt(box);
        auto* field = dynamic_cast<CSpinField*>(FindControl(box, IDC_COM_PORT_EDIT));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(FindControl(box, IDC_COM_PORT_SPIN), nullptr);
        field->SetFocus();
        RunEventsFor(100);
        for (const Keys& k : keys) {
            field->SetText(k.start);
            m_input.Char(k.key);
            RunEventsFor(50);
            shown.push_back(field->GetText().ToStdString());
        }
        // The "+" is the right-hand end of the field.
        field->SetText("7");
        const wxRect rect = field->GetScreenRect();
        m_input.MouseMove(rect.GetRight() - 4, rect.y + rect.height / 2);
        RunEventsFor(50);
        m_input.MouseClick();
        RunEventsFor(200);
        afterClick = field->GetText().ToStdString();
        // Typed outside the range, then Tab to OK.
        field->SetFocus();
        field->SetSelection(-1, -1);
        m_input.Text("300");
        m_input.Char(WXK_TAB);
        RunEventsFor(100);
        afterTab = field->GetText().ToStdString();
        PressEscape(box);
    });
    dialog.DoModal();
    std::vector<std::string> expected;
    for (const Keys& k : keys)
        expected.push_back(k.shown);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(afterClick, "8");
    EXPECT_EQ(afterTab, "300");
}

TEST_F(UiActionTest, EscapeInTheIdentityDialogSetsNothing)
{
    const std::uint32_t deviceId = View()->GetDocument()->m_dwDeviceId;
    bool dialogShown = false;
    ModalScript script([&](wxDialog* dialog) {
        dialogShown = true;
        PointAt(dialog);
        // A new identity typed, then Escape.
        FindControl(dialog, IDC_ID_DEVICE_ID)->SetFocus();
        RunEventsFor(100);
        m_input.Text("4711");
        m_input.Char(WXK_ESCAPE);
    });
    View()->CallAfter([this] {
        wxCommandEvent command(wxEVT_MENU, ID_TRANSFER_SET_IDENTITY);
        Frame()->GetEventHandler()->ProcessEvent(command);
    });
    EXPECT_TRUE(RunEventsUntil([&] { return dialogShown; }, 5000));
    RunEventsFor(1000);
    EXPECT_TRUE(View()->IsIdle());
    EXPECT_FALSE(View()->Engine().IsTimerArmed());
    EXPECT_EQ(View()->GetDocument()->m_dwDeviceId, deviceId);
}

TEST_F(UiActionTest, TagBoxTakesEightCharactersInUpperCase)
{
    auto* tag = dynamic_cast<wxTextCtrl*>(FindControl(View()->GetForm(), IDC_TAG));
    PointAt(tag);
    tag->SetFocus();
    RunEventsFor(100);
    m_input.Text("tank12abcd");
    // Waits for eight characters, then a little longer: ten are typed, and a box that let in the
    // ninth or changed the text late would show it in that time.
    EXPECT_TRUE(RunEventsUntil([tag] { return tag->GetValue().length() >= 8; }));
    RunEventsFor(200);
    EXPECT_EQ(tag->GetValue(), "TANK12AB");
}

TEST_F(UiActionTest, DelayOf121TypedAndLeftWithTabBecomes120WithTheFocusBack)
{
    std::vector<int> sounds;
    const WavePlayer previous = SetWavePlayer([&](int wave) { sounds.push_back(wave); });
    ASSERT_TRUE(View()->Pages().m_sheet->SetActivePage(1));
    CPageAlarms* alarms = View()->Pages().m_pageAlarms;
    auto* delay = dynamic_cast<wxTextCtrl*>(alarms->GetDlgItem(IDC_ALARM1_DELAY));
    PointAt(delay);
    m_input.MouseClick();
    RunEventsFor(100);
    delay->SelectAll();
    m_input.Text("121");
    EXPECT_TRUE(RunEventsUntil([delay] { return delay->GetValue() == "121"; }));
    m_input.Char(WXK_TAB);
    EXPECT_TRUE(RunEventsUntil([this] { return !m_boxes.boxes.empty(); }));
    RunEventsFor(100);
    SetWavePlayer(previous);

    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Alarm delay must be within the range 0-120 seconds"});
    EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(sounds, std::vector<int>{IDR_WAVE_WARNING});
    EXPECT_EQ(delay->GetValue(), "120");
    EXPECT_EQ(alarms->m_nDelay1, 120);
    EXPECT_EQ(wxWindow::FindFocus(), delay);
}

TEST_F(UiActionTest, TabClickIsRefusedWhileThePresetDoesNotConvert)
{
    CQVXConfigurationView* view = View();
    ASSERT_TRUE(view->Pages().m_sheet->SetActivePage(2));
    CPageModbus* modbus = view->Pages().m_pageModbus;
    modbus->m_fPreset = 1.5f;
    modbus->UpdateData(false);
    auto* preset = dynamic_cast<wxTextCtrl*>(modbus->GetDlgItem(IDC_PRESET_VALUE));
    preset->ChangeValue("abc");

    ClickTab(view->Pages().m_sheet, 0);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Enter a number."});
    EXPECT_EQ(view->Pages().m_sheet->GetActivePage(), modbus);
    EXPECT_EQ(view->Pages().m_sheet->GetSelection(), 2);
    EXPECT_TRUE(modbus->IsShownOnScreen());
    EXPECT_EQ(wxWindow::FindFocus(), preset);
    EXPECT_EQ(modbus->m_fPreset, 1.5f);

    preset->ChangeValue("2.75");
    ClickTab(view->Pages().m_sheet, 0);
    EXPECT_EQ(view->Pages().m_sheet->GetActivePage(), view->Pages().m_pageHart);
    EXPECT_EQ(view->Pages().m_sheet->GetSelection(), 0);
    EXPECT_TRUE(view->Pages().m_pageHart->IsShownOnScreen());
    EXPECT_EQ(modbus->m_fPreset, 2.75f);
}

// The MODBUS address and its arrows are one spin button; a click on its
// "+" or "-" moves the page's address by one within 1..247, from the
// address the page holds.
TEST_F(UiActionTest, AddressArrowsClickedMoveThePagesAddress)
{
    CQVXConfigurationView* view = View();
    ASSERT_TRUE(view->Pages().m_sheet->SetActivePage(2));
    CPageModbus* modbus = view->Pages().m_pageModbus;
    auto* field = dynamic_cast<CSpinField*>(modbus->GetDlgItem(IDC_MODBUS_ADDRESS));
    ASSERT_NE(field, nullptr);
    RunEventsFor(200);
    const wxRect rect = field->GetScreenRect();
    // Right of the text "-" and then "+", each half of the rest.
    GdkRectangle text{};
    gtk_entry_get_text_area(GTK_ENTRY(field->GetHandle()), &text);
    const int arrows = rect.width - (text.x + text.width);
    const wxPoint minus(rect.x + text.x + text.width + arrows / 4, rect.y + rect.height / 2);
    const wxPoint plus(rect.x + text.x + text.width + 3 * arrows / 4, rect.y + rect.height / 2);
    struct Click {
        int address;
        wxPoint at;
        int result;
    };
    const Click clicks[] = {{10, plus, 11}, {10, minus, 9}, {247, plus, 247}, {1, minus, 1}, {2, minus, 1}};
    for (const Click& c : clicks) {
        modbus->m_nAddress = static_cast<std::uint8_t>(c.address);
        modbus->UpdateData(false);
        m_input.MouseMove(c.at);
        RunEventsFor(50);
        m_input.MouseClick();
        RunEventsFor(150);
        EXPECT_EQ(modbus->m_nAddress, c.result) << c.address;
        EXPECT_EQ(field->GetText(), std::to_string(c.result));
    }
    EXPECT_TRUE(m_boxes.boxes.empty());
}

// The lock-key indicators follow a real press of Caps Lock, with no look of
// the program's own at the keyboard in between.
TEST_F(UiActionTest, CapsLockPressedShowsItsIndicatorAndPressedAgainTakesItAway)
{
    wxStatusBar* bar = Frame()->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    const auto press = [&] {
        m_input.KeyDown(WXK_CAPITAL);
        m_input.KeyUp(WXK_CAPITAL);
    };
    const bool wasOn = gdk_keymap_get_caps_lock_state(keymap);
    const wxString on = ResString(ID_INDICATOR_CAPS);
    press();
    EXPECT_TRUE(RunEventsUntil([&] { return bar->GetStatusText(1) == (wasOn ? wxString() : on); }))
        << bar->GetStatusText(1);
    press();
    EXPECT_TRUE(RunEventsUntil([&] { return bar->GetStatusText(1) == (wasOn ? on : wxString()); }))
        << bar->GetStatusText(1);
    // The shared keyboard left as it was found, for the tests that type.
    if (gdk_keymap_get_caps_lock_state(keymap) != wasOn) {
        press();
        RunEventsFor(200);
    }
}

}  // namespace
