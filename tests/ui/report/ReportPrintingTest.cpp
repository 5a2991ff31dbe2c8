// The configuration report: every text at its place on the 900 x 1200 sheet,
// the record's values as the report writes them, the real drawing into an
// image and a PDF, the preview window and its page count, and printing from
// the command line.
#include "tests/ui/report/RecordingDC.h"
#include "tests/ui/UiTestSupport.h"

#include "res/Resource.h"
#include "ui/kit/CommandLineInfo.h"
#include "ui/report/CQVXPreviewFrame.h"
#include "ui/report/CQVXPrintPreview.h"
#include "ui/report/CQVXPrintout.h"

#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/printdlg.h>
#include <wx/regex.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

// Drawing over an area of exactly this size gives a scale of 1, so the recorded device positions
// can be read as sheet units.
const wxRect kSheet(0, 0, 900, 1200);

// The 26 bytes of a default record's file.
std::vector<unsigned char> DefaultFile()
{
    return {3, 0, 0, 0x80, 0, 0x80, 0x80, 0, 0x80, 1, 5, 1, 0, 0, 0, 0, 0, 0,
            ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
}

// Positions must match exactly, and the first text drawn there wins. The answer for no text
// differs from an empty string, because an empty tag is drawn as an empty text and must not be
// confused with a missing one.
std::string TextAt(const std::vector<DrawnText>& texts, int x, int y)
{
    for (const DrawnText& text : texts)
        if (text.x == x && text.y == y)
            return text.text.utf8_string();
    return "<nothing>";
}

// Gives the report tests a program with a fixed date. A test starts the program itself, changes
// the record through Doc, and has Draw run the real report code into a recording device context
// whose texts it then looks up by position. Record files for the command line go into m_home
// through WriteFile.
class ReportTest : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        // "Today" for the programmed date of a new record: 5 March 2012.
        m_previousClock = CQVXConfigurationDoc::SetClock([] {
            std::tm today{};
            today.tm_year = 112;
            today.tm_mon = 2;
            today.tm_mday = 5;
            return today;
        });
    }

    void TearDown() override
    {
        // The program is stopped first, so that it does not see the clock change while it runs.
        RunningProgram::TearDown();
        CQVXConfigurationDoc::SetClock(m_previousClock);
    }

    // Kept out of SetUp because some tests need a start that ends without a window, or a program
    // that is still busy.
    void StartIdle(const std::vector<wxString>& args = {})
    {
        ASSERT_TRUE(Start(args));
        BecomeIdle();
    }

    CQVXConfigurationDoc& Doc() { return *View()->GetDocument(); }

    std::vector<DrawnText> Draw(const wxRect& area = kSheet)
    {
        // GetRight and GetBottom name the last pixel inside the area, so one is added to get a
        // size. For kSheet this gives 899 + 1 = 900 by 1199 + 1 = 1200.
        RecordingDC dc(wxSize(area.GetRight() + 1, area.GetBottom() + 1));
        View()->Report().DrawReport(dc, area);
        return dc.texts;
    }

    std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        const std::string path = m_home + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is handed to the program.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    CQVXConfigurationDoc::Clock m_previousClock;
};

