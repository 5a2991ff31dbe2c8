// The main window: lamps and their blink phase, the busy indication and the
// close rule, the menu, the tag box, and the frame's size.
#include "tests/ui/UiTestSupport.h"

#include "engine/OperationCodes.h"
#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/CCommLamp.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPagePLV1.h"

#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <gtk/gtk.h>

namespace {

class MainWindowTest : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        ASSERT_TRUE(Start());
        view = View();
        ASSERT_NE(view, nullptr);
    }

    // The lamp painted.
    int ShownLamp() const { return view->Lamp()->ShownLamp(); }

    wxString ControlText(int id) const
    {
        return FieldText(FindControl(view->GetForm(), id));
    }

    // Borrowed from the running program; not to be used once the frame has closed.
    CQVXConfigurationView* view = nullptr;
};

TEST_F(MainWindowTest, GreenLampAlternatesAndABadCallInBetweenKeepsThePhase)
{
    ASSERT_TRUE(view->SetCommIndicator(CommOk));
    const int first = ShownLamp();
    ASSERT_TRUE(first == IDC_LAMP_BRIGHTGREEN || first == IDC_LAMP_DARKGREEN);
    const int second = first == IDC_LAMP_BRIGHTGREEN ? IDC_LAMP_DARKGREEN : IDC_LAMP_BRIGHTGREEN;

    struct Step {
        int kind;
        int lamp;
        const char* text;
    };
    const Step steps[] = {
        {CommOk, second, "Communication OK"},
        {CommOk, first, "Communication OK"},
        {CommBad, IDC_LAMP_RED, "Bad Communication"},
        {CommOk, second, "Communication OK"},
        {CommIdle, IDC_LAMP_YELLOW, "Communication Idle"},
        {7, IDC_LAMP_YELLOW, "Communication Idle"},   // unknown kind: nothing changes
        {-1, IDC_LAMP_YELLOW, "Communication Idle"},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(view->SetCommIndicator(step.kind));
        EXPECT_EQ(ShownLamp(), step.lamp) << step.kind;
        EXPECT_EQ(view->Panel().m_strCommStatus, step.text);
        EXPECT_EQ(ControlText(IDC_COMM_STATUS), step.text);
    }
}

// Each change of the lamp is on the screen before any event has run: no
// frame of the window is waited for.
TEST_F(MainWindowTest, LampShowsItsColourOnTheScreenAtOnce)
{
    BecomeIdle();
    RunEventsFor(200);
    CCommLamp* lamp = view->Lamp();
    ASSERT_NE(lamp, nullptr);
    GdkWindow* window = lamp->GTKGetDrawingWindow();
    ASSERT_NE(window, nullptr);
    struct Colour {
        int kind;
        int lamp;
        int red, green, blue;
    };
    // Dark green, bright green, red, yellow as the pictures draw them.
    const Colour colours[] = {{CommBad, IDC_LAMP_RED, 255, 0, 0},
                              {CommIdle, IDC_LAMP_YELLOW, 255, 255, 0},
                              {CommOk, 0, -1, -1, -1},
                              {CommOk, 0, -1, -1, -1}};
    for (const Colour& c : colours) {
        view->SetCommIndicator(c.kind);
        // The requests sent so far have been done by the server.
        gdk_display_sync(gdk_window_get_display(window));
        const int w = gdk_window_get_width(window), h = gdk_window_get_height(window);
        GdkPixbuf* picture = gdk_pixbuf_get_from_window(window, w / 2, h / 2, 1, 1);
        ASSERT_NE(picture, nullptr);
        const guchar* p = gdk_pixbuf_read_pixels(picture);
        const int red = p[0], green = p[1], blue = p[2];
        g_object_unref(picture);
        const int shown = ShownLamp();
        const int expectRed = c.red >= 0 ? c.red : 0;
        const int expectGreen = c.green >= 0 ? c.green : (shown == IDC_LAMP_BRIGHTGREEN ? 255 : 128);
        const int expectBlue = c.blue >= 0 ? c.blue : 0;
        if (c.lamp) {
            EXPECT_EQ(shown, c.lamp);
        }
        EXPECT_NEAR(red, expectRed, 40) << shown;
        EXPECT_NEAR(green, expectGreen, 40) << shown;
        EXPECT_NEAR(blue, expectBlue, 40) << shown;
    }
}

