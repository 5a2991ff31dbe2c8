// The transfers between the pages, the record and the panel: what
// PagesToRecord stores, what UpdateStatusDisplay and RecordToPages show, and
// what CheckRecord narrows, in which order and with which boxes.
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "ui/kit/CDisplayField.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/MessageBoxes.h"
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
#include <wx/textctrl.h>

#include <cstring>

namespace {

// Positions of the pages in the main sheet, as Show hands them to SetActivePage; they have to
// follow the order in which the sheet holds its pages.
constexpr int kHart = 0;
constexpr int kAlarms = 1;
constexpr int kModbus = 2;

// Gives each test a started, idle program with shortcuts to its view, record and pages. Message
// boxes and warning sounds are recorded, so a test can also assert that none came.
class RecordTransfersTest : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        ASSERT_TRUE(Start());
        // A refresh during an operation greys the showing page, so the tests begin idle.
        BecomeIdle();
        view = View();
        doc = view->GetDocument();
        hart = view->Pages().m_pageHart;
        alarms = view->Pages().m_pageAlarms;
        modbus = view->Pages().m_pageModbus;
        // Boxes from the start of the program must not count in a test's list.
        m_boxes.boxes.clear();
        // The player captures this fixture, so the one it replaces is kept and put back in
        // TearDown; otherwise a later sound would reach a destroyed object.
        m_previousPlayer = SetWavePlayer([this](int wave) { sounds.push_back(wave); });
    }

    void TearDown() override
    {
        SetWavePlayer(m_previousPlayer);
        RunningProgram::TearDown();
    }

    // A failed assertion leaves only this function, not the test that called it; the test goes on
    // with the old page showing.
    void Show(int index) { ASSERT_TRUE(view->Pages().m_sheet->SetActivePage(index)); }

    wxString FormText(int id) const { return FieldText(FindControl(view->GetForm(), id)); }
    wxWindow* Control(CPropertyPage* page, int id) const { return page->GetDlgItem(id); }

    // These point into the running program's window and document. They are set in SetUp after
    // Start, and the fixture does not delete them.
    CQVXConfigurationView* view = nullptr;
    CQVXConfigurationDoc* doc = nullptr;
    CPageHart* hart = nullptr;
    CPageAlarms* alarms = nullptr;
    CPageModbus* modbus = nullptr;
    std::vector<int> sounds;

private:
    WavePlayer m_previousPlayer;
};