// Lines are 18 units apart, headings stand at x = 40, labels at 60 and values at 360. Each
// expected text is found by its position, so the order of drawing is free; the heading "Device
// Information" is listed after its lines without harm.
TEST_F(ReportTest, DefaultRecordPutsEveryTextAtItsPlaceInItsFont)
{
    StartIdle();
    const std::vector<DrawnText> texts = Draw();

    enum Kind { T, H, X };   // title, heading, text font
    // A null text means that only the place and the font are checked. The printout time needs it,
    // since it changes from run to run, and has its own test.
    struct Line {
        int x, y;
        const char* text;
        Kind font;
    };
    const Line expected[] = {
        {20, 100, "TARNWELL - QVX Configuration", T},
        {40, 136, "Configuration File", H}, {60, 154, "Untitled", X},
        {40, 190, "Printout Time", H}, {360, 190, nullptr, X},
        {60, 244, "Device ID:", X}, {360, 244, "0", X},
        {60, 262, "Tag:", X}, {360, 262, "", X},
        {60, 280, "Hardware Revision:", X}, {360, 280, "0.0", X},
        {60, 298, "Software (firmware) Rev.:", X}, {360, 298, "0.0.00", X},
        {60, 316, "Programmed Date:", X}, {360, 316, "05 Mar 2012", X},
        {60, 370, "Retries:", X}, {360, 370, "3", X},
        {60, 388, "PLV 1:", X}, {360, 388, "Enabled", X},
        {60, 406, "PLV 2:", X}, {360, 406, "Enabled", X},
        {40, 226, "Device Information", H}, {40, 352, "HART Settings", H},
        {40, 442, "Alarm 1", H},
        {60, 460, "Condition(s):", X}, {360, 460, "No HART", X},
        {60, 478, "Delay(s):", X}, {360, 478, "0", X},
        {60, 496, "Fail Safe:", X}, {360, 496, "Yes", X},
        {40, 532, "Alarm 2", H},
        {60, 550, "Condition(s):", X}, {360, 550, "No HART", X},
        {60, 568, "Delay(s):", X}, {360, 568, "0", X},
        {60, 586, "Fail Safe:", X}, {360, 586, "Yes", X},
        {40, 622, "MODBUS Settings", H},
        {60, 640, "Address:", X}, {360, 640, "1", X},
        {60, 658, "Baud Rate:", X}, {360, 658, "9600", X},
        {60, 676, "Parity:", X}, {360, 676, "None", X},
        {60, 694, "Word Order:", X}, {360, 694, "Standard LSW", X},
        {60, 712, "Fail Response:", X}, {360, 712, "Hold Last Value", X},
        {60, 730, "Preset Value:", X}, {360, 730, "0.000000", X},
    };
    // Equal counts together with a match for each expected place mean that no additional text was
    // drawn. It must be fatal, as the loop compares against this list.
    ASSERT_EQ(texts.size(), std::size(expected));

    // The fonts by what a line of them measures: the title 16 units of
    // cell height, the others 18 units of em (Courier advances 0.6 em).
    wxBitmap bitmap(8, 8);
    // The fonts are measured in a plain context with no scaling, so the numbers are the font's
    // own; the small bitmap is there because a memory context needs one to work with.
    wxMemoryDC measure(bitmap);
    for (const Line& line : expected) {
        SCOPED_TRACE(testing::Message() << line.x << "," << line.y);
        auto drawn = std::find_if(texts.begin(), texts.end(),
                                  [&](const DrawnText& t) { return t.x == line.x && t.y == line.y; });
        ASSERT_NE(drawn, texts.end());
        if (line.text) {
            EXPECT_EQ(drawn->text.utf8_string(), line.text);
        }
        const wxFont& font = drawn->font;
        EXPECT_EQ(font.GetFaceName(), "Courier New");
        EXPECT_EQ(font.GetWeight() == wxFONTWEIGHT_BOLD, line.font != X);
        EXPECT_EQ(font.GetUnderlined(), line.font == T);
        wxCoord width = 0, height = 0;
        // Ten digits are measured and divided by ten to spread the rounding to whole pixels. An em
        // of 18 units gives 0.6 * 18 = 10.8 for each character.
        measure.GetTextExtent("0000000000", &width, &height, nullptr, nullptr, &font);
        if (line.font == T)
            EXPECT_NEAR(height, 16, 1);
        else
            EXPECT_NEAR(width / 10.0, 0.6 * 18, 0.4);
    }
}

// The clock replaced in SetUp serves the programmed date; this time is compared with the real one.
TEST_F(ReportTest, PrintoutTimeIsNowInTheCFormat)
{
    StartIdle();
    // The %b month name depends on the locale. The pattern at the end asks for the English names,
    // which the C locale gives, so a locale switched on by the program is noticed.
    const auto format = [](std::time_t when) {
        char text[32];
        std::tm local{};
        localtime_r(&when, &local);
        std::strftime(text, sizeof text, "%d %b %Y %H:%M", &local);
        return std::string(text);
    };
    // The time is read before and after drawing, and either may match. Otherwise the test would
    // fail whenever the minute changed in between.
    const std::string before = format(std::time(nullptr));
    const std::string drawn = TextAt(Draw(), 360, 190);
    const std::string after = format(std::time(nullptr));
    EXPECT_TRUE(drawn == before || drawn == after) << drawn;
    EXPECT_TRUE(wxRegEx("^[0-9]{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-9]{2}:[0-9]{2}$")
                    .Matches(drawn));
}