// Drawn at once, the lamp still shows only where the form's scrolled view
// shows it: half under the view's edge it is cut there, not drawn over the
// scroll bar.
TEST_F(MainWindowTest, LampDrawnAtOnceStaysInsideTheVisiblePartOfTheForm)
{
    BecomeIdle();
    const wxSize whole = Frame()->GetSize();
    Frame()->SetMinSize(wxSize(whole.x * 2 / 3, whole.y * 2 / 3));
    Frame()->SetSize(whole.x * 2 / 3, whole.y * 2 / 3);
    RunEventsFor(300);
    auto* scroller = dynamic_cast<wxScrolledWindow*>(view->GetForm()->GetParent());
    ASSERT_NE(scroller, nullptr);
    CCommLamp* lamp = view->Lamp();
    // The lamp's middle at the bottom edge of the view, scrolled by pixels.
    int unitX = 1, unitY = 1;
    scroller->GetScrollPixelsPerUnit(&unitX, &unitY);
    scroller->SetScrollRate(unitX, 1);
    const int middle = lamp->GetPosition().y + lamp->GetSize().y / 2;
    scroller->Scroll(0, std::max(0, middle - scroller->GetClientSize().y));
    RunEventsFor(300);
    const wxRect shown(scroller->GetScreenPosition(), scroller->GetClientSize());
    const wxRect place = lamp->GetScreenRect();
    ASSERT_TRUE(shown.Intersects(place) && !shown.Contains(place)) << "the lamp is not at the view's edge";

    view->SetCommIndicator(CommBad);
    gdk_display_sync(gdk_display_get_default());
    GdkWindow* top = gtk_widget_get_window(Frame()->GetHandle());
    const wxPoint origin = Frame()->GetScreenPosition();
    GdkPixbuf* picture =
        gdk_pixbuf_get_from_window(top, place.x - origin.x, place.y - origin.y, place.width, place.height);
    ASSERT_NE(picture, nullptr);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture), channels = gdk_pixbuf_get_n_channels(picture);
    int redInside = 0, redOutside = 0;
    for (int y = 0; y < place.height; ++y)
        for (int x = 0; x < place.width; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            if (p[0] > 200 && p[1] < 80 && p[2] < 80)
                ++(shown.Contains(wxPoint(place.x + x, place.y + y)) ? redInside : redOutside);
        }
    g_object_unref(picture);
    EXPECT_GT(redInside, 0);
    EXPECT_EQ(redOutside, 0);
}

TEST_F(MainWindowTest, EveryIndicatorCallRewritesThePanelFromItsStrings)
{
    dynamic_cast<wxTextCtrl*>(FindControl(view->GetForm(), IDC_TAG))->ChangeValue("TYPED");
    view->Panel().m_strTag = "KEPT";
    view->Engine().m_strDeviceStatus = "QVX OK\r\r\n";
    view->SetCommIndicator(CommIdle);
    EXPECT_EQ(ControlText(IDC_TAG), "KEPT");
    EXPECT_EQ(ControlText(IDC_DEVICE_STATUS), "QVX OK\n");
    // Taking the controls back keeps the member's own line ends.
    EXPECT_TRUE(view->Panel().UpdateData(true));
    EXPECT_EQ(view->Engine().m_strDeviceStatus, "QVX OK\r\r\n");
    // A transfer with the other texts unchanged writes its own field alone:
    // what the user is typing meanwhile stays.
    dynamic_cast<wxTextCtrl*>(FindControl(view->GetForm(), IDC_TAG))->ChangeValue("TYPING");
    view->SetCommIndicator(CommOk);
    EXPECT_EQ(ControlText(IDC_TAG), "TYPING");
    EXPECT_EQ(ControlText(IDC_COMM_STATUS), "Communication OK");
    view->Engine().m_strPLV1Status = "PLV 1 OK";
    view->SetCommIndicator(CommBad);
    EXPECT_EQ(ControlText(IDC_TAG), "KEPT");
    EXPECT_EQ(ControlText(IDC_PLV1_STATUS), "PLV 1 OK");
    EXPECT_EQ(ControlText(IDC_COMM_STATUS), "Bad Communication");
}

