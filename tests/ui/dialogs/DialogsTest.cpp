// The dialogs: the identity dialog's exchange order and limits, the PLV
// Information texts, and every template built without a control outside
// its window.
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/kit/CDisplayField.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CDialogQVXDeviceID.h"
#include "ui/dialogs/CDialogTarnwell.h"
#include "ui/dialogs/CPLVInformation.h"
#include "ui/dialogs/DialogCOMPort.h"
#include "ui/kit/TemplateBuilder.h"

#include <string>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {

using DialogsTest = FreshHome;

// Gives null when the id is missing or names a control of another kind. The callers use the result
// at once without a check, so such an id crashes the test instead of failing an expectation.
wxTextCtrl* Edit(wxWindow* dialog, int id)
{
    return dynamic_cast<wxTextCtrl*>(FindControl(dialog, id));
}

// One row of the exchange test: the five texts typed and the outcome expected. A null message
// selects the accepted branch, where focus is not read.
struct IdentityCase {
    const char* deviceId;
    const char* major;
    const char* minor;
    const char* tag;
    const char* model;
    const char* message;     // nullptr: accepted
    int focus;               // the field a refusal puts the focus in
};

// Every refused row has a single bad field, so the box text, the focus and the members left
// unchanged show where the exchange stopped.
TEST_F(DialogsTest, IdentityExchangeStopsAtTheFirstBadFieldAndAcceptsOnlyWhenAllPass)
{
    // The limits are passed by one: ABCDEFGHI has 9 characters against 8, and A to Y makes 25
    // against 24. 40000 is refused with the same message as letters are. The last row shows that
    // blanks around a number are accepted.
    const IdentityCase cases[] = {
        {"12x", "2", "3", "TAG", "MODEL", "Enter an integer.", IDC_ID_DEVICE_ID},
        {"12", "x", "3", "TAG", "MODEL", "Enter an integer.", IDC_ID_HW_MAJOR},
        {"12", "2", "40000", "TAG", "MODEL", "Enter an integer.", IDC_ID_HW_MINOR},
        {"12", "2", "3", "ABCDEFGHI", "MODEL", "Enter no more than 8 characters.", IDC_ID_TAG},
        {"12", "2", "3", "TAG", "ABCDEFGHIJKLMNOPQRSTUVWXY", "Enter no more than 24 characters.", IDC_ID_MODEL},
        {" -5 ", "2", "3", "TAG", "MODEL", nullptr, 0},
    };
    for (const IdentityCase& c : cases) {
        // The boxes add up over the loop; without this a row would also be compared with the
        // messages of the rows before it.
        m_boxes.boxes.clear();
        CDialogQVXDeviceID dialog;
        // 99 and OLD are values no row types, so a member still holding them was not reached by
        // the exchange.
        dialog.m_nDeviceId = 99;
        dialog.m_strModel = "OLD";
        bool openAfterOk = false;
        wxWindow* focused = nullptr;
        // DoModal returns only after the dialog has closed, so the script that fills and closes it
        // has to exist before that call.
        ModalScript script([&](wxDialog* shown) {
            // Set from outside, the texts can be longer than typing allows.
            Edit(shown, IDC_ID_TAG)->SetMaxLength(0);
            Edit(shown, IDC_ID_MODEL)->SetMaxLength(0);
            Edit(shown, IDC_ID_DEVICE_ID)->ChangeValue(c.deviceId);
            Edit(shown, IDC_ID_HW_MAJOR)->ChangeValue(c.major);
            Edit(shown, IDC_ID_HW_MINOR)->ChangeValue(c.minor);
            Edit(shown, IDC_ID_TAG)->ChangeValue(c.tag);
            Edit(shown, IDC_ID_MODEL)->ChangeValue(c.model);
            ClickButton(shown, wxID_OK);
            // Both are read before Cancel is clicked, while a refused dialog is still open and its
            // focus still where the refusal put it.
            openAfterOk = shown->IsModal();
            focused = wxWindow::FindFocus();
            // A refused OK leaves the dialog open, and DoModal would never return without this
            // click. After an accepted OK there is nothing left to cancel.
            if (openAfterOk)
                ClickButton(shown, wxID_CANCEL);
        });
        const int result = dialog.DoModal();
        if (c.message) {
            EXPECT_TRUE(openAfterOk) << c.message;
            EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(focused, dialog.GetDlgItem(c.focus)) << c.message;
            EXPECT_FALSE(dialog.m_bAccepted);
            EXPECT_EQ(result, IDCANCEL);
            // Fields after the failing one keep their old values.
            if (c.focus != IDC_ID_MODEL) {
                EXPECT_EQ(dialog.m_strModel, "OLD");
            }
            // The device ID is exchanged first: a bad one leaves 99, while a later refusal finds
            // 12 already stored. Members can thus be half updated after a refusal, and a caller
            // has to go by m_bAccepted or the result.
            EXPECT_EQ(dialog.m_nDeviceId, c.focus == IDC_ID_DEVICE_ID ? 99 : 12);
        } else {
            EXPECT_TRUE(m_boxes.boxes.empty());
            EXPECT_TRUE(dialog.m_bAccepted);
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(dialog.m_nDeviceId, -5);
            EXPECT_EQ(dialog.m_nHwMajor, 2);
            EXPECT_EQ(dialog.m_nHwMinor, 3);
            EXPECT_EQ(dialog.m_strTag, "TAG");
            EXPECT_EQ(dialog.m_strModel, "MODEL");
        }
    }
}