// The alarm sections run their own line position: each condition takes a
// line, a mask of 0 one line of "None", and MODBUS follows wherever alarm 2
// ended.
TEST_F(ReportTest, AlarmConditionListsMoveTheLinesBelowThem)
{
    StartIdle();
    // The fields alarm2 and modbus are the y positions of those two headings, which depend on how
    // many lines the conditions above them took.
    struct Case {
        std::uint8_t mask1, mask2;
        std::vector<std::pair<int, const char*>> conditions;   // at x = 360, alarm 1 then 2
        int alarm2, modbus;
    };
    // Conditions of alarm 1 start at 460. 0xBE has six bits set, so they fill 460 to 550, the
    // delay follows at 568 and the next heading at 622. 0x41 has two bits set: the delay comes at
    // 496 and the heading at 550. A mask of 0 takes one line, the same as a single condition.
    const Case cases[] = {
        {0xBE, 0xBE,
         {{460, "Broken Wire"}, {478, "Hardware Error"}, {496, "Bad Configuration"}, {514, "Input Saturated"},
          {532, "Input Out of Table Range"}, {550, "No HART"}, {640, "Broken Wire"}, {730, "No HART"}},
         622, 802},
        {0x00, 0x00, {{460, "None"}, {550, "None"}}, 532, 622},
        {0x41, 0x80, {{460, "Bit 0 Set"}, {478, "Bit 6 Set"}, {568, "No HART"}}, 550, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mask1) << "/" << int(c.mask2));
        Doc().m_nAlarm1Conditions = c.mask1;
        Doc().m_nAlarm2Conditions = c.mask2;
        const std::vector<DrawnText> texts = Draw();
        for (const auto& [y, text] : c.conditions)
            EXPECT_EQ(TextAt(texts, 360, y), text) << y;
        EXPECT_EQ(TextAt(texts, 40, c.alarm2), "Alarm 2");
        // Three lines of 18 units lie between the delay and the next heading: the delay, the fail
        // safe line and a blank one. The preset value stands six lines below the MODBUS heading,
        // hence the 108.
        EXPECT_EQ(TextAt(texts, 60, c.alarm2 - 54), "Delay(s):");
        EXPECT_EQ(TextAt(texts, 40, c.modbus), "MODBUS Settings");
        EXPECT_EQ(TextAt(texts, 60, c.modbus + 108), "Preset Value:");
    }
    // Both full lists still end well inside the sheet.
    Doc().m_nAlarm1Conditions = Doc().m_nAlarm2Conditions = 0xBE;
    // The MODBUS heading is at 802 in this case, and 802 + 108 = 910, well above the sheet's end
    // at 1200.
    EXPECT_EQ(TextAt(Draw(), 60, 910), "Preset Value:");
}

// Each row changes one part of a default record and reads the value at its fixed line. The changes
// leave the condition masks alone, so no line moves and the y values of the default report hold.
TEST_F(ReportTest, RecordValuesAreWrittenAsTheReportShowsThem)
{
    StartIdle();
    struct Case {
        std::function<void(CQVXConfigurationDoc&)> set;
        int y;
        const char* shown;
    };
    // The device id is written as a signed number, so 0xFFFFFFFF reads -1. 0x020A splits into the
    // bytes 2 and 10. In 0xFF010203 the top byte is left out and the last is written with two
    // digits. Blanks at the end of a tag are dropped, a zero byte inside it becomes a blank and a
    // line feed a question mark. A number with no name in its list, such as baud rate 9, is shown
    // as the number itself.
    const Case cases[] = {
        {[](auto& d) { d.m_dwDeviceId = 0xFFFFFFFF; }, 244, "-1"},
        {[](auto& d) { d.m_dwDeviceId = 1234567; }, 244, "1234567"},
        {[](auto& d) { std::memcpy(d.m_szTag, "AB      ", 8); }, 262, "AB"},
        {[](auto& d) { std::memcpy(d.m_szTag, "A\0B\0\0\0\0\0", 8); }, 262, "A B"},
        {[](auto& d) { std::memcpy(d.m_szTag, "TANK\n7  ", 8); }, 262, "TANK?7"},
        {[](auto& d) { d.m_wHwRevision = 0x020A; }, 280, "2.10"},
        {[](auto& d) { d.m_dwFwRevision = 0xFF010203; }, 298, "1.2.03"},
        {[](auto& d) { d.m_nHartRetries = 9; }, 370, "9"},
        {[](auto& d) { d.m_bPLV1Disabled = 2; }, 388, "Disabled"},
        {[](auto& d) { d.m_bPLV2Disabled = 1; }, 406, "Disabled"},
        {[](auto& d) { d.m_nAlarm1Delay = 200; }, 478, "200"},
        {[](auto& d) { d.m_nAlarm1Mode = 0x7F; }, 496, "No"},
        {[](auto& d) { d.m_nModbusAddress = 247; }, 640, "247"},
        {[](auto& d) { d.m_nBaudRate = 0; }, 658, "300"},
        {[](auto& d) { d.m_nBaudRate = 6; }, 658, "19200"},
        {[](auto& d) { d.m_nBaudRate = 9; }, 658, "9"},
        {[](auto& d) { d.m_nParity = 2; }, 676, "Even"},
        {[](auto& d) { d.m_nParity = 255; }, 676, "255"},
        {[](auto& d) { d.m_nWordOrder = 0; }, 694, "Swapped MSW"},
        {[](auto& d) { d.m_nFailResponse = 2; }, 712, "Set to NaN"},
        {[](auto& d) { d.m_nFailResponse = 3; }, 712, "3"},
        {[](auto& d) { d.m_fPresetValue = -12.5f; }, 730, "-12.500000"},
    };
    for (const Case& c : cases) {
        // Without this the change of one row would still be in the record for the next; the three
        // tag rows, for instance, write to the same eight bytes.
        Doc().SetDefaults();
        c.set(Doc());
        EXPECT_EQ(TextAt(Draw(), 360, c.y), c.shown) << c.y;
    }
}

