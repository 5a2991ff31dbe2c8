// The windows' sizes on a 1366 x 768 laptop screen under a window manager
// (laptop-screen.sh), at desktop fonts from 9 to 13 points: the main window
// at its minimum size fits the work area, title bar and status bar
// included; the trace and trends windows at theirs show every control whole.
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/dialogs/CTraceWindow.h"
#include "ui/dialogs/CTrendsWindow.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

namespace {

class WindowSizes : public RunningProgram, public testing::WithParamInterface<int> {
protected:
    // Shown and then made as small as it may be; true once the window
    // manager has framed it (wx then counts the frame in the window's size).
    // `opened` gets the size it was shown at.
    static bool ShrinkToMinimum(wxTopLevelWindow* window, wxSize* opened = nullptr)
    {
        window->Show();
        // Generous: on a loaded machine the window manager frames it late.
        const bool framed =
            RunEventsUntil([window] { return window->GetSize() != window->GetClientSize(); }, 15000);
        RunEventsFor(200);
        if (opened)
            *opened = window->GetSize();
        window->SetSize(window->GetMinSize());
        RunEventsFor(300);
        return framed;
    }
};

// Every control inside the window's client area and at least as large as it
// asks to be, so that no label, button or box is cut off.
void ExpectEveryControlWhole(wxTopLevelWindow* window)
{
    const wxRect client(window->GetClientAreaOrigin(), window->GetClientSize());
    std::function<void(wxWindow*)> visit = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (!child->IsShown() || child->IsTopLevel())
                continue;
            const wxRect rect(window->ScreenToClient(child->GetScreenPosition()), child->GetSize());
            const std::string name = wxString(child->GetClassInfo()->GetClassName()).ToStdString() + " '" +
                                     child->GetLabel().ToStdString() + "'";
            EXPECT_TRUE(client.Contains(rect)) << name << " at " << rect.x << "," << rect.y << " " << rect.width
                                               << "x" << rect.height << " outside " << client.width << "x"
                                               << client.height;
            // dynamic_cast, not wxDynamicCast: wx's macro casts down before it checks.
            const bool fixed = dynamic_cast<wxButton*>(child) || dynamic_cast<wxCheckBox*>(child) ||
                               dynamic_cast<wxChoice*>(child) || dynamic_cast<wxStaticText*>(child);
            if (fixed && !child->GetLabel().empty()) {
                const wxSize best = child->GetBestSize();
                EXPECT_GE(rect.width, best.x) << name;
                EXPECT_GE(rect.height, best.y) << name;
            }
            visit(child);
        }
    };
    visit(window);
}

// The laptop screen is a promise up to 11 points; the tool windows are
// looked at up to 13.
using MainWindowSize = WindowSizes;
using ToolWindowSizes = WindowSizes;

TEST_P(MainWindowSize, AtItsMinimumFitsTheLaptopScreen)
{
    DesktopFontSize font(GetParam());
    ASSERT_TRUE(Start());
    BecomeIdle();
    CMainFrame* frame = Frame();
    wxSize opened;
    ASSERT_TRUE(ShrinkToMinimum(frame, &opened)) << "no window manager framed the window";
    const wxRect area = wxDisplay(frame).GetClientArea();
    // It opened no larger than the work area, frame included.
    EXPECT_LE(opened.x, area.width);
    EXPECT_LE(opened.y, area.height);
    const wxRect outer = frame->GetRect();
    EXPECT_LE(outer.width, 1366);
    EXPECT_LE(outer.height, 768);
    EXPECT_LE(outer.width, area.width);
    EXPECT_LE(outer.height, area.height);
    // Title bar to status bar on the screen.
    frame->Move(area.GetPosition());
    RunEventsFor(200);
    const wxRect status = frame->GetStatusBar()->GetScreenRect();
    EXPECT_TRUE(area.Contains(status)) << "status bar at " << status.y << ", " << status.height << " high";
    if (const char* dir = std::getenv("QVX_SCREENSHOT_DIR"))
        Capture(frame, std::string(dir) + "/main-minimum-" + std::to_string(GetParam()) + "pt.png");
    // The form's whole width shows; only its height scrolls.
    auto* scroller = dynamic_cast<wxScrolledWindow*>(View()->GetForm()->GetParent());
    ASSERT_NE(scroller, nullptr);
    EXPECT_LE(scroller->GetVirtualSize().x, scroller->GetClientSize().x);
    EXPECT_GT(scroller->GetVirtualSize().y, scroller->GetClientSize().y);
    EXPECT_EQ(View()->GetForm()->GetSize(), TemplateClientSize(*FindDialogTemplate(IDD_QVXCONFIGURATION_FORM)));
}

TEST_P(ToolWindowSizes, TraceWindowAtItsMinimumShowsEveryControl)
{
    DesktopFontSize font(GetParam());
    ASSERT_TRUE(Start());
    BecomeIdle();
    CTraceWindow* trace = CTraceWindow::ShowFor(Frame());
    ASSERT_TRUE(ShrinkToMinimum(trace));
    ExpectEveryControlWhole(trace);
    // Every column shows its heading whole.
    CTraceWindow::TraceList* list = trace->List();
    for (int c = 0; c < list->GetColumnCount(); ++c)
        EXPECT_GE(list->GetColumnWidth(c), list->GetTextExtent(list->ColumnHeading(c)).x) << list->ColumnHeading(c);
    trace->Destroy();
}

TEST_P(ToolWindowSizes, TrendsWindowAtItsMinimumShowsEveryControl)
{
    DesktopFontSize font(GetParam());
    ASSERT_TRUE(Start());
    BecomeIdle();
    CTrendsWindow* trends = CTrendsWindow::ShowFor(Frame(), [] { return nullptr; });
    ASSERT_TRUE(ShrinkToMinimum(trends));
    ExpectEveryControlWhole(trends);
    trends->Destroy();
}
// From 12 points on the toolbar shows the pictures drawn for 24 pixels,
// below that the 16-pixel ones; the button's picture is the one it asks for.
class ToolbarPictures : public RunningProgram, public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ToolbarPictures, FollowTheDesktopFont)
{
    const auto [points, pixels] = GetParam();
    DesktopFontSize font(points);
    ASSERT_TRUE(Start());
    wxToolBar* toolbar = Frame()->m_wndToolBar;
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetToolBitmapSize().y, pixels);
    const wxToolBarToolBase* first = toolbar->GetToolByPos(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNormalBitmap().GetHeight(), pixels);
    if (const char* dir = std::getenv("QVX_SCREENSHOT_DIR"))
        Capture(Frame(), std::string(dir) + "/main-toolbar-" + std::to_string(points) + "pt.png");
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, ToolbarPictures,
                         testing::Values(std::pair{10, 16}, std::pair{11, 16}, std::pair{12, 24}, std::pair{13, 24}),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "pt";
                         });

std::string PointsName(const testing::TestParamInfo<int>& info)
{
    return std::to_string(info.param) + "pt";
}

INSTANTIATE_TEST_SUITE_P(DesktopFonts, MainWindowSize, testing::Values(9, 10, 11), PointsName);
INSTANTIATE_TEST_SUITE_P(DesktopFonts, ToolWindowSizes, testing::Values(9, 10, 11, 12, 13), PointsName);

}  // namespace