TEST_F(DialogsTest, IdentityDialogShowsTheMembersAndEscapeLeavesItUnaccepted)
{
    CDialogQVXDeviceID dialog;
    dialog.m_nDeviceId = 4660;
    dialog.m_strTag = "TANK1";
    // Copies taken while the dialog is up, so that the checks after DoModal need no controls.
    wxString shownId, shownMajor, shownTag;
    ModalScript script([&](wxDialog* shown) {
        shownId = Edit(shown, IDC_ID_DEVICE_ID)->GetValue();
        shownMajor = Edit(shown, IDC_ID_HW_MAJOR)->GetValue();
        shownTag = Edit(shown, IDC_ID_TAG)->GetValue();
        PressEscape(shown);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(shownId, "4660");
    // The test sets no major number; 1 is what a new dialog object starts with.
    EXPECT_EQ(shownMajor, "1");
    EXPECT_EQ(shownTag, "TANK1");
    EXPECT_FALSE(dialog.m_bAccepted);
}

TEST_F(DialogsTest, PlvInformationShowsItsTextsReadOnlyAndEscapeClosesIt)
{
    CPLVInformation dialog;
    dialog.m_strPLV1Info = "Manufacturer:\tAcme\r\nDevice ID:\t123";
    dialog.m_strPLV2Info = "PLV Disabled";
    wxString first, second;
    // Starts as true so that a script that never ran fails the last check.
    bool editable = true;
    ModalScript script([&](wxDialog* shown) {
        first = FieldText(FindControl(shown, IDC_PLV1_INFO));
        second = FieldText(FindControl(shown, IDC_PLV2_INFO));
        editable = dynamic_cast<CDisplayField*>(FindControl(shown, IDC_PLV1_INFO)) == nullptr;
        // There is no Cancel button to stand behind the Escape key, so the dialog has to close on
        // the key by itself.
        EXPECT_EQ(shown->FindWindow(wxID_CANCEL), nullptr);
        PressEscape(shown);
    });
    dialog.DoModal();
    // The member's CR LF comes back as a single line feed, and the tab is kept.
    EXPECT_EQ(first, "Manufacturer:\tAcme\nDevice ID:\t123");
    EXPECT_EQ(second, "PLV Disabled");
    EXPECT_FALSE(editable);
}

// Every control lies inside its window and single-line controls are as tall
// as GTK draws them, so nothing is clipped.
TEST_F(DialogsTest, EveryTemplateBuildsWithItsControlsInsideAndUnclipped)
{
    for (int id : {IDD_ABOUTBOX, IDD_TARNWELL, IDD_DEVICE_ID, IDD_PLV_INFORMATION, IDD_COM_PORT, IDD_SERIAL_PORTS,
                   IDD_QVXCONFIGURATION_FORM, IDD_HART_PAGE, IDD_ALARMS_PAGE, IDD_MODBUS_PAGE, IDD_PLV_PAGE}) {
        const DialogTemplate* dialog = FindDialogTemplate(id);
        ASSERT_NE(dialog, nullptr) << id;
        // A new host for each template; leaving the loop body destroys it together with the panel
        // and its controls.
        wxFrame host(nullptr, wxID_ANY, "host");
        auto* panel = new wxPanel(&host);
        BuildTemplateControls(panel, *dialog);
        const wxSize client = TemplateClientSize(*dialog);
        for (wxWindow* child : panel->GetChildren()) {
            const wxRect rect = child->GetRect();
            EXPECT_GE(rect.x, 0) << id << " " << child->GetId();
            EXPECT_GE(rect.y, 0) << id << " " << child->GetId();
            // GetRight is the last pixel inside the control. In a window 200 wide that is 199 at
            // the edge, and up to 201 passes, which leaves two pixels of tolerance.
            EXPECT_LE(rect.GetRight(), client.x + 1) << id << " " << child->GetId();
            EXPECT_LE(rect.GetBottom(), client.y + 1) << id << " " << child->GetId();
            if (dynamic_cast<wxTextCtrl*>(child) && !child->HasFlag(wxTE_MULTILINE)) {
                EXPECT_GE(rect.height, child->GetBestSize().y) << id << " " << child->GetId();
            }
        }
    }
}

TEST_F(DialogsTest, TemplateIdentifiersAreTheWindowIdentifiers)
{
    wxFrame host(nullptr, wxID_ANY, "host");
    auto* panel = new wxPanel(&host);
    BuildTemplateControls(panel, *FindDialogTemplate(IDD_DEVICE_ID));
    EXPECT_NE(panel->FindWindow(wxID_OK), nullptr);
    EXPECT_NE(panel->FindWindow(wxID_CANCEL), nullptr);
    for (int id : {IDC_ID_DEVICE_ID, IDC_ID_HW_MAJOR, IDC_ID_HW_MINOR, IDC_ID_TAG, IDC_ID_MODEL})
        EXPECT_NE(dynamic_cast<wxTextCtrl*>(FindControl(panel, id)), nullptr) << id;
    // Tab order is the template's: OK, Cancel, ID, major, tag, model, minor.
    std::vector<int> focusable;
    // Children are listed in the order they were created, which is also wx's tab order, so
    // BuildTemplateControls has to create them in the template's order. Labels drop out because
    // they take no focus.
    for (wxWindow* child : panel->GetChildren())
        if (child->AcceptsFocusFromKeyboard())
            focusable.push_back(child->GetId());
    EXPECT_EQ(focusable, (std::vector<int>{wxID_OK, wxID_CANCEL, IDC_ID_DEVICE_ID, IDC_ID_HW_MAJOR, IDC_ID_TAG,
                                           IDC_ID_MODEL, IDC_ID_HW_MINOR}));
}

// The About box and every program's --version name the same version.
TEST(AboutBox, ShowsTheProgramsVersion)
{
    const DialogTemplate* about = FindDialogTemplate(IDD_ABOUTBOX);
    ASSERT_NE(about, nullptr);
    // Counted so that a template without any version line fails too, as does one with two.
    int found = 0;
    // Searching backwards from position 0 can match only at the start, so a text with "Version "
    // further in is not taken.
    for (const ControlTemplate& control : about->controls)
        if (std::string(control.text).rfind("Version ", 0) == 0) {
            EXPECT_EQ(std::string(control.text), std::string("Version ") + QVX_VERSION);
            ++found;
        }
    EXPECT_EQ(found, 1);
}

}  // namespace