// Years count from 1900. A part out of range falls back to 1970, January or the 1st, and 138 is
// the last year taken as it is. A day the month lacks then runs on into the next month: 31
// February is two days past the 29th in 2012, giving 2 March, and three past the 28th in 2013,
// giving 3 March.
TEST_F(ReportTest, ProgrammedDateTakesTheReportsFallbacksAndTheCalendar)
{
    StartIdle();
    struct Case {
        std::uint8_t year, month, day;
        const char* shown;
    };
    const Case cases[] = {
        {60, 0, 0, "01 Jan 1970"},      // 1960, month 0, day 0
        {106, 10, 26, "26 Oct 2006"},
        {138, 12, 31, "31 Dec 2038"},
        {139, 13, 32, "01 Jan 1970"},   // 2039: every part out of range
        {112, 2, 31, "02 Mar 2012"},    // 31 February of a leap year
        {113, 2, 31, "03 Mar 2013"},
    };
    for (const Case& c : cases) {
        Doc().m_nProgYear = c.year;
        Doc().m_nProgMonth = c.month;
        Doc().m_nProgDay = c.day;
        EXPECT_EQ(TextAt(Draw(), 360, 316), c.shown) << int(c.year) << "-" << int(c.month) << "-" << int(c.day);
    }
}

// The sheet is stretched over the area, x and y on their own, and texts are
// cut at its edges.
TEST_F(ReportTest, SheetStretchesOverTheAreaWithIndependentScales)
{
    StartIdle();
    // The width is half the sheet's and the height twice it, so x is multiplied by 0.5 and y by 2.
    // The title at 20, 100 lands 10 and 200 inside the area, and the preset value at 360, 730
    // lands 180 and 1460 inside. Different scales and an origin off zero would show a mixed-up
    // axis or a forgotten offset.
    const wxRect area(50, 20, 450, 2400);
    RecordingDC dc(wxSize(600, 2500));
    View()->Report().DrawReport(dc, area);
    EXPECT_EQ(TextAt(dc.texts, 50 + 10, 20 + 200), "TARNWELL - QVX Configuration");
    EXPECT_EQ(TextAt(dc.texts, 50 + 180, 20 + 1460), "0.000000");
    EXPECT_EQ(dc.clip, area);
    // The DC is left as it came.
    double x = 0, y = 0;
    // Printing and preview hand in contexts that they go on using, so the scale and the origin
    // must be put back after drawing.
    dc.GetUserScale(&x, &y);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
    EXPECT_EQ(dc.GetDeviceOrigin(), wxPoint(0, 0));
}

TEST_F(ReportTest, PrintoutHasOnePageOverThePaperInsideItsMargins)
{
    StartIdle();
    // The printout is given the address of the view's report, so the program must stay up while it
    // is used.
    CQVXPrintout printout(&View()->Report());
    int from = 0, to = 0, first = 0, last = 0;
    printout.GetPageInfo(&first, &last, &from, &to);
    EXPECT_EQ(std::vector<int>({first, last, from, to}), std::vector<int>({1, 1, 1, 1}));
    EXPECT_TRUE(printout.HasPage(1));
    EXPECT_FALSE(printout.HasPage(2));
    // A4 at 600 dpi, a quarter inch inside each edge.
    EXPECT_EQ(CQVXPrintout::PrintableArea(wxSize(4961, 7016), wxSize(210, 297)), wxRect(150, 150, 4661, 6716));
}

