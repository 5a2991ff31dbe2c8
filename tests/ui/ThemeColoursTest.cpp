// The trace's marked rows and the trends' plot in the theme's colours, in
// the light and the dark variant of the theme: every text reads against
// what it is drawn on (4.5 : 1), every channel's line and swatch against
// the plot's background (3 : 1), and the channels stay apart.
#include "tests/ui/UiTestSupport.h"

#include "ui/dialogs/CStripChart.h"
#include "ui/dialogs/CTraceWindow.h"
#include "ui/kit/ThemeColours.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace {

// The theme's dark variant for one test, as the desktop's style switch sets it.
class ThemeVariant {
public:
    explicit ThemeVariant(bool dark)
    {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    }
    ~ThemeVariant() { g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", FALSE, nullptr); }
};

bool IsDark(const wxColour& colour)
{
    return theme::Contrast(colour, *wxWHITE) > theme::Contrast(colour, *wxBLACK);
}

class ThemeColours : public RunningProgram, public testing::WithParamInterface<bool> {};

TEST_P(ThemeColours, TraceRowsReadOnTheThemesBase)
{
    // GTK_THEME=Adwaita:dark gives the dark variant whatever the switch says.
    const char* forced = std::getenv("GTK_THEME");
    const bool dark = GetParam() || (forced && std::string(forced).find(":dark") != std::string::npos);
    ThemeVariant variant(GetParam());
    ASSERT_TRUE(Start());
    const wxColour base = theme::Base();
    const wxColour text = theme::Text();
    ASSERT_EQ(IsDark(base), dark) << base.GetAsString(wxC2S_HTML_SYNTAX);
    CTraceWindow* trace = CTraceWindow::ShowFor(Frame());
    using Mark = CTraceWindow::TraceList::Mark;
    for (Mark mark : {Mark::Error, Mark::ErrorRetry, Mark::Retry, Mark::Late}) {
        const wxItemAttr& attr = trace->List()->MarkAttr(mark);
        const wxColour back = attr.HasBackgroundColour() ? attr.GetBackgroundColour() : base;
        const wxColour fore = attr.HasTextColour() ? attr.GetTextColour() : text;
        EXPECT_GE(theme::Contrast(fore, back), 4.5)
            << int(mark) << ": " << fore.GetAsString(wxC2S_HTML_SYNTAX) << " on " << back.GetAsString(wxC2S_HTML_SYNTAX);
        // A marked row stands out from a plain one.
        EXPECT_TRUE(fore != text || back != base) << int(mark);
    }
    trace->Destroy();
}

TEST_P(ThemeColours, ChannelsReadOnThePlotAndStayApart)
{
    ThemeVariant variant(GetParam());
    ASSERT_TRUE(Start());
    const wxColour base = theme::Base();
    for (int k = 0; k < 16; ++k) {
        const wxColour colour = CStripChart::ChannelColour(k);
        EXPECT_GE(theme::Contrast(colour, base), 3.0) << k << ": " << colour.GetAsString(wxC2S_HTML_SYNTAX);
        for (int j = 0; j < k; ++j) {
            const wxColour other = CStripChart::ChannelColour(j);
            const int distance = std::abs(colour.Red() - other.Red()) + std::abs(colour.Green() - other.Green()) +
                                 std::abs(colour.Blue() - other.Blue());
            EXPECT_GE(distance, 60) << "channels " << j << " and " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ThemeColours, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

}  // namespace
