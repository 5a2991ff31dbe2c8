/*
 * Lays a configuration record out as a flat list of texts, each with a font and a sheet position;
 * nothing is drawn here. ComposeReport appends through one local Sheet: the upper sections stand
 * at fixed heights, while from Alarm 1 on a running y is handed from section to section, because
 * an alarm's height depends on its conditions. Codes become words through string table lookups
 * that fall back to the bare number, so a record with an unknown code still gets its row.
 */
#include "report/ConfigurationReport.h"

#include "config/CQVXConfigurationRecord.h"
#include "report/CLocale.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <cstdint>

namespace {

constexpr int kLine = 18;
constexpr int kTitleX = 20;
constexpr int kHeadingX = 40;
constexpr int kLabelX = 60;
constexpr int kValueX = 360;

// The text of code in a run of strings, or the code itself outside it.
wxString TableText(int firstString, int count, unsigned code, const CLocale& c)
{
    // Needs `count` consecutive string ids from firstString. With the 7 baud rates, code 5 gives
    // the sixth string and code 7 prints as "7".
    return code < unsigned(count) ? ResString(firstString + int(code)) : c.Printf("%u", code);
}

// The 8 tag characters, a zero shown as a space, trailing spaces dropped.
wxString TagText(const char (&tag)[9])
{
    // Exactly 8 bytes with no terminator, so the conversion below is given the length. A zero in
    // the middle keeps its place: A, B, 0, C shows as "AB C".
    char shown[8];
    for (int i = 0; i < 8; ++i)
        shown[i] = tag[i] ? tag[i] : ' ';
    wxString text = wxString::From8BitData(shown, sizeof shown);
    while (text.EndsWith(" "))
        text.RemoveLast();
    return text;
}

// The programmed date at local midnight: a year outside 1970-2038 becomes
// 1970, a month outside 1-12 January, a day outside 1-31 the first; the
// calendar then normalises the rest (31 February is 3 March).
wxString ProgrammedDate(const CQVXConfigurationRecord& doc, const CLocale& c)
{
    // The stored year counts from 1900: 126 is 2026, while 60 would be 1960 and so falls back to
    // 1970.
    const int year = doc.m_nProgYear + 1900;
    std::tm date{};
    date.tm_year = (year < 1970 || year > 2038 ? 1970 : year) - 1900;
    date.tm_mon = (doc.m_nProgMonth < 1 || doc.m_nProgMonth > 12 ? 1 : doc.m_nProgMonth) - 1;
    date.tm_mday = doc.m_nProgDay < 1 || doc.m_nProgDay > 31 ? 1 : doc.m_nProgDay;
    // Lets mktime find out whether daylight saving time holds on that date; a fixed 0 would turn a
    // summer midnight into one o'clock.
    date.tm_isdst = -1;
    std::mktime(&date);
    return c.Time(ResString(IDS_DATE_FORMAT), date);
}

class Sheet {
public:
    void Text(ReportFont font, int x, int y, const wxString& text) { texts.push_back({font, x, y, text}); }
    std::vector<ReportText> texts;
};

// An alarm's section from y; answers the y after it.
int AddAlarm(Sheet& sheet, int y, const char* heading, std::uint8_t conditions, std::uint8_t delay,
             std::uint8_t mode, const CLocale& c)
{
    sheet.Text(FONT_HEADING, kHeadingX, y, heading);
    y += kLine;
    sheet.Text(FONT_TEXT, kLabelX, y, "Condition(s):");
    // "None" takes a row of its own, so the delay below never lands on the conditions' row.
    if (conditions == 0) {
        sheet.Text(FONT_TEXT, kValueX, y, "None");
        y += kLine;
    }
    // One row for each set bit, lowest first. The eight string ids must follow on from
    // IDS_BIT0_SET in bit order.
    for (int bit = 0; bit < 8; ++bit)
        if (conditions & (1u << bit)) {
            sheet.Text(FONT_TEXT, kValueX, y, ResString(IDS_BIT0_SET + bit));
            y += kLine;
        }
    sheet.Text(FONT_TEXT, kLabelX, y, "Delay(s):");
    sheet.Text(FONT_TEXT, kValueX, y, c.Printf("%u", unsigned(delay)));
    y += kLine;
    sheet.Text(FONT_TEXT, kLabelX, y, "Fail Safe:");
    sheet.Text(FONT_TEXT, kValueX, y, (mode & ALARM_FAIL_SAFE) ? "Yes" : "No");
    // Leaves one blank line before the next heading: an alarm without conditions at 442 has rows
    // at 460, 478 and 496 and answers 532.
    return y + 2 * kLine;
}

}  // namespace

