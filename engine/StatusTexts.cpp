#include "engine/StatusTexts.h"

#include "res/Resource.h"
#include "res/StringTable.h"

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