// Drawn for real (Pango on cairo, as for the screen and the printer): a long
// file name runs to the sheet's right edge and stops there, on one line.
TEST_F(ReportTest, LongFileNameIsCutAtTheSheetsRightEdgeAndDoesNotWrap)
{
    // At about 10.8 units a character, 110 letters need nearly 1200 units, far more than the 840
    // between x = 60 and the sheet's edge.
    const std::string name = std::string(110, 'W') + ".cfg";
    StartIdle({WriteFile(name, DefaultFile())});
    // The report passes on the whole name; the cut is the work of the clipping, which the
    // recording context does not carry out. That is why the picture below is needed.
    EXPECT_EQ(TextAt(Draw(), 60, 154), name);

    // The image is 100 pixels wider than the sheet, so a text that ran over the edge would leave
    // ink there instead of ending at the image's own border.
    wxImage image(1000, 1200);
    image.SetRGB(wxRect(0, 0, 1000, 1200), 255, 255, 255);
    {
        // The context lives in its own block because the drawing is sure to be in the image only
        // once the context is gone. Reading the pixels earlier could find a white picture.
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromImage(image));
        View()->Report().DrawReport(dc, kSheet);
    }
    // The right and lower bounds are not included. A pixel counts as ink when it is darker than
    // half, so the pale rims of smoothed letters are ignored.
    const auto inked = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.GetRed(x, y) < 128)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(880, 900, 154, 172));    // the name reaches the edge
    EXPECT_FALSE(inked(901, 1000, 0, 1200));   // and nothing passes it
    EXPECT_FALSE(inked(0, 1000, 173, 190));    // no second line of it
    EXPECT_TRUE(inked(60, 70, 154, 172));
}

