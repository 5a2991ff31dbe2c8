// Runs the window tests inside a real wx application (the program's own
// application class), under the X server the test command provides. Listing
// the tests needs no display.
#include "ui/CQVXConfigurationApp.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>

namespace {

class CUiTestApp : public CQVXConfigurationApp {
public:
    // The program's start-up is what the tests drive, so none runs here.
    bool OnInit() override
    {
        SetExitOnFrameDelete(false);
        // GTK reads the desktop's settings (its font above all) when they are
        // first asked for: now, before the tests move XDG_CONFIG_HOME away.
        gtk_settings_get_default();
        return true;
    }
    int OnRun() override { return RUN_ALL_TESTS(); }
    int OnExit() override { return 0; }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new CUiTestApp);
    return wxEntry(argc, argv);
}