TEST_F(MainWindowTest, BusyRefusesTheCloseAndShowsWhyUntilIdle)
{
    CMainFrame* frame = Frame();
    view->SetBusyIndication(true);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Program must be idle to exit");
    EXPECT_FALSE(frame->Close(false));
    // Destruction of a frame is carried out from the event loop, so a close wrongly accepted would
    // take effect here, before the frame is looked at again.
    RunEventsFor(50);
    EXPECT_EQ(Frame(), frame);

    BecomeIdle();
    // Idle puts a single blank in the field, not an empty text.
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), " ");
    EXPECT_TRUE(frame->Close(false));
    EXPECT_TRUE(RunEventsUntil([this] { return Frame() == nullptr; }));
}

TEST_F(MainWindowTest, OperationCommandsFollowTheIdleAndBusyRules)
{
    CMainFrame* frame = Frame();
    // Refreshes the menus and the toolbar first, then reads the state. Commands without a menu
    // item are found in the toolbar.
    auto enabled = [frame](int command) {
        frame->GetMenuBar()->UpdateMenus();
        frame->GetToolBar()->UpdateWindowUI();
        wxMenuItem* item = frame->GetMenuBar()->FindItem(command);
        return item ? item->IsEnabled() : frame->GetToolBar()->GetToolEnabled(command);
    };
    const int idleOnly[] = {ID_TRANSFER_UPLOAD, ID_UPLOAD_BUTTON, ID_TRANSFER_DOWNLOAD, ID_DOWNLOAD_BUTTON,
                            ID_MONITORING_MONITOR, ID_MONITOR_BUTTON, ID_VIEW_PLV_INFORMATION, ID_APP_EXIT};
    const int busyOnly[] = {ID_MONITORING_STOP, ID_STOP_BUTTON};
    // The busy round comes first and needs no preparation: the program is still busy from its
    // start. BecomeIdle at the end of that round sets up the idle one.
    for (bool busy : {true, false}) {
        for (int command : idleOnly)
            EXPECT_EQ(enabled(command), !busy) << command << (busy ? " busy" : " idle");
        for (int command : busyOnly)
            EXPECT_EQ(enabled(command), busy) << command << (busy ? " busy" : " idle");
        BecomeIdle();
    }

    // An operation started from the menu, with idle time limited while it
    // runs: the toolbar changed as it started and ended, and each menu shows
    // the rules as it opens, with the event loop running in between.
    auto opened = [frame](int command) {
        RunEventsFor(20);
        wxMenuItem* item = frame->GetMenuBar()->FindItem(command);
        if (!item)
            return frame->GetToolBar()->GetToolEnabled(command);
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, item->GetMenu());
        frame->ProcessWindowEvent(open);
        return item->IsEnabled();
    };
    // Agrees to whatever boxes the upload brings up, so that it really starts and the first round
    // below finds the program busy.
    m_boxes.answer = [](const RecordedBox&) { return IDYES; };
    wxCommandEvent upload(wxEVT_MENU, ID_TRANSFER_UPLOAD);
    view->ProcessEvent(upload);
    for (bool busy : {true, false}) {
        for (int command : idleOnly)
            EXPECT_EQ(opened(command), !busy) << command << (busy ? " busy, opened" : " idle, opened");
        for (int command : busyOnly)
            EXPECT_EQ(opened(command), busy) << command << (busy ? " busy, opened" : " idle, opened");
        BecomeIdle();
    }
}