// The PDF of a file from the command line: one page, no window, and the
// texts where the sheet puts them on the paper.
class ReportPdfTest : public ReportTest {
protected:
    // pdftotext's word boxes: text -> (x, y) of the first word so named.
    std::map<std::string, wxRealPoint> Words(const std::string& pdf, wxSize* page, int* pages)
    {
        const std::string out = pdf + ".bbox";
        // The outside tool must be installed for these tests; a result other than 0 fails here
        // with a hint to its package.
        EXPECT_EQ(std::system(("pdftotext -bbox '" + pdf + "' '" + out + "'").c_str()), 0)
            << "pdftotext (Debian package poppler-utils) reads the PDF";
        std::ifstream in(out);
        std::string line;
        std::map<std::string, wxRealPoint> words;
        *pages = 0;
        // The first two groups are the left and upper edge of the word and the third its text. The
        // positions are in points from the upper left corner of the page.
        wxRegEx word("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\".*>([^<]*)</word>");
        wxRegEx pageSize("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
        while (std::getline(in, line)) {
            if (pageSize.Matches(line)) {
                ++*pages;
                page->x = wxRound(std::stod(pageSize.GetMatch(line, 1).ToStdString()));
                page->y = wxRound(std::stod(pageSize.GetMatch(line, 2).ToStdString()));
            } else if (word.Matches(line)) {
                const std::string text = word.GetMatch(line, 3).utf8_string();
                // A word may occur more than once, and the first one listed is kept. "Hardware"
                // thus means the revision line and not the "Hardware Error" condition further
                // down, and an anchor has to be chosen with this in mind.
                if (!words.count(text))
                    words[text] = wxRealPoint(std::stod(word.GetMatch(line, 1).ToStdString()),
                                              std::stod(word.GetMatch(line, 2).ToStdString()));
            }
        }
        return words;
    }
};

// Start returns false because the program ends without opening a window, so success must be read
// from the status: 0 here, 1 when the writing fails and 2 for incomplete arguments.
TEST_F(ReportPdfTest, CommandLineWritesTheReportOfAFileWithoutAWindow)
{
    std::vector<unsigned char> bytes = DefaultFile();
    bytes[5] = 0xBE;   // alarm 1: every condition
    const std::string cfg = WriteFile("tank.cfg", bytes);
    const std::string pdf = m_home + "/tank.pdf";
    EXPECT_FALSE(Start({"--pdf", pdf, cfg}));
    EXPECT_EQ(App().m_nCommandLineStatus, 0);
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(Frame(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(pdf + ".part"));

    wxSize page;
    int pages = 0;
    const auto words = Words(pdf, &page, &pages);
    EXPECT_EQ(pages, 1);
    // The page size is in points, and the paper depends on the machine's settings. A4 is about 595
    // points wide and Letter 612, so 600 tells them apart, and the matching size in millimetres
    // gives the same margins as the program used.
    const wxRect area = CQVXPrintout::PrintableArea(page, page.x < 600 ? wxSize(210, 297) : wxSize(216, 279));
    struct Anchor {
        const char* word;
        double x, y;
    };
    // Alarm 1 has six conditions, so alarm 2 starts at 622 and, with its one condition, MODBUS at
    // 712. The word order is four lines below that, 712 + 72 = 784, and the preset value six
    // lines, 712 + 108 = 820.
    const Anchor anchors[] = {
        {"TARNWELL", 20, 100}, {"tank.cfg", 60, 154}, {"Hardware", 60, 280}, {"Broken", 360, 460},
        {"Table", 360 + 13 * 11, 532},   // "Input Out of Table Range": 13 characters of 11 units in
        {"Standard", 360, 784},          // MODBUS below alarm 1's six conditions
        {"0.000000", 360, 820},
    };
    for (const Anchor& a : anchors) {
        ASSERT_TRUE(words.count(a.word)) << "no word " << a.word;
        const wxRealPoint at = words.at(a.word);
        // This turns the place on the paper back into sheet units: the margin is taken off and the
        // rest is scaled by 900 over the area's width, or 1200 over its height.
        EXPECT_NEAR((at.x - area.x) * 900 / area.width, a.x, 0.2) << a.word;
        EXPECT_NEAR((at.y - area.y) * 1200 / area.height, a.y, 0.2) << a.word;
    }
    // The title's font is 10 units a character wide: "QVX" starts 11 after it.
    EXPECT_NEAR((words.at("QVX").x - area.x) * 900 / area.width, 20 + 11 * 10, 0.2);
}

// The target folder does not exist. The program must report that with the system's reason and must
// not create the folder itself.
TEST_F(ReportPdfTest, UnwritablePdfIsReportedAndLeavesNothingBehind)
{
    const std::string cfg = WriteFile("tank.cfg", DefaultFile());
    const std::string pdf = m_home + "/missing/tank.pdf";
    EXPECT_FALSE(Start({"--pdf", pdf, cfg}));
    EXPECT_EQ(App().m_nCommandLineStatus, 1);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, "The report could not be written to " + pdf + ": No such file or directory.");
    EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(std::filesystem::exists(m_home + "/missing"));
}

// With a single name it is taken as the PDF, and the record file is missing. Nothing may be
// written in that case.
TEST_F(ReportPdfTest, PdfWithoutBothNamesEndsWithUsage)
{
    EXPECT_FALSE(Start({"--pdf", m_home + "/out.pdf"}));
    EXPECT_EQ(App().m_nCommandLineStatus, 2);
    EXPECT_FALSE(std::filesystem::exists(m_home + "/out.pdf"));
}

// Tests the parser alone, with no program running. The word after the switch is taken as the PDF
// name even when it begins with a hyphen, as "-odd.pdf" does, and the switch works with one hyphen
// or two.
TEST(ReportCommandLine, PdfSwitchTakesTheNextWordAsThePdfInEitherOrder)
{
    struct Case {
        std::vector<const char*> args;
        const char* pdf;
        const char* file;
    };
    const Case cases[] = {
        {{"--pdf", "out.pdf", "a.cfg"}, "out.pdf", "a.cfg"},
        {{"a.cfg", "-pdf", "/tmp/out.pdf"}, "/tmp/out.pdf", "a.cfg"},
        {{"--pdf", "-odd.pdf", "a.cfg"}, "-odd.pdf", "a.cfg"},
    };
    for (const Case& c : cases) {
        wxArrayString args;
        for (const char* arg : c.args)
            args.push_back(arg);
        CCommandLineInfo info;
        info.ParseCommandLine(args);
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePdf);
        EXPECT_EQ(info.m_strPdfName, c.pdf);
        EXPECT_EQ(info.m_strFileName, c.file);
    }
}

