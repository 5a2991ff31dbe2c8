// The configuration pages: the checks made when a field is left, the
// address arrows, the data exchange rules, the PLV pages of the HART page
// and the enable rules. (The page switch refused on a failed conversion is
// clicked for real in UiActionTest.cpp.)
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "res/Templates.h"
#include "ui/kit/CDisplayField.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/kit/WarningSound.h"
#include "ui/pages/CPageAlarms.h"
#include "ui/kit/CPropertySheet.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPageModbus.h"
#include "ui/pages/CPagePLV1.h"
#include "ui/pages/CPagePLV2.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// These indexes go straight to GetPropertyPage and SetActivePage, so they must follow the order in
// which the outer sheet holds its pages. The tests compare Page(kAlarms) and the like with the
// alarms pointer, so a changed order shows up as failures in many places.
constexpr int kHart = 0;
constexpr int kAlarms = 1;
constexpr int kModbus = 2;

// Runs the whole program for each test and drives its real pages. SetUp borrows the view and its
// three pages, message boxes gather in the base's m_boxes, and warning sounds go into a vector
// instead of being played. A test sets members or controls, moves data with UpdateData(false) to
// the controls or UpdateData(true) back, and then compares both sides.
class PagesTest : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        // A fatal failure here ends SetUp, and the test body is skipped, so nothing reads a view
        // that was not made.
        ASSERT_TRUE(Start());
        // The pages are disabled while an operation runs, and one runs at start-up. Most checks
        // need usable fields, so the program is brought to rest first.
        BecomeIdle();
        view = View();
        hart = view->Pages().m_pageHart;
        alarms = view->Pages().m_pageAlarms;
        modbus = view->Pages().m_pageModbus;
        // The lambda holds this fixture's address, so it may stay installed only as long as the
        // fixture lives. The former player is kept for TearDown to put back.
        m_previousPlayer = SetWavePlayer([this](int wave) { sounds.push_back(wave); });
    }

    void TearDown() override
    {
        SetWavePlayer(m_previousPlayer);
        RunningProgram::TearDown();
    }

    CPropertyPage* Page(int index) const { return view->Pages().m_sheet->GetPropertyPage(index); }

    // A page other than the first has no controls until it is shown, so this must run before
    // GetDlgItem is used on the Alarms or MODBUS page. A refused switch is recorded as a failure,
    // yet the page asked for is returned all the same.
    CPropertyPage* Show(int index)
    {
        EXPECT_TRUE(view->Pages().m_sheet->SetActivePage(index));
        return Page(index);
    }

    // Gives null when the id belongs to another kind of control. The MODBUS address is such a
    // case: it is a spin field and needs Spin below.
    static wxTextCtrl* Edit(CPropertyPage* page, int id) { return dynamic_cast<wxTextCtrl*>(page->GetDlgItem(id)); }
    static CSpinField* Spin(CPropertyPage* page, int id) { return dynamic_cast<CSpinField*>(page->GetDlgItem(id)); }

    // The text of an edit, or of a spin field (the address with its arrows).
    static wxString TextOf(wxWindow* field)
    {
        if (auto* spin = dynamic_cast<CSpinField*>(field))
            return spin->GetText();
        return dynamic_cast<wxTextCtrl*>(field)->GetValue();
    }
    // ChangeValue sends no text event, unlike SetValue, so a check seen afterwards comes from the
    // loss of focus or from UpdateData. It is not held to a limit on typed characters either,
    // which lets a test put "15" into the one-digit retries field.
    static void Type(wxWindow* field, const wxString& text)
    {
        if (auto* spin = dynamic_cast<CSpinField*>(field))
            spin->SetText(text);
        else
            dynamic_cast<wxTextCtrl*>(field)->ChangeValue(text);
    }

    // Tells the control it lost the focus, as GTK does when the user leaves it.
    static void LoseFocus(wxWindow* control)
    {
        // The event is handled inside this call, but the real focus does not move. A test that
        // cares where the focus ends up must set it elsewhere beforehand.
        wxFocusEvent lost(wxEVT_KILL_FOCUS, control->GetId());
        lost.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(lost);
    }

    // These pointers are borrowed from the running program and must not be deleted or used after
    // TearDown.
    CQVXConfigurationView* view = nullptr;
    CPageHart* hart = nullptr;
    CPageAlarms* alarms = nullptr;
    CPageModbus* modbus = nullptr;
    // The wave ids in the order they were asked for; a test that counts them clears the list
    // first.
    std::vector<int> sounds;

