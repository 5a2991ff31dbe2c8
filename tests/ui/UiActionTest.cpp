// Real keyboard and mouse input through the X server: the COM X dialog
// reached from the menu and the tag box's typing rules.
#include "tests/ui/UiTestSupport.h"

#include "engine/OperationCodes.h"
#include "ui/TemplateBuilder.h"
#include "ui/res/Resource.h"

#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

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

    void PointAt(wxWindow* window)
    {
        const wxRect rect = window->GetScreenRect();
        m_input.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
        RunEventsFor(100);
    }

    wxUIActionSimulator m_input;
};

TEST_F(UiActionTest, ComXFromTheMenuTakesTheTypedPortAndChecksComX)
{
    g_nCommPort = 1;
    bool dialogShown = false;
    ModalScript script([&](wxDialog* dialog) {
        dialogShown = true;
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

    Frame()->UpdateCommunicationsChecks();
    wxMenuBar* bar = Frame()->GetMenuBar();
    EXPECT_TRUE(bar->IsChecked(ID_COMM_COMX));
    EXPECT_EQ(bar->GetLabel(ID_COMM_COMX), "COM &X");
    EXPECT_FALSE(bar->IsChecked(ID_COMM_COM1));
}

TEST_F(UiActionTest, TagBoxTakesEightCharactersInUpperCase)
{
    auto* tag = dynamic_cast<wxTextCtrl*>(FindControl(View()->GetForm(), IDC_TAG));
    PointAt(tag);
    tag->SetFocus();
    RunEventsFor(100);
    m_input.Text("tank12abcd");
    EXPECT_TRUE(RunEventsUntil([tag] { return tag->GetValue().length() >= 8; }));
    RunEventsFor(200);
    EXPECT_EQ(tag->GetValue(), "TANK12AB");
}

}  // namespace
