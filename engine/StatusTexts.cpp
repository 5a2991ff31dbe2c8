#include "engine/StatusTexts.h"

#include "config/CQVXConfigurationRecord.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <chrono>
#include <ctime>
#include <locale.h>

namespace {

struct BitText {
    std::uint32_t mask;
    int text;
};

// Bit 3 is tested before bit 2.
constexpr BitText kDeviceBits[] = {
    {0x01, IDS_ERR_HARDWARE_FAIL},    {0x02, IDS_ERR_EEPROM_FAIL},
    {0x08, IDS_ERR_CALIBRATION_LOST}, {0x04, IDS_ERR_CONFIGURATION_LOST},
    {0x10, IDS_ERR_EEPROM_BLANK},     {0x20, IDS_ERR_VALUE_OUT_OF_RANGE},
    {0x40, IDS_ERR_DIVISION_BY_ZERO}, {0x80, IDS_ERR_CONFIGURATION_BAD},
};

constexpr BitText kChannelBits[] = {
    {0x02, IDS_BROKEN_WIRE},       {0x04, IDS_HARDWARE_ERROR},
    {0x08, IDS_BAD_CONFIGURATION}, {0x10, IDS_INPUT_SATURATED},
    {0x20, IDS_INPUT_OUT_OF_TABLE_RANGE},
};

// The channel bits that hide the value: 1 to 5 and 7.
constexpr std::uint16_t kShownChannelBits = 0xBE;
constexpr std::uint16_t kNoHartBit = 0x80;

}  // namespace

wxString DeviceStatusText(std::uint32_t deviceStatus)
{
    if ((deviceStatus & 0xFF) == 0)
        return ResString(IDS_QVX_OK);
    wxString text;
    for (const BitText& bit : kDeviceBits)
        if (deviceStatus & bit.mask)
            text += ResString(bit.text);
    return text;
}

wxString PLVStatusText(std::uint32_t deviceStatus, int plv, bool disabled)
{
    if (disabled)
        return wxString();
    const std::uint32_t hardware = plv == 1 ? 0x10000 : 0x40000;
    const std::uint32_t noHart = plv == 1 ? 0x20000 : 0x80000;
    wxString text;
    if (deviceStatus & hardware)
        text += ResString(IDS_ERR_HARDWARE_FAIL);
    if (deviceStatus & noHart)
        text += ResString(IDS_NO_HART_COMMUNICATIONS);
    if (!(deviceStatus & (hardware | noHart)))
        text += ResString(plv == 1 ? IDS_PLV1_OK : IDS_PLV2_OK);
    return text;
}

wxString ChannelFieldText(std::uint16_t channelStatus, float value)
{
    if ((channelStatus & kShownChannelBits) == 0) {
        // The C locale's decimal point, whatever the user's locale is. A value
        // that rounds to zero shows no sign: "-0.000" reads as a fault.
        wxString number = wxString::FromCDouble(static_cast<double>(value), 3);
        if (number == "-0.000")
            number = "0.000";
        return "\r\n\t" + number;
    }
    if (channelStatus & kNoHartBit)
        return ResString(IDS_NO_HART) + "\r\n";
    wxString text;
    for (const BitText& bit : kChannelBits)
        if (channelStatus & bit.mask)
            text += ResString(bit.text) + "\r\n";
    return text;
}

// The tag as the panel shows it: a zero byte ends it, and blanks are cut
// from the end down to the second character, so that an all-blank tag
// shows as one blank.
wxString PanelTagText(const char (&tag)[9])
{
    wxString text;
    for (int i = 0; i < 8 && tag[i] != 0; ++i)
        text += wxUniChar(static_cast<unsigned>(static_cast<unsigned char>(tag[i])));
    while (text.length() > 1 && text.Last() == ' ')
        text.RemoveLast();
    return text;
}

// The programmed date as the panel shows it. Bytes outside the readable
// range give 2006, October and the 26th; the day is counted on from the
// first of the month, so 31 February is 3 March. The month names are
// English whatever the user's locale says.
wxString PanelProgrammedDate(const CQVXConfigurationRecord& doc)
{
    int year = doc.m_nProgYear + 1900;
    if (year < 1970 || year > 2038)
        year = 2006;
    unsigned month = doc.m_nProgMonth;
    if (month < 1 || month > 12)
        month = 10;
    int day = doc.m_nProgDay;
    if (day < 1 || day > 31)
        day = 26;
    namespace chr = std::chrono;
    const chr::year_month_day date{chr::sys_days{chr::year{year} / chr::month{month} / chr::day{1}} +
                                   chr::days{day - 1}};
    std::tm tm{};
    tm.tm_year = static_cast<int>(date.year()) - 1900;
    tm.tm_mon = static_cast<int>(static_cast<unsigned>(date.month())) - 1;
    tm.tm_mday = static_cast<int>(static_cast<unsigned>(date.day()));
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char text[64] = {};
    strftime_l(text, sizeof text, ResString(IDS_DATE_FORMAT).utf8_str(), &tm, cLocale);
    return wxString::FromUTF8(text);
}

wxString DeviceInfoText(const CQVXConfigurationRecord& doc)
{
    return wxString::Format(ResString(IDS_DEVICE_INFO), static_cast<int>(static_cast<std::int32_t>(doc.m_dwDeviceId)),
                            doc.m_wHwRevision >> 8, doc.m_wHwRevision & 0xFF, (doc.m_dwFwRevision >> 16) & 0xFF,
                            (doc.m_dwFwRevision >> 8) & 0xFF, doc.m_dwFwRevision & 0xFF, PanelProgrammedDate(doc));
}