TEST_F(RecordTransfersTest, PagesAndTagBoxGoIntoTheRecordFieldByField)
{
    // Showing the alarms page and then the HART page leaves HART in front. Its values will
    // therefore be read from its controls, those of the other two pages from their members.
    Show(kAlarms);
    Show(kHart);
    hart->m_nRetries = 7;
    hart->m_bPLV1Enabled = 1;
    hart->m_bPLV2Enabled = 0;
    alarms->m_bFailSafe1 = 1;
    alarms->m_bFailSafe2 = 0;
    alarms->m_nDelay1 = 30;
    alarms->m_nDelay2 = 120;
    alarms->m_bNoHart1 = 1;
    alarms->m_bNoHart2 = 0;
    // A row is a condition, a column an alarm. Row i stands for bit 0x02 << i in the record, so
    // rows 0 and 3 of the first column give 0x02 and 0x10 for alarm 1.
    const int conditions[5][2] = {{1, 0}, {0, 1}, {0, 1}, {1, 0}, {0, 1}};
    // The bytes are copied as they are, so the page's array has to keep the element type and shape
    // of this one.
    std::memcpy(alarms->m_bCondition, conditions, sizeof conditions);
    modbus->m_nAddress = 17;
    modbus->m_nBaudIndex = 2;
    modbus->m_nParityIndex = 1;
    modbus->m_fPreset = 2.5f;
    modbus->m_nWordOrderRadio = 1;
    modbus->m_nFailResponseRadio = 1;
    // Puts the HART members into the controls of the showing page. Without it PagesToRecord would
    // read the old control contents back over the values set above.
    hart->UpdateData(false);
    dynamic_cast<wxTextCtrl*>(FindControl(view->GetForm(), IDC_TAG))->ChangeValue("AB");

    view->PagesToRecord();
    EXPECT_EQ(doc->m_nHartRetries, 7);
    // The pages hold "enabled" and the record "disabled", so the two flags change their sense on
    // the way: 1 becomes 0 and 0 becomes 1.
    EXPECT_EQ(doc->m_bPLV1Disabled, 0);
    EXPECT_EQ(doc->m_bPLV2Disabled, 1);
    // The fail-safe box is bit 0x80 of the mode byte, and the other bits are stored as zero.
    EXPECT_EQ(doc->m_nAlarm1Mode, 0x80);
    EXPECT_EQ(doc->m_nAlarm2Mode, 0x00);
    EXPECT_EQ(doc->m_nAlarm1Delay, 30);
    EXPECT_EQ(doc->m_nAlarm2Delay, 120);
    EXPECT_EQ(doc->m_nAlarm1Conditions, 0x80 | 0x02 | 0x10);   // No HART, Broken Wire, Input Saturated
    EXPECT_EQ(doc->m_nAlarm2Conditions, 0x04 | 0x08 | 0x20);   // Hardware Error, Bad Configuration, Out of Table Range
    EXPECT_EQ(doc->m_nModbusAddress, 17);
    EXPECT_EQ(doc->m_nBaudRate, 2);
    EXPECT_EQ(doc->m_nParity, 1);
    EXPECT_EQ(doc->m_nWordOrder, 0);   // "Swapped MSW"
    EXPECT_EQ(doc->m_nFailResponse, 1);
    EXPECT_EQ(doc->m_fPresetValue, 2.5f);
    // Nine bytes are compared: the two letters, six blanks that pad the tag to eight, and the
    // closing zero.
    EXPECT_EQ(std::string(doc->m_szTag, 9), std::string("AB      \0", 9));
    // The box keeps the padded tag until the next display refresh.
    EXPECT_EQ(FormText(IDC_TAG), "AB      ");
    view->UpdateStatusDisplay();
    EXPECT_EQ(FormText(IDC_TAG), "AB");
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(RecordTransfersTest, ShowingPageIsTakenFromItsControlsTheOthersFromTheirMembers)
{
    Show(kModbus);
    // The control is changed and the page member is not, so a stored 1 can only have come from the
    // control.
    dynamic_cast<wxRadioButton*>(Control(modbus, IDC_WORD_ORDER_STANDARD))->SetValue(true);
    dynamic_cast<wxChoice*>(Control(modbus, IDC_BAUD_RATE))->SetSelection(wxNOT_FOUND);
    dynamic_cast<wxChoice*>(Control(modbus, IDC_PARITY))->SetSelection(wxNOT_FOUND);
    hart->m_nRetries = 4;   // the HART page's controls still say 3
    view->PagesToRecord();
    EXPECT_EQ(doc->m_nWordOrder, 1);   // "Standard LSW"
    EXPECT_EQ(doc->m_nHartRetries, 4);
    // No selection is stored as 255, which the check turns into 9600 for
    // the baud rate and leaves for the parity; the list keeps showing none.
    EXPECT_EQ(doc->m_nBaudRate, 5);
    EXPECT_EQ(doc->m_nParity, 255);
    // The member holds -1 for no selection, which becomes 255 in the record's byte. The check
    // corrects the record alone and leaves this index untouched.
    EXPECT_EQ(modbus->m_nBaudIndex, -1);
    EXPECT_EQ(dynamic_cast<wxChoice*>(Control(modbus, IDC_BAUD_RATE))->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(RecordTransfersTest, FailedConversionOnTheShowingPageDoesNotStopTheTransfer)
{
    Show(kModbus);
    modbus->m_fPreset = 1.5f;
    // Brings 1.5 into the control first, so that member and control agree before the invalid text
    // goes in. The member then still has 1.5 when the conversion fails.
    modbus->UpdateData(false);
    dynamic_cast<CSpinField*>(Control(modbus, IDC_MODBUS_ADDRESS))->SetText("33");
    dynamic_cast<wxTextCtrl*>(Control(modbus, IDC_PRESET_VALUE))->ChangeValue("abc");
    dynamic_cast<wxRadioButton*>(Control(modbus, IDC_FAIL_NAN))->SetValue(true);
    // This page is not showing, so its member goes straight into the record. The box for it proves
    // that the check still runs after the failed conversion.
    alarms->m_nDelay1 = 121;
    view->PagesToRecord();
    // The address comes before the preset, the fail response after it.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"Enter a number.", "Alarm 1 delay > 120, set to 0 seconds."}));
    // The controls are read in order until the preset fails. The address before it arrives as 33,
    // the preset keeps its old 1.5, and the fail response after it stays 0 although the NaN button
    // was ticked.
    EXPECT_EQ(doc->m_nModbusAddress, 33);
    EXPECT_EQ(doc->m_fPresetValue, 1.5f);
    EXPECT_EQ(doc->m_nFailResponse, 0);
    EXPECT_EQ(doc->m_nAlarm1Delay, 0);
}

// One row of the check: the four values going in, the boxes expected in their order, and the four
// values that must be left afterwards.
struct CheckCase {
    std::uint8_t delay1, delay2, address, baud;
    std::vector<std::string> boxes;
    std::uint8_t delay1After, delay2After, addressAfter, baudAfter;
};

TEST_F(RecordTransfersTest, CheckRecordNarrowsDelaysAddressAndBaudRateInItsOrder)
{
    const std::string d1 = "Alarm 1 delay > 120, set to 0 seconds.";
    const std::string d2 = "Alarm 2 delay > 120, set to 0 seconds.";
    const std::string ad = "MODBUS address > 247, set to 1.";
    // The limits themselves pass: 120 for a delay, 247 for the address, 6 for the baud rate. One
    // more gives 0, 1 and 5, the baud rate without a box. Address 0 is kept. The last row breaks
    // all four limits and gives three boxes, in the order delay 1, delay 2, address.
    const CheckCase cases[] = {
        {120, 120, 247, 6, {}, 120, 120, 247, 6},
        {121, 0, 1, 5, {d1}, 0, 0, 1, 5},
        {0, 121, 1, 5, {d2}, 0, 0, 1, 5},
        {0, 0, 248, 5, {ad}, 0, 0, 1, 5},
        {0, 0, 0, 5, {}, 0, 0, 0, 5},
        {0, 0, 1, 7, {}, 0, 0, 1, 5},
        {0, 0, 1, 255, {}, 0, 0, 1, 5},
        {200, 255, 250, 9, {d1, d2, ad}, 0, 0, 1, 5},
    };
    Show(kModbus);
    for (const CheckCase& c : cases) {
        // Names the failing row by its expected boxes; rows that expect none look alike in the
        // trace.
        SCOPED_TRACE(::testing::PrintToString(c.boxes));
        // Page and record start with the same value. CheckRecord is called on its own here, so any
        // change in the page must come from its own refresh.
        doc->m_nAlarm1Delay = alarms->m_nDelay1 = c.delay1;
        doc->m_nAlarm2Delay = alarms->m_nDelay2 = c.delay2;
        doc->m_nModbusAddress = modbus->m_nAddress = c.address;
        doc->m_nBaudRate = c.baud;
        // The index differs from every baud rate in the table, so finding 3 afterwards shows that
        // the check did not write it.
        modbus->m_nBaudIndex = 3;
        // These four have to come out exactly as set here; the check does not test them.
        doc->m_nParity = 3;
        doc->m_nWordOrder = 7;
        doc->m_nFailResponse = 9;
        doc->m_nHartRetries = 0;
        m_boxes.boxes.clear();

        view->CheckRecord();
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        for (const RecordedBox& box : m_boxes.boxes)
            EXPECT_EQ(box.type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_EQ(doc->m_nAlarm1Delay, c.delay1After);
        EXPECT_EQ(doc->m_nAlarm2Delay, c.delay2After);
        EXPECT_EQ(doc->m_nModbusAddress, c.addressAfter);
        EXPECT_EQ(doc->m_nBaudRate, c.baudAfter);
        // The pages follow the record, but for the list's index.
        EXPECT_EQ(alarms->m_nDelay1, c.delay1After);
        EXPECT_EQ(alarms->m_nDelay2, c.delay2After);
        EXPECT_EQ(modbus->m_nAddress, c.addressAfter);
        EXPECT_EQ(modbus->m_nBaudIndex, 3);
        // The MODBUS page is showing, so the corrected address has to be in its control too, not
        // just in the member.
        EXPECT_EQ(dynamic_cast<CSpinField*>(Control(modbus, IDC_MODBUS_ADDRESS))->GetText(),
                  std::to_string(c.addressAfter));
        // Nothing else is range-tested.
        EXPECT_EQ(doc->m_nParity, 3);
        EXPECT_EQ(doc->m_nWordOrder, 7);
        EXPECT_EQ(doc->m_nFailResponse, 9);
        EXPECT_EQ(doc->m_nHartRetries, 0);
    }
    // The corrections above are told by boxes alone; no warning sound goes with them.
    EXPECT_TRUE(sounds.empty());
}

// The raw numbers as the record holds them, and the whole text they must give. The year counts
// from 1900, so 112 is 2012.
struct DeviceInfoCase {
    std::uint32_t id;
    std::uint16_t hw;
    std::uint32_t fw;
    std::uint8_t day, month, year;
    const char* text;
};

TEST_F(RecordTransfersTest, DeviceInfoShowsIdentityRevisionsAndTheProgrammedDate)
{
    // The ID is shown as a signed number, so 0xFFFFFFFF reads -1. Revisions are split by byte:
    // 0x0203 gives 2.3, and 0x010207 gives 1.2.07 with two digits in the last part. Each part of
    // the date is replaced on its own: month 13 becomes October while day 15 and year 2012 stay.
    // The years 70 and 138 still pass, 60 and 139 do not. 31 February becomes 3 March in 2011 but
    // 2 March in the leap year 2012.
    const DeviceInfoCase cases[] = {
        {1234567, 0x0203, 0x010207, 7, 3, 112, "Device ID: 1234567\r\r\nHW Rev: 2.3\r\r\nSW Rev: 1.2.07\r\r\nProg Date: 07 Mar 2012"},
        {0xFFFFFFFF, 0xFF00, 0x0A0B63, 31, 12, 138, "Device ID: -1\r\r\nHW Rev: 255.0\r\r\nSW Rev: 10.11.99\r\r\nProg Date: 31 Dec 2038"},
        // Out of the readable range: 2006, October, the 26th.
        {0, 0, 0, 7, 3, 60, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 07 Mar 2006"},
        {0, 0, 0, 7, 3, 139, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 07 Mar 2006"},
        {0, 0, 0, 15, 13, 112, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 15 Oct 2012"},
        {0, 0, 0, 0, 3, 112, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 26 Mar 2012"},
        {0, 0, 0, 32, 0, 0, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 26 Oct 2006"},
        // Impossible dates run on into the next month.
        {0, 0, 0, 31, 2, 111, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 03 Mar 2011"},
        {0, 0, 0, 31, 2, 112, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 02 Mar 2012"},
        {0, 0, 0, 31, 4, 70, "Device ID: 0\r\r\nHW Rev: 0.0\r\r\nSW Rev: 0.0.00\r\r\nProg Date: 01 May 1970"},
    };
    for (const DeviceInfoCase& c : cases) {
        doc->m_dwDeviceId = c.id;
        doc->m_wHwRevision = c.hw;
        doc->m_dwFwRevision = c.fw;
        doc->m_nProgDay = c.day;
        doc->m_nProgMonth = c.month;
        doc->m_nProgYear = c.year;
        view->UpdateStatusDisplay();
        EXPECT_EQ(view->Panel().m_strDeviceInfo, c.text);
        // The panel's string keeps its own line ends, and only the text in the control has the
        // native ones.
        EXPECT_EQ(FormText(IDC_DEVICE_INFO), ToNativeLineEnds(c.text));
    }
}

TEST_F(RecordTransfersTest, TagIsShownWithoutTrailingBlanksAndEndsAtAZeroByte)
{
    // Each literal gives at least the eight bytes copied below. Trailing blanks go, but a tag of
    // blanks alone keeps one, and leading or inner blanks stay. Byte 0xC4 is one character in the
    // record and becomes a Unicode letter on the screen.
    const std::pair<const char*, const char*> cases[] = {
        {"ABCDEFGH", "ABCDEFGH"}, {"AB      ", "AB"}, {"  X     ", "  X"}, {"        ", " "},
        {"A B     ", "A B"}, {"AB\0CD   ", "AB"}, {"\0       ", ""}, {"\xC4RGER   ", "\u00C4RGER"},
    };
    for (const auto& [bytes, shown] : cases) {
        // Copied by length, since a zero byte inside the tag would end a string copy early and
        // leave bytes of the previous case behind.
        std::memcpy(doc->m_szTag, bytes, 8);
        doc->m_szTag[8] = 0;
        view->UpdateStatusDisplay();
        EXPECT_EQ(view->Panel().m_strTag, wxString::FromUTF8(shown));
        EXPECT_EQ(FormText(IDC_TAG), wxString::FromUTF8(shown));
    }
    // Back again byte for byte, the padding restored.
    dynamic_cast<wxTextCtrl*>(FindControl(view->GetForm(), IDC_TAG))->ChangeValue(wxString::FromUTF8("\u00C4\u20AC"));
    view->PagesToRecord();
    // The letter goes back to its single byte 0xC4. The euro sign has no byte in the tag's
    // character set and becomes a question mark, and six blanks fill the rest.
    EXPECT_EQ(std::string(doc->m_szTag, 8), "\xC4?      ");
}

TEST_F(RecordTransfersTest, RecordGoesIntoThePageMembersAndTheShowingPage)
{
    doc->m_nHartRetries = 15;
    doc->m_bPLV1Disabled = 1;
    doc->m_bPLV2Disabled = 0;
    doc->m_nAlarm1Mode = 0x7F;   // bits without a box are not shown
    doc->m_nAlarm1Delay = 200;
    // Besides No HART, 0x04 and 0x20 tick rows 1 and 4 of the conditions; the bits of 0x41 belong
    // to no box.
    doc->m_nAlarm1Conditions = 0x80 | 0x04 | 0x20 | 0x41;
    doc->m_nAlarm2Mode = 0x80;
    doc->m_nAlarm2Delay = 5;
    doc->m_nAlarm2Conditions = 0x02 | 0x08 | 0x10;
    doc->m_nModbusAddress = 250;
    doc->m_nBaudRate = 9;
    doc->m_nWordOrder = 1;
    doc->m_nParity = 3;
    doc->m_nFailResponse = 2;
    doc->m_fPresetValue = -7.25f;
    view->UpdateStatusDisplay();

    EXPECT_EQ(hart->m_nRetries, 15u);
    // The flags are turned round in this direction as well: disabled 1 clears the enabled box.
    EXPECT_EQ(hart->m_bPLV1Enabled, 0);
    EXPECT_EQ(hart->m_bPLV2Enabled, 1);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(Control(hart, IDC_RETRIES))->GetValue(), "15");
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(Control(hart, IDC_PLV1_ENABLED))->GetValue());
    // Only bit 0x80 of the mode decides this box, so 0x7F leaves it clear.
    EXPECT_EQ(alarms->m_bFailSafe1, 0);
    EXPECT_EQ(alarms->m_nDelay1, 200);
    EXPECT_EQ(alarms->m_bNoHart1, 1);
    // Alarm 1 has rows 1 and 4 from 0x04 and 0x20; alarm 2 has rows 0, 2 and 3 from 0x02, 0x08 and
    // 0x10.
    const int conditions[5][2] = {{0, 1}, {1, 0}, {0, 1}, {0, 1}, {1, 0}};
    for (int i = 0; i < 5; ++i)
        for (int a = 0; a < 2; ++a)
            EXPECT_EQ(alarms->m_bCondition[i][a], conditions[i][a]) << i << " " << a;
    EXPECT_EQ(alarms->m_bFailSafe2, 1);
    EXPECT_EQ(alarms->m_bNoHart2, 0);
    EXPECT_EQ(modbus->m_nAddress, 250);
    // The member takes the stored 9 as it is, although the list has no such entry; the control
    // then shows no selection.
    EXPECT_EQ(modbus->m_nBaudIndex, 9);
    EXPECT_EQ(modbus->m_nWordOrderRadio, 0);
    EXPECT_EQ(modbus->m_nParityIndex, 3);
    EXPECT_EQ(modbus->m_nFailResponseRadio, 2);
    EXPECT_EQ(modbus->m_fPreset, -7.25f);
    // Nothing was checked: a delay of 200 and an address of 250 show as they are.
    EXPECT_TRUE(m_boxes.boxes.empty());

    // The other pages load their controls when shown.
    Show(kAlarms);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(Control(alarms, IDC_ALARM1_DELAY))->GetValue(), "200");
    // Offset 1 is the second condition's box for alarm 1, set by bit 0x04.
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(Control(alarms, IDC_ALARM1_CONDITION + 1))->GetValue());
    Show(kModbus);
    EXPECT_EQ(dynamic_cast<wxChoice*>(Control(modbus, IDC_BAUD_RATE))->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dynamic_cast<wxChoice*>(Control(modbus, IDC_PARITY))->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Control(modbus, IDC_WORD_ORDER_STANDARD))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(Control(modbus, IDC_FAIL_NAN))->GetValue());
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(Control(modbus, IDC_PRESET_VALUE))->GetValue(), "-7.25");

    // Taken back, the choices outside the lists become 255; the checks
    // follow: the delay and the address are narrowed, the baud rate too.
    view->PagesToRecord();
    // The MODBUS page is showing, so the empty selection in its list is what gets stored, and the
    // 3 that was in the record is lost.
    EXPECT_EQ(doc->m_nParity, 255);
    EXPECT_EQ(doc->m_nBaudRate, 5);
    EXPECT_EQ(doc->m_nAlarm1Delay, 0);
    EXPECT_EQ(doc->m_nModbusAddress, 1);
    // The mode byte is built anew from its one box, so the bits of 0x7F do not survive the way
    // through the page.
    EXPECT_EQ(doc->m_nAlarm1Mode, 0x00);
    EXPECT_EQ(doc->m_nAlarm1Conditions, 0x80 | 0x04 | 0x20);   // 0x41 has no boxes
    EXPECT_EQ(doc->m_nHartRetries, 15);
    // Two boxes only: the delay of 5 for alarm 2 is within its limit, and the baud rate is
    // corrected without one.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"Alarm 1 delay > 120, set to 0 seconds.",
                                                         "MODBUS address > 247, set to 1."}));
}

TEST_F(RecordTransfersTest, WordOrderOneTicksStandardAndSwappedIsStoredAsZero)
{
    Show(kModbus);
    // Button 0 is Standard and button 1 is Swapped. Of the stored values tried, the odd ones 1 and
    // 3 tick Standard, the even ones 0 and 2 Swapped.
    for (const auto& [stored, radio] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{3, 0}, std::pair{2, 1}}) {
        doc->m_nWordOrder = static_cast<std::uint8_t>(stored);
        view->UpdateStatusDisplay();
        EXPECT_EQ(modbus->m_nWordOrderRadio, radio) << stored;
    }
    dynamic_cast<wxRadioButton*>(Control(modbus, IDC_WORD_ORDER_SWAPPED))->SetValue(true);
    // The record still holds 2 from the last round of the loop. Storing writes 0, so a value of 2
    // does not come back unchanged even though the same button is ticked.
    view->PagesToRecord();
    EXPECT_EQ(doc->m_nWordOrder, 0);
}

TEST_F(RecordTransfersTest, DisplayRefreshEmptiesStatusTextsAndChannelFieldsWithoutValues)
{
    // The texts are set in the engine itself. With the status marked invalid, the refresh has to
    // empty these strings as well as the form's fields.
    view->Engine().m_strDeviceStatus = "QVX OK\r\r\n";
    view->Engine().m_strPLV1Status = "PLV 1 OK";
    view->Engine().m_strPLV2Status = "PLV 2 OK";
    view->Engine().m_bStatusValid = false;
    // PLV 2's controls are made when it is first shown.
    hart->m_plvSheet->SetActivePage(hart->m_pagePLV2);
    // PLV 1 is brought back in front, so the refresh has to reach the fields of one showing page
    // and one hidden page.
    hart->m_plvSheet->SetActivePage(hart->m_pagePLV1);
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(hart->m_pagePLV1), static_cast<CPropertyPage*>(hart->m_pagePLV2)})
        for (int k = 0; k < PLV_CHANNELS; ++k)
            dynamic_cast<CDisplayField*>(page->GetDlgItem(IDC_CHANNEL_FIELD + k))->ChangeValue("old");
    // Two different reasons for empty fields: PLV 1 is left without valid values, while PLV 2 has
    // valid ones but is disabled in the record.
    view->Engine().m_bPLV1ValuesValid = false;
    view->Engine().m_bPLV2ValuesValid = true;
    doc->m_bPLV2Disabled = 1;
    view->UpdateStatusDisplay();
    EXPECT_EQ(view->Engine().m_strDeviceStatus, "");
    EXPECT_EQ(view->Engine().m_strPLV1Status, "");
    EXPECT_EQ(view->Engine().m_strPLV2Status, "");
    EXPECT_EQ(FormText(IDC_DEVICE_STATUS), "");
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(hart->m_pagePLV1), static_cast<CPropertyPage*>(hart->m_pagePLV2)})
        for (int k = 0; k < PLV_CHANNELS; ++k)
            EXPECT_EQ(FieldText(page->GetDlgItem(IDC_CHANNEL_FIELD + k)), "") << k;
}

TEST_F(RecordTransfersTest, DisplayRefreshWhileBusyGreysTheShowingPage)
{
    Show(kAlarms);
    // The operation is only marked as running and no transfer starts; the refresh goes by this
    // member.
    view->Engine().m_nOperation = OP_MONITOR;
    view->UpdateStatusDisplay();
    EXPECT_FALSE(alarms->IsEnabled());
    view->Engine().m_nOperation = OP_IDLE;
    // Going idle does not enable the page by itself; the refresh that CheckRecord makes does.
    view->CheckRecord();
    EXPECT_TRUE(alarms->IsEnabled());
}

}  // namespace