private:
    WavePlayer m_previousPlayer;
};

// Message, sound, corrected text and returned focus are separate columns because they do not go
// together. A delay of 300 brings a message and the focus but no sound and no correction, while an
// address of 0 brings a message and a correction but neither sound nor focus.
struct KillFocusCase {
    int page;
    int edit;
    const char* typed;
    const char* message;   // nullptr: no box
    bool sound;
    const char* shown;     // the field's text afterwards
    bool focusBack;        // the focus is put back into the field
};

// Retries and delays go to the nearest limit: 0 becomes 1, 15 becomes 9 and 121 becomes 120. An
// address out of range becomes 1 from either side, so 248 gives 1 and not 247. A text that is no
// byte fails in the conversion, before the range is looked at, so it stays in the field and the
// member keeps its value.
TEST_F(PagesTest, LeavingAFieldChecksItsRangeWithItsMessageSoundAndFocus)
{
    const char* kRetries = "Number of retries must be within the range 1-9";
    const char* kDelay = "Alarm delay must be within the range 0-120 seconds";
    const char* kAddress = "MODBUS address must be within the range 1-247";
    const char* kByte = "Enter an integer between 0 and 255.";
    // The rows share one running program, so their order matters to the member checks after the
    // loop. The 255 row leaves the second delay at 120, and the later 300 row must not change
    // that.
    const KillFocusCase cases[] = {
        {kHart, IDC_RETRIES, "0", kRetries, true, "1", true},
        {kHart, IDC_RETRIES, "15", kRetries, true, "9", true},     // only from a record: typing takes one digit
        {kHart, IDC_RETRIES, "9", nullptr, false, "9", false},
        {kAlarms, IDC_ALARM1_DELAY, "121", kDelay, true, "120", true},
        {kAlarms, IDC_ALARM2_DELAY, "255", kDelay, true, "120", true},
        {kAlarms, IDC_ALARM1_DELAY, "120", nullptr, false, "120", false},
        {kAlarms, IDC_ALARM2_DELAY, "300", kByte, false, "300", true},  // not a byte: the old value stays
        {kModbus, IDC_MODBUS_ADDRESS, "0", kAddress, false, "1", false},
        {kModbus, IDC_MODBUS_ADDRESS, "248", kAddress, false, "1", false},
        {kModbus, IDC_MODBUS_ADDRESS, "247", nullptr, false, "247", false},
        {kModbus, IDC_MODBUS_ADDRESS, "1", nullptr, false, "1", false},
    };
    for (const KillFocusCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.edit));
        CPropertyPage* page = Show(c.page);
        wxWindow* edit = page->GetDlgItem(c.edit);
        ASSERT_NE(edit, nullptr);
        // Cleared after the page switch, so that what is counted below comes from leaving the
        // field.
        m_boxes.boxes.clear();
        sounds.clear();
        Type(edit, c.typed);
        // The user went on to the tab strip.
        view->Pages().m_sheet->SetFocus();
        LoseFocus(edit);
        // Gives work that was put off until after the focus event time to finish before the
        // results are read.
        RunEventsFor(50);

        if (c.message) {
            // This must be fatal, since the next line reads the first box and there would be none
            // if the message were missing.
            ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message});
            EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(m_boxes.boxes.empty());
        }
        EXPECT_EQ(sounds, c.sound ? std::vector<int>{IDR_WAVE_WARNING} : std::vector<int>{});
        EXPECT_EQ(TextOf(edit), c.shown);
        EXPECT_EQ(wxWindow::FindFocus() == edit, c.focusBack);
        // A refused text would keep the page from being left.
        page->UpdateData(false);
    }
    // The last retries row typed 9, and the last address row typed 1. The members are read here
    // and not the texts, to show that the corrected values were really taken.
    EXPECT_EQ(hart->m_nRetries, 9u);
    EXPECT_EQ(alarms->m_nDelay1, 120);
    EXPECT_EQ(alarms->m_nDelay2, 120);   // 300 was refused
    EXPECT_EQ(modbus->m_nAddress, 1);
}

