// A control held in a native window of its own shows its parent's background
// round it, in the desktop's theme and after a switch to a dark one.
#include "tests/ui/UiTestSupport.h"
#include "ui/kit/OwnWindow.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

namespace {

// The pixel at (x, y) of the window as the X server has it.
wxColour PixelOf(wxWindow* window, int x, int y)
{
    GdkWindow* gdk = window->GTKGetDrawingWindow();
    if (!gdk)
        return wxColour();
    gdk_display_sync(gdk_window_get_display(gdk));
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk, x, y, 1, 1);
    if (!picture)
        return wxColour();
    const guchar* p = gdk_pixbuf_read_pixels(picture);
    const wxColour colour(p[0], p[1], p[2]);
    g_object_unref(picture);
    return colour;
}

void ExpectNear(const wxColour& shown, const wxColour& wanted, const char* what)
{
    ASSERT_TRUE(shown.IsOk()) << what;
    EXPECT_NEAR(shown.Red(), wanted.Red(), 2) << what;
    EXPECT_NEAR(shown.Green(), wanted.Green(), 2) << what;
    EXPECT_NEAR(shown.Blue(), wanted.Blue(), 2) << what;
}

}  // namespace

TEST(OwnWindow, HeldControlShowsItsParentsBackgroundRoundItAfterAThemeSwitchToo)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "held", wxDefaultPosition, wxSize(200, 120));
    auto* panel = new wxPanel(frame);
    auto* label = new wxStaticText(panel, wxID_ANY, "x", wxPoint(10, 10), wxSize(20, 20));
    wxWindow* holder = HoldInOwnNativeWindow(label);
    // Larger than what it holds: the parent's background shows beside it.
    holder->SetSize(wxSize(80, 40));
    frame->Show();
    RunEventsFor(200);
    ASSERT_EQ(label->GetParent(), holder);
    const wxColour light = panel->GetBackgroundColour();
    ExpectNear(PixelOf(holder, 70, 30), light, "light");

    // The desktop's theme changes as its appearance settings change it.
    GtkSettings* settings = gtk_settings_get_default();
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-theme-name", &theme, nullptr);
    g_object_set(settings, "gtk-theme-name", "HighContrastInverse", nullptr);
    RunEventsFor(300);
    const wxColour dark = panel->GetBackgroundColour();
    const wxColour shownDark = PixelOf(holder, 70, 30);
    g_object_set(settings, "gtk-theme-name", theme, nullptr);
    g_free(theme);
    RunEventsFor(100);
    EXPECT_NE(dark, light) << "the theme switch changed no colour";
    ExpectNear(shownDark, dark, "dark");
    frame->Destroy();
    RunEventsFor(50);
}