TEST_F(MainWindowTest, MenuHasNoSetIdentityAndTheDesignedTitles)
{
    wxMenuBar* bar = Frame()->GetMenuBar();
    EXPECT_EQ(bar->FindItem(ID_TRANSFER_SET_IDENTITY), nullptr);
    const char* titles[] = {"File", "View", "Transfer", "Communications", "Monitoring", "Help"};
    ASSERT_EQ(bar->GetMenuCount(), std::size(titles));
    for (size_t i = 0; i < std::size(titles); ++i)
        EXPECT_EQ(bar->GetMenuLabelText(i), titles[i]);
    // Upload, Download, and after a separator Compare with Device.
    ASSERT_EQ(bar->GetMenu(2)->GetMenuItemCount(), 4u);
    EXPECT_EQ(bar->GetMenu(2)->FindItemByPosition(1)->GetId(), ID_TRANSFER_DOWNLOAD);
    EXPECT_TRUE(bar->GetMenu(2)->FindItemByPosition(2)->IsSeparator());
    EXPECT_EQ(bar->GetMenu(2)->FindItemByPosition(3)->GetItemLabelText(), wxString::FromUTF8("Compare with Device…"));
    EXPECT_EQ(bar->GetMenu(4)->FindItemByPosition(3)->GetItemLabelText(), wxString::FromUTF8("Log to CSV…"));
    EXPECT_EQ(bar->FindItem(ID_FILE_NEW)->GetHelp(), "Set Default Configuration");
    EXPECT_EQ(Frame()->GetToolBar()->GetToolShortHelp(ID_MONITOR_BUTTON), "Monitor");
    EXPECT_EQ(Frame()->GetToolBar()->GetToolLongHelp(ID_MONITOR_BUTTON), "Monitor HART variables ");
    EXPECT_EQ(Frame()->GetToolBar()->GetToolsCount(), 12u);
    EXPECT_EQ(Frame()->GetStatusBar()->GetFieldsCount(), 4);
    // The window's icons are the desktop's set, 16 to 256 pixels, handed to
    // GTK once the window has painted.
    ASSERT_TRUE(RunEventsUntil([&] { return Frame()->GetIcons().GetIconCount() == 6; }));
    const wxIconBundle icons = Frame()->GetIcons();
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_EQ(icons.GetIconOfExactSize(size).GetWidth(), size);
    GList* list = gtk_window_get_icon_list(GTK_WINDOW(Frame()->GetHandle()));
    EXPECT_EQ(g_list_length(list), 6u);
    g_list_free(list);
}

TEST_F(MainWindowTest, TagLongerThanEightCharactersIsRefusedWithTheFocusInTheBox)
{
    auto* tag = dynamic_cast<wxTextCtrl*>(FindControl(view->GetForm(), IDC_TAG));
    // Typing stops at 8; a longer text can only come in from outside.
    tag->SetMaxLength(0);
    tag->ChangeValue("ABCDEFGHI");
    view->Panel().m_strDeviceInfo = "before";
    EXPECT_FALSE(view->Panel().UpdateData(true));
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Enter no more than 8 characters."});
    EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(wxWindow::FindFocus(), tag);

    tag->ChangeValue("ABCDEFGH");
    EXPECT_TRUE(view->Panel().UpdateData(true));
    EXPECT_EQ(view->Panel().m_strTag, "ABCDEFGH");
}

TEST_F(MainWindowTest, FrameClientAreaIsExactlyTheForm)
{
    const DialogTemplate* form = FindDialogTemplate(IDD_QVXCONFIGURATION_FORM);
    // As tall as the form, and as wide with room for a vertical scroll bar,
    // which the form and its sheet take while no bar shows.
    const wxSize room(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, Frame()), 0);
    EXPECT_EQ(Frame()->GetClientSize(), TemplateClientSize(*form) + room);
    EXPECT_EQ(view->GetForm()->GetSize(), TemplateClientSize(*form) + room);
    wxWindow* placeholder = FindControl(view->GetForm(), IDC_SHEET_PLACEHOLDER);
    EXPECT_FALSE(placeholder->IsShown());
    EXPECT_EQ(view->Pages().m_sheet->GetPosition(), placeholder->GetPosition());
    EXPECT_EQ(view->Pages().m_sheet->GetSize(), placeholder->GetSize() + room);
    EXPECT_EQ(view->Pages().m_sheet->GetPageCount(), 3u);
}