// UpdateData(false) copies the member into the control, and the one-digit limit must not cut the
// text on that way. Otherwise a record with 15 retries would appear to hold 1.
TEST_F(PagesTest, RetriesFieldTakesOneTypedDigitButShowsALongerNumberFromTheRecord)
{
    hart->m_nRetries = 15;
    hart->UpdateData(false);
    EXPECT_EQ(Edit(hart, IDC_RETRIES)->GetValue(), "15");
}

TEST_F(PagesTest, CheckOfAFieldLeftForAnotherPageBringsItsPageBack)
{
    Show(kAlarms);
    wxTextCtrl* edit = Edit(alarms, IDC_ALARM1_DELAY);
    edit->ChangeValue("121");
    // 121 is a byte, so the page can be left; its check follows the switch.
    Show(kModbus);
    // The event arrives when Alarms is already hidden. The check therefore has to switch the sheet
    // back before it can give the field the focus, and it still narrows 121 to 120.
    LoseFocus(edit);
    RunEventsFor(50);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Alarm delay must be within the range 0-120 seconds"});
    EXPECT_EQ(view->Pages().m_sheet->GetActivePage(), alarms);
    EXPECT_EQ(wxWindow::FindFocus(), edit);
    EXPECT_EQ(edit->GetValue(), "120");
}

// The address is an int, so that the table can be written with plain numbers; the test casts it to
// the byte the page keeps.
struct SpinCase {
    int address;
    int direction;   // +1 the right-hand arrow, -1 the left-hand one
    int result;
};

// The step is taken in a byte and the result is then limited to 1-247. From 250 the left arrow
// gives 249, which is cut to 247. From 0 it wraps to 255, which is also cut to 247, while 255 and
// the right arrow give 0, which is raised to 1.
TEST_F(PagesTest, AddressArrowsMoveByOneWithinOneTo247)
{
    const SpinCase cases[] = {
        {1, +1, 2}, {1, -1, 1}, {2, +1, 3}, {2, -1, 1}, {247, +1, 247}, {247, -1, 246},
        {100, +1, 101}, {100, -1, 99},
        // Byte arithmetic first, then the limits: 0 - 1 is 255, 255 + 1 is 0.
        {0, -1, 247}, {0, +1, 1}, {255, +1, 1}, {250, -1, 247},
    };
    Show(kModbus);
    CSpinField* spin = Spin(modbus, IDC_MODBUS_ADDRESS);
    ASSERT_NE(spin, nullptr);
    for (const SpinCase& c : cases) {
        // Only the member is set and the field's text is left from the row before. The step has to
        // start from the member for the result to be right.
        modbus->m_nAddress = static_cast<std::uint8_t>(c.address);
        spin->Step(c.direction);
        EXPECT_EQ(modbus->m_nAddress, c.result) << c.address << " " << c.direction;
        EXPECT_EQ(spin->GetText(), std::to_string(c.result));
    }
    // Many clicks one way still move the address: the arrows' own position
    // stops at its range's end, the address does not care.
    modbus->m_nAddress = 1;
    // Starting from 1, 150 steps must end at 151, with no step lost on the way.
    for (int i = 0; i < 150; ++i)
        spin->Step(+1);
    EXPECT_EQ(modbus->m_nAddress, 151);
    EXPECT_TRUE(m_boxes.boxes.empty());
}