// Indexed by ReportFont, so the rows must keep the enum's order. The em of 18 in the last two
// equals kLine, the row step.
const ReportFontRow kReportFonts[FONT_COUNT] = {
    {IDS_REPORT_TITLE_FONT, 16, 10, true, true},
    {IDS_REPORT_HEADING_FONT, -18, 11, true, false},
    {IDS_REPORT_TEXT_FONT, -18, 11, false, false},
};

std::vector<ReportText> ComposeReport(const CQVXConfigurationRecord& doc, const wxString& fileName,
                                      const std::tm& printed)
{
    const CLocale c;
    Sheet sheet;

    sheet.Text(FONT_TITLE, kTitleX, 100, ResString(IDS_REPORT_TITLE));
    sheet.Text(FONT_HEADING, kHeadingX, 136, "Configuration File");
    sheet.Text(FONT_TEXT, kLabelX, 154, fileName);
    sheet.Text(FONT_HEADING, kHeadingX, 190, "Printout Time");
    sheet.Text(FONT_TEXT, kValueX, 190, c.Time(ResString(IDS_DATE_TIME_FORMAT), printed));

    // The record stores the flag the other way round: nonzero means disabled.
    const auto enabled = [](std::uint8_t disabled) { return disabled ? "Disabled" : "Enabled"; };
    // Revisions are split by bytes: hardware 0x0102 reads 1.2, firmware 0x00010203 reads 1.2.03
    // with its top byte left out. The device ID is printed signed, so 0xFFFFFFFF reads -1.
    const struct {
        int y;
        const char* label;
        wxString value;
    } rows[] = {
        {244, "Device ID:", c.Printf("%d", static_cast<int>(static_cast<std::int32_t>(doc.m_dwDeviceId)))},
        {262, "Tag:", TagText(doc.m_szTag)},
        {280, "Hardware Revision:", c.Printf("%d.%d", doc.m_wHwRevision >> 8, doc.m_wHwRevision & 0xFF)},
        {298, "Software (firmware) Rev.:",
         c.Printf("%d.%d.%02d", int(doc.m_dwFwRevision >> 16 & 0xFF), int(doc.m_dwFwRevision >> 8 & 0xFF),
                  int(doc.m_dwFwRevision & 0xFF))},
        {316, "Programmed Date:", ProgrammedDate(doc, c)},
        {370, "Retries:", c.Printf("%u", unsigned(doc.m_nHartRetries))},
        {388, "PLV 1:", enabled(doc.m_bPLV1Disabled)},
        {406, "PLV 2:", enabled(doc.m_bPLV2Disabled)},
    };
    sheet.Text(FONT_HEADING, kHeadingX, 226, "Device Information");
    sheet.Text(FONT_HEADING, kHeadingX, 352, "HART Settings");
    for (const auto& row : rows) {
        sheet.Text(FONT_TEXT, kLabelX, row.y, row.label);
        sheet.Text(FONT_TEXT, kValueX, row.y, row.value);
    }

    // Even with eight conditions in both alarms the MODBUS heading comes at 874 and its last row
    // at 982, still on the 1200 unit sheet.
    int y = 442;
    y = AddAlarm(sheet, y, "Alarm 1", doc.m_nAlarm1Conditions, doc.m_nAlarm1Delay, doc.m_nAlarm1Mode, c);
    y = AddAlarm(sheet, y, "Alarm 2", doc.m_nAlarm2Conditions, doc.m_nAlarm2Delay, doc.m_nAlarm2Mode, c);

    const struct {
        const char* label;
        wxString value;
    } modbus[] = {
        {"Address:", c.Printf("%u", unsigned(doc.m_nModbusAddress))},
        {"Baud Rate:", TableText(IDS_BAUD_300, 7, doc.m_nBaudRate, c)},
        {"Parity:", TableText(IDS_PARITY_NONE, 3, doc.m_nParity, c)},
        {"Word Order:", TableText(IDS_WORD_ORDER_SWAPPED, 2, doc.m_nWordOrder, c)},
        {"Fail Response:", TableText(IDS_FAIL_HOLD, 3, doc.m_nFailResponse, c)},
        {"Preset Value:", c.Printf("%f", double(doc.m_fPresetValue))},
    };
    sheet.Text(FONT_HEADING, kHeadingX, y, "MODBUS Settings");
    for (const auto& row : modbus) {
        y += kLine;
        sheet.Text(FONT_TEXT, kLabelX, y, row.label);
        sheet.Text(FONT_TEXT, kValueX, y, row.value);
    }
    // A member of a local is not moved by a plain return, which would copy the whole list.
    return std::move(sheet.texts);
}

wxString ReportLine(const wxString& text)
{
    wxString line = text;
    for (wxString::iterator it = line.begin(); it != line.end(); ++it)
        if (*it < 0x20 || *it == 0x7F)
            *it = '?';
    return line;
}