// The frame cannot be made narrower than the whole form, and made shorter
// the form scrolls up and down only; a larger frame gives its room to the
// sheet and the channel grid; where the screen is too small for the whole
// form, the form scrolls both ways.
TEST_F(MainWindowTest, LargerFrameWidensTheChannelGridSmallerOneScrollsTheForm)
{
    Frame()->Show();
    RunEventsFor(100);
    wxWindow* form = view->GetForm();
    auto* scroller = dynamic_cast<wxScrolledWindow*>(form->GetParent());
    ASSERT_NE(scroller, nullptr);
    const wxSize whole = Frame()->GetSize();
    const wxSize least = Frame()->GetMinSize();
    EXPECT_EQ(least.x, whole.x);
    EXPECT_LT(least.y, whole.y * 2 / 3);
    Frame()->SetSize(whole.x - 200, whole.y - 200);
    RunEventsFor(100);
    EXPECT_EQ(Frame()->GetSize(), wxSize(whole.x, whole.y - 200));
    EXPECT_EQ(scroller->GetVirtualSize(), form->GetSize());
    EXPECT_LE(scroller->GetVirtualSize().x, scroller->GetClientSize().x);
    EXPECT_GT(scroller->GetVirtualSize().y, scroller->GetClientSize().y);
    Frame()->SetSize(whole);

    Frame()->SetSize(whole.x + 160, whole.y + 80);
    RunEventsFor(200);
    const wxSize room = scroller->GetClientSize();
    const wxSize built = TemplateClientSize(*FindDialogTemplate(IDD_QVXCONFIGURATION_FORM));
    EXPECT_EQ(form->GetRect(), wxRect(room));
    const wxSize extra = room - built;
    ASSERT_GT(extra.x, 150);
    wxWindow* placeholder = FindControl(form, IDC_SHEET_PLACEHOLDER);
    EXPECT_EQ(view->Pages().m_sheet->GetSize(), placeholder->GetSize() + extra);
    // Each of the grid's two columns widens by half the room; the right one moves over.
    CPropertyPage* plv = view->Pages().m_pageHart->m_pagePLV1;
    const wxRect left = FindControl(plv, IDC_CHANNEL_FIELD + 0)->GetRect();
    const wxRect right = FindControl(plv, IDC_CHANNEL_FIELD + 8)->GetRect();
    EXPECT_LT(left.GetRight(), right.x);
    EXPECT_LE(right.GetRight(), plv->GetClientSize().x);
    EXPECT_NEAR(right.width, left.width, 1);
    EXPECT_GE(right.width - MeasureDialogUnits(DesktopFont()).X(107), extra.x / 2 - 1);
    const wxSize placed = built;

    // As on a screen too small for the form: the frame's minimum is the screen's size.
    Frame()->SetMinSize(wxSize(400, 300));
    Frame()->SetSize(400, 300);
    RunEventsFor(200);
    EXPECT_TRUE(scroller->IsScrollbarShown(wxVERTICAL));
    EXPECT_TRUE(scroller->IsScrollbarShown(wxHORIZONTAL));
    EXPECT_EQ(scroller->GetVirtualSize(), placed);
    // Scrolled to the end, the form's lower right corner shows.
    scroller->Scroll(scroller->GetVirtualSize().x, scroller->GetVirtualSize().y);
    RunEventsFor(100);
    const wxRect end = form->GetRect();
    EXPECT_TRUE(wxRect(scroller->GetClientSize()).Contains(end.GetBottomRight())) << end.GetBottomRight().x;
    EXPECT_LT(end.x, 0);
}

}  // namespace