// The step counts from the member, so 10 becomes 11 and the typed 50 is overwritten. Were the text
// taken first, the result would be 51.
TEST_F(PagesTest, AddressArrowsReplaceTextTypedButNotYetTaken)
{
    Show(kModbus);
    modbus->m_nAddress = 10;
    Spin(modbus, IDC_MODBUS_ADDRESS)->SetText("50");
    Spin(modbus, IDC_MODBUS_ADDRESS)->Step(+1);
    EXPECT_EQ(Spin(modbus, IDC_MODBUS_ADDRESS)->GetText(), "11");
}

// A box or list that cannot show a member's value must show no choice instead of a wrong one. What
// is taken back then is the empty choice, 0 for a check box and -1 for a list or a radio group,
// and not the odd value that was put in.
TEST_F(PagesTest, ValuesTheControlsCannotShowAreShownAsNothingAndTakenBackSo)
{
    Show(kAlarms);
    alarms->m_bNoHart1 = 5;
    // The first index is the condition and the second the alarm, both from zero, so this is the
    // third condition of alarm 2. The box read below at IDC_ALARM2_CONDITION + 2 is the same one.
    alarms->m_bCondition[2][1] = -1;
    alarms->m_bFailSafe2 = 1;
    alarms->UpdateData(false);
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(alarms->GetDlgItem(IDC_ALARM1_NO_HART))->GetValue());
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(alarms->GetDlgItem(IDC_ALARM2_CONDITION + 2))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(alarms->GetDlgItem(IDC_ALARM2_FAIL_SAFE))->GetValue());
    // The check box members are already 0 here, although no UpdateData(true) has run: showing the
    // odd values was enough to replace them.
    EXPECT_EQ(alarms->m_bNoHart1, 0);
    EXPECT_EQ(alarms->m_bCondition[2][1], 0);

    Show(kModbus);
    modbus->m_nBaudIndex = 5;
    modbus->m_nParityIndex = 3;
    modbus->m_nWordOrderRadio = 1;
    modbus->m_nFailResponseRadio = 3;
    modbus->UpdateData(false);
    EXPECT_EQ(dynamic_cast<wxChoice*>(modbus->GetDlgItem(IDC_BAUD_RATE))->GetStringSelection(), "9600");
    EXPECT_EQ(dynamic_cast<wxChoice*>(modbus->GetDlgItem(IDC_PARITY))->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(modbus->GetDlgItem(IDC_WORD_ORDER_SWAPPED))->GetValue());
    for (int id : {IDC_FAIL_HOLD_LAST, IDC_FAIL_PRESET, IDC_FAIL_NAN})
        EXPECT_FALSE(dynamic_cast<wxRadioButton*>(modbus->GetDlgItem(id))->GetValue()) << id;

    // Index 5 and radio 1 are real choices and survive the round trip; parity 3 and fail response
    // 3 come back as -1.
    ASSERT_TRUE(modbus->UpdateData(true));
    EXPECT_EQ(modbus->m_nBaudIndex, 5);
    EXPECT_EQ(modbus->m_nParityIndex, -1);
    EXPECT_EQ(modbus->m_nWordOrderRadio, 1);
    EXPECT_EQ(modbus->m_nFailResponseRadio, -1);

    // A choice made afterwards is taken as usual.
    dynamic_cast<wxRadioButton*>(modbus->GetDlgItem(IDC_FAIL_NAN))->SetValue(true);
    ASSERT_TRUE(modbus->UpdateData(true));
    EXPECT_EQ(modbus->m_nFailResponseRadio, 2);
}

// The members hold positions in these lists, as in the test above where baud index 5 shows 9600.
// An item moved or inserted would give a stored number another meaning.
TEST_F(PagesTest, ListsHoldTheirItemsInTheDesignedOrder)
{
    Show(kModbus);
    auto items = [this](int id) {
        std::vector<std::string> list;
        for (const wxString& item : dynamic_cast<wxChoice*>(modbus->GetDlgItem(id))->GetStrings())
            list.push_back(item.utf8_string());
        return list;
    };
    EXPECT_EQ(items(IDC_BAUD_RATE), (std::vector<std::string>{"300", "600", "1200", "2400", "4800", "9600", "19200"}));
    EXPECT_EQ(items(IDC_PARITY), (std::vector<std::string>{"None", "Odd", "Even"}));
}