// Without a print server GTK would wait for its printer list for ever.
TEST_F(ReportTest, CommandLinePrintWithoutAnyPrinterSaysSoAndEnds)
{
    const std::string cfg = WriteFile("tank.cfg", DefaultFile());
    // Points the print system at a socket that is not there, so the test behaves the same on a
    // machine that has printers. It must be set before Start, as the printing happens inside that
    // call.
    setenv("CUPS_SERVER", (m_home + "/no-cups.sock").c_str(), 1);
    wxStopWatch watch;
    EXPECT_FALSE(Start({"/p", cfg}));
    // The environment belongs to the whole test process, so the setting is removed before other
    // tests run.
    unsetenv("CUPS_SERVER");
    EXPECT_LT(watch.Time(), 10000);
    EXPECT_EQ(App().m_nCommandLineStatus, 1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>({"Could not start print job."}));
    EXPECT_EQ(Frame(), nullptr);
}

// Framework dialogs answered by the test without showing them.
class DialogAnswer : public wxModalDialogHook {
public:
    // The hook works from here to the end of the object's life, so a test creates it before the
    // command that opens the dialog.
    DialogAnswer() { Register(); }
    ~DialogAnswer() override { Unregister(); }
    std::vector<std::string> asked;

protected:
    // wxID_NONE lets a dialog open as usual. Another value becomes the result of ShowModal without
    // the dialog appearing, so the print dialogs count as cancelled and nothing is printed.
    int Enter(wxDialog* dialog) override
    {
        if (dynamic_cast<wxPrintDialogBase*>(dialog))
            asked.push_back("print");
        else if (dynamic_cast<wxPageSetupDialogBase*>(dialog))
            asked.push_back("page setup");
        else
            return wxID_NONE;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(ReportTest, PrintAndPrintSetupOpenTheirDialogsEvenWhileBusy)
{
    // BecomeIdle is left out on purpose; with it the test would no longer show that these two
    // commands work during an operation.
    ASSERT_TRUE(Start());   // the start-up operation runs
    DialogAnswer dialogs;
    for (int command : {ID_FILE_PRINT, ID_FILE_PRINT_SETUP}) {
        wxCommandEvent event(wxEVT_MENU, command);
        Frame()->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(dialogs.asked, std::vector<std::string>({"print", "page setup"}));
    EXPECT_TRUE(m_boxes.boxes.empty());
}

class ReportPreviewTest : public ReportTest {
protected:
    // The checks here are not fatal, because gtest's ASSERT macros cannot be used in a function
    // that returns a value. Callers must test the pointer before they go on.
    CQVXPreviewFrame* Open()
    {
        auto* frame = dynamic_cast<CQVXPreviewFrame*>(View()->Report().PreviewReport());
        EXPECT_NE(frame, nullptr);
        if (frame) {
            // The preview fills in its status text while events run, so the tests wait for it and
            // start from a preview that is ready.
            EXPECT_TRUE(RunEventsUntil([frame] { return frame->GetStatusBar()->GetStatusText() == "Page 1 of 1"; }));
        }
        return frame;
    }

    static CQVXPrintPreview* Preview(CQVXPreviewFrame* frame)
    {
        return static_cast<CQVXPrintPreview*>(frame->GetControlBar()->GetPrintPreview());
    }

    static void Click(wxButton* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // A closed frame is destroyed a little later, while events run. Its address is only looked for
    // in the list of top level windows and never followed, so the check also works once the frame
    // is gone.
    static bool Closed(wxWindow* frame)
    {
        return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), frame) == wxTopLevelWindows.end();
    }
};

TEST_F(ReportPreviewTest, PreviewShowsTheOnePageModallyAndEscapeClosesIt)
{
    StartIdle();
    Frame()->Show();
    CQVXPreviewFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    // The preview is modal in that the main frame is disabled while it is open; closing it must
    // enable the main frame again, or the program could not be used.
    EXPECT_FALSE(Frame()->IsEnabled());
    EXPECT_EQ(Preview(frame)->GetMaxPage(), 1);
    // One page showing, and a one-page report has no second to show.
    EXPECT_EQ(Preview(frame)->GetPages(), 1);
    EXPECT_EQ(frame->GetPagesButton()->GetLabel(), "&Two Page");
    EXPECT_FALSE(frame->CanTogglePages());

    PressEscape(frame);
    EXPECT_TRUE(RunEventsUntil([frame] { return Closed(frame); }));
    EXPECT_TRUE(Frame()->IsEnabled());
    // Settings are written when the program ends, so it is stopped before the file is read. A page
    // choice that was never changed must not appear there.
    Stop();
    EXPECT_EQ(ReadSettings().find("PreviewPages"), std::string::npos);
}

TEST_F(ReportPreviewTest, PreviewOpensLargeEnoughForTheWholePageOnTheScreen)
{
    StartIdle();
    Frame()->Show();
    CQVXPreviewFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    RunEventsFor(100);
    wxWindow* canvas = Preview(frame)->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The page and its margin fit the canvas: nothing to scroll to.
    const wxSize page = canvas->GetVirtualSize();
    const wxSize shown = canvas->GetClientSize();
    EXPECT_GE(shown.x, page.x);
    EXPECT_GE(shown.y, page.y);
    EXPECT_TRUE(wxRect(wxGetDisplaySize()).Contains(frame->GetRect())) << frame->GetRect().GetBottom();
    frame->Close(true);
    EXPECT_TRUE(RunEventsUntil([frame] { return Closed(frame); }));
}

// A delay out of range on the Alarms page is narrowed once, when the preview
// opens, and the page shows the corrected record; zooming draws the page
// again without asking again.
TEST_F(ReportPreviewTest, PagesAreTakenIntoTheRecordOnceBeforeThePageIsDrawn)
{
    StartIdle();
    Frame()->Show();
    // The record is given 200 and the display brought up to date before the preview opens. Here
    // the delay becomes 0, unlike on leaving the field, where a delay that is too large becomes
    // 120.
    View()->GetDocument()->m_nAlarm1Delay = 200;
    View()->UpdateStatusDisplay();
    CQVXPreviewFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Alarm 1 delay > 120, set to 0 seconds."});
    EXPECT_EQ(View()->GetDocument()->m_nAlarm1Delay, 0);
    // Each zoom makes the page be drawn afresh; the count of boxes after the loop must still be
    // the one from the opening.
    for (int zoom : {150, 75, 100}) {
        Preview(frame)->SetZoom(zoom);
        RunEventsFor(100);
    }
    EXPECT_EQ(m_boxes.boxes.size(), 1u);
    PressEscape(frame);
    EXPECT_TRUE(RunEventsUntil([frame] { return Closed(frame); }));
}

TEST_F(ReportPreviewTest, StoredTwoPagesShowTwoAndTheChoiceIsWrittenBackAtExit)
{
    // The file has to be there before the start, since the number of pages is read from it then.
    WriteSettings("[Settings]\nPreviewPages=2\n");
    StartIdle();
    EXPECT_EQ(App().m_nNumPreviewPages, 2);
    CQVXPreviewFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Preview(frame)->GetPages(), 2);
    EXPECT_EQ(frame->GetPagesButton()->GetLabel(), "&One Page");
    EXPECT_TRUE(frame->CanTogglePages());
    // Going from two pages to one is allowed, but not back again, because the report has one page
    // and there is no second to show. The program's own number changes with the click and is what
    // gets stored at exit.
    Click(frame->GetPagesButton());
    EXPECT_EQ(Preview(frame)->GetPages(), 1);
    EXPECT_EQ(App().m_nNumPreviewPages, 1);
    EXPECT_EQ(frame->GetPagesButton()->GetLabel(), "&Two Page");
    EXPECT_FALSE(frame->CanTogglePages());
    frame->Close(true);
    EXPECT_TRUE(RunEventsUntil([frame] { return Closed(frame); }));
    Stop();
    EXPECT_NE(ReadSettings().find("[Settings]\nPreviewPages=1\n"), std::string::npos) << ReadSettings();
}

TEST_F(ReportPreviewTest, PreviewsPrintButtonClosesItAndRunsFilePrint)
{
    StartIdle();
    CQVXPreviewFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    // Registered before the click, so that the print dialog is answered as soon as it is asked for
    // and cannot hold up the test.
    DialogAnswer dialogs;
    auto* print = dynamic_cast<wxButton*>(frame->GetControlBar()->FindWindow(wxID_PREVIEW_PRINT));
    ASSERT_NE(print, nullptr);
    Click(print);
    // The preview has to close and the print command has to run, and either may need several
    // rounds of events, so the wait ends when both have happened.
    EXPECT_TRUE(RunEventsUntil([&] { return Closed(frame) && !dialogs.asked.empty(); }));
    EXPECT_EQ(dialogs.asked, std::vector<std::string>({"print"}));
}

}  // namespace