struct ConversionCase {
    int page;
    int edit;
    const char* typed;
    const char* message;
};

TEST_F(PagesTest, FailedConversionShowsItsMessageFocusesTheFieldAndLeavesLaterMembers)
{
    const ConversionCase cases[] = {
        {kHart, IDC_RETRIES, "", "Enter a positive integer."},
        {kAlarms, IDC_ALARM1_DELAY, "256", "Enter an integer between 0 and 255."},
        {kModbus, IDC_MODBUS_ADDRESS, "x", "Enter an integer between 0 and 255."},
        {kModbus, IDC_PRESET_VALUE, "abc", "Enter a number."},
        // Not a finite single-precision number: the device would get inf or nan.
        {kModbus, IDC_PRESET_VALUE, "1e39", "Enter a number."},
        {kModbus, IDC_PRESET_VALUE, "-3.5e38", "Enter a number."},
        {kModbus, IDC_PRESET_VALUE, "inf", "Enter a number."},
        {kModbus, IDC_PRESET_VALUE, "nan", "Enter a number."},
    };
    // Both pages are shown once so that their controls exist; each row below writes to boxes on
    // all three pages, whichever page it tests.
    Show(kAlarms);
    Show(kModbus);
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.typed);
        CPropertyPage* page = Show(c.page);
        // Members after the failing field: their boxes say otherwise.
        hart->m_bPLV2Enabled = 0;
        alarms->m_bNoHart2 = 0;
        modbus->m_nWordOrderRadio = 0;
        modbus->m_fPreset = 2.5f;
        for (CPropertyPage* any : {Page(kHart), Page(kAlarms), Page(kModbus)})
            any->UpdateData(false);
        // SetValue on these controls sends no event, so the members stay at 0 until
        // UpdateData(true) would take the new state.
        dynamic_cast<wxCheckBox*>(hart->GetDlgItem(IDC_PLV2_ENABLED))->SetValue(true);
        dynamic_cast<wxCheckBox*>(alarms->GetDlgItem(IDC_ALARM2_NO_HART))->SetValue(true);
        dynamic_cast<wxRadioButton*>(modbus->GetDlgItem(IDC_WORD_ORDER_SWAPPED))->SetValue(true);
        Type(page->GetDlgItem(c.edit), c.typed);
        m_boxes.boxes.clear();

        EXPECT_FALSE(page->UpdateData(true));
        ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(wxWindow::FindFocus(), page->GetDlgItem(c.edit));
        EXPECT_EQ(hart->m_bPLV2Enabled, 0);
        EXPECT_EQ(alarms->m_bNoHart2, 0);
        EXPECT_EQ(modbus->m_nWordOrderRadio, 0);
        EXPECT_EQ(modbus->m_fPreset, 2.5f);
        // The members still hold good values, so this replaces the refused text and lets the next
        // row change the page.
        page->UpdateData(false);
    }
}

// The texts follow the rules of %g with six significant digits. 1234567 has exponent 6 and turns
// to the exponent form, while 0.0001 has exponent -4 and is still written out.
TEST_F(PagesTest, PresetIsShownInItsShortestSixDigitForm)
{
    Show(kModbus);
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"}, {2.5f, "2.5"}, {-12.345678f, "-12.3457"}, {1234567.0f, "1.23457e+06"}, {0.0001f, "0.0001"},
    };
    for (const auto& [value, text] : cases) {
        modbus->m_fPreset = value;
        modbus->UpdateData(false);
        EXPECT_EQ(Edit(modbus, IDC_PRESET_VALUE)->GetValue(), text);
    }
}

// Shows the PLV 2 page once, so that its controls exist, and goes back.
void MakePLV2Page(CPageHart* hart)
{
    // The page in front is remembered, so that a test finds the same PLV page selected after this
    // call as before.
    CPropertyPage* showing = hart->m_plvSheet->GetActivePage();
    hart->m_plvSheet->SetActivePage(hart->m_pagePLV2);
    hart->m_plvSheet->SetActivePage(showing);
}

// Pages get their controls late, and code that looks up a field must know when. At the start PLV 1
// has its controls and PLV 2 does not, although both tabs are already there.
TEST_F(PagesTest, HartPageMakesPLV1AtItsFirstActivationAndPLV2WhenFirstShown)
{
    ASSERT_NE(hart->m_plvSheet, nullptr);
    EXPECT_EQ(hart->m_plvSheet->GetPageCount(), 2u);
    EXPECT_EQ(hart->m_plvSheet->GetPageText(0), "PLV 1");
    EXPECT_EQ(hart->m_plvSheet->GetPageText(1), "PLV 2");
    EXPECT_TRUE(hart->m_pagePLV1->HasControls());
    EXPECT_FALSE(hart->m_pagePLV2->HasControls());
    EXPECT_EQ(hart->m_plvSheet->GetActivePage(), hart->m_pagePLV1);
    EXPECT_EQ(hart->SelectedPLV(), 1);
    hart->m_plvSheet->SetActivePage(hart->m_pagePLV2);
    EXPECT_TRUE(hart->m_pagePLV2->HasControls());
    EXPECT_EQ(hart->SelectedPLV(), 2);
    hart->m_plvSheet->SetActivePage(hart->m_pagePLV1);
    // The other pages get their controls when they are first shown.
    EXPECT_FALSE(alarms->HasControls());
    EXPECT_FALSE(modbus->HasControls());
    Show(kAlarms);
    EXPECT_TRUE(alarms->HasControls());
    // The inner sheet lies over the tab area, with the room the form has
    // beyond its template (there is some: the frame keeps room for a scroll bar).
    const wxRect area = hart->GetDlgItem(IDC_PLV_TAB_AREA)->GetRect();
    const wxRect sheet = hart->m_plvSheet->GetRect();
    EXPECT_EQ(sheet.GetPosition(), area.GetPosition());
    EXPECT_EQ(sheet.height, area.height);
    EXPECT_GE(sheet.width, area.width);
    // The extra width of the inner sheet must equal what the real form has beyond its template, so
    // the comparison needs no fixed number of pixels.
    EXPECT_EQ(sheet.width - area.width, View()->GetForm()->GetSize().x -
                                            TemplateClientSize(*FindDialogTemplate(IDD_QVXCONFIGURATION_FORM)).x);
}

// Each channel has a field and a label, and the count of 32 shown windows stands for 16 channels
// with both. The two enable boxes must act on their own PLV page and leave the other at its count.
TEST_F(PagesTest, PLVEnableBoxesShowOrHideTheChannelFieldsAtOnce)
{
    Show(kHart);
    // The PLV 2 page is looked into while it is behind PLV 1, and its fields must exist by then.
    MakePLV2Page(hart);
    hart->m_bPLV1Enabled = 1;
    hart->m_bPLV2Enabled = 1;
    hart->UpdateData(false);
    hart->RefreshHartPage();
    // Setting a check box from code sends no event, so the click is sent by hand. The event
    // carries the new state in its int, where IsChecked reads it.
    auto click = [this](int id, bool ticked) {
        auto* box = dynamic_cast<wxCheckBox*>(hart->GetDlgItem(id));
        box->SetValue(ticked);
        wxCommandEvent clicked(wxEVT_CHECKBOX, id);
        clicked.SetEventObject(box);
        clicked.SetInt(ticked);
        box->GetEventHandler()->ProcessEvent(clicked);
    };
    // IsShown tells a window's own state and not whether its parents are visible, so the fields of
    // the PLV page behind can be counted too.
    auto shows = [](CPropertyPage* page) {
        int fields = 0;
        for (int k = 0; k < PLV_CHANNELS; ++k)
            fields += page->GetDlgItem(IDC_CHANNEL_FIELD + k)->IsShown() + page->GetDlgItem(IDC_CHANNEL_LABEL + k)->IsShown();
        return fields;
    };
    // A hidden label gives an empty text, so one comparison covers both its visibility and its
    // wording.
    auto disabledText = [](CPropertyPage* page) {
        wxWindow* label = page->GetDlgItem(IDC_PLV_DISABLED);
        return label->IsShown() ? label->GetLabel() : wxString();
    };
    EXPECT_EQ(shows(hart->m_pagePLV1), 32);
    EXPECT_EQ(disabledText(hart->m_pagePLV1), "");

    click(IDC_PLV1_ENABLED, false);
    EXPECT_EQ(hart->m_bPLV1Enabled, 0);
    EXPECT_EQ(shows(hart->m_pagePLV1), 0);
    EXPECT_EQ(disabledText(hart->m_pagePLV1), "PLV 1 Disabled");
    EXPECT_EQ(shows(hart->m_pagePLV2), 32);

    click(IDC_PLV2_ENABLED, false);
    EXPECT_EQ(disabledText(hart->m_pagePLV2), "PLV 2 Disabled");
    click(IDC_PLV1_ENABLED, true);
    EXPECT_EQ(shows(hart->m_pagePLV1), 32);
    EXPECT_EQ(disabledText(hart->m_pagePLV1), "");
    // Nothing reaches the record before it is taken.
    EXPECT_EQ(view->GetDocument()->m_bPLV2Disabled, 0);
}

TEST_F(PagesTest, ChannelFieldsOnlyDisplay)
{
    MakePLV2Page(hart);
    // The casts give both pages one common type, which the braced list needs. Channel 3 stands for
    // the others.
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(hart->m_pagePLV1), static_cast<CPropertyPage*>(hart->m_pagePLV2)}) {
        auto* field = dynamic_cast<CDisplayField*>(page->GetDlgItem(IDC_CHANNEL_FIELD + 3));
        ASSERT_NE(field, nullptr);
        EXPECT_FALSE(field->IsEditable());
        EXPECT_FALSE(field->AcceptsFocusFromKeyboard());
        EXPECT_TRUE(field->IsEnabled());   // enabled, so the texts are not greyed
    }
}

TEST_F(PagesTest, WhileBusyOnlyThePLVTabsOfTheHartPageStayUsable)
{
    // The operation is only marked as running; the page state has to follow from this number.
    view->Engine().m_nOperation = OP_MONITOR;
    Show(kHart);
    hart->RefreshHartPage();
    for (int id : {IDC_RETRIES, IDC_PLV1_ENABLED, IDC_PLV2_ENABLED})
        EXPECT_FALSE(hart->GetDlgItem(id)->IsEnabled()) << id;
    // Disabling a window in wxWidgets disables its children too. The HART page must stay enabled
    // itself and disable its fields one by one, or its PLV tabs would be dead.
    EXPECT_TRUE(hart->IsEnabled());
    EXPECT_TRUE(hart->m_plvSheet->IsEnabled());
    EXPECT_TRUE(hart->m_plvSheet->SetActivePage(1));
    EXPECT_EQ(hart->SelectedPLV(), 2);

    EXPECT_FALSE(Show(kAlarms)->IsEnabled());
    EXPECT_FALSE(Show(kModbus)->IsEnabled());

    // No refresh is called after this: showing a page again must be enough for it to take up the
    // idle state. The PLV tab chosen while busy stays selected.
    view->Engine().m_nOperation = OP_IDLE;
    EXPECT_TRUE(Show(kAlarms)->IsEnabled());
    Show(kHart);
    EXPECT_TRUE(hart->GetDlgItem(IDC_RETRIES)->IsEnabled());
    EXPECT_EQ(hart->SelectedPLV(), 2);
}

}  // namespace
