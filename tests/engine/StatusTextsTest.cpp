// The device, PLV and channel status texts, as one table each.
#include "engine/StatusTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(StatusTexts, DeviceStatusBitsInTheirOrder)
{
    const struct {
        std::uint32_t status;
        const char* text;
    } cases[] = {
        {0x000000, "QVX OK\r\r\n"},
        {0x00FF00, "QVX OK\r\r\n"},   // bits 8-15 say nothing
        {0x0F0000, "QVX OK\r\r\n"},   // the PLV bits belong to the PLV texts
        {0x01, "ERROR  Hardware fail.\r\r\n"},
        {0x0C, "ERROR  Calibration lost.\r\r\nERROR  Configuration lost.\r\r\n"},
        {0x82, "ERROR  EEPROM fail.\r\r\nERROR  Configuration bad.\r\r\n"},
        {0x70, "ERROR  EEPROM blank.\r\r\nERROR  Value out of range.\r\r\nERROR  Division by zero.\r\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceStatusText(c.status), c.text) << std::hex << c.status;
}

TEST(StatusTexts, PlvStatusFromItsTwoBits)
{
    const struct {
        std::uint32_t status;
        int plv;
        bool disabled;
        const char* text;
    } cases[] = {
        {0x000000, 1, false, "PLV 1 OK"},
        {0x000000, 2, false, "PLV 2 OK"},
        {0x030000, 1, false, "ERROR  Hardware fail.\r\r\nNo HART Communications\r\r\n"},
        {0x030000, 2, false, "PLV 2 OK"},
        {0x080000, 2, false, "No HART Communications\r\r\n"},
        {0x040000, 2, false, "ERROR  Hardware fail.\r\r\n"},
        {0x0F0000, 1, true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PLVStatusText(c.status, c.plv, c.disabled), c.text) << std::hex << c.status << " " << c.plv;
}

TEST(StatusTexts, ChannelFieldShowsTheValueOrWhyNot)
{
    const struct {
        std::uint16_t status;
        float value;
        const char* text;
    } cases[] = {
        {0x0000, 12.34567f, "\r\n\t12.346"},
        {0x0041, -1.5f, "\r\n\t-1.500"},        // bits 0 and 6 do not hide the value
        {0xFF00, 0.0f, "\r\n\t0.000"},
        {0x0000, -0.0f, "\r\n\t0.000"},       // no sign on a zero
        {0x0000, -0.0004f, "\r\n\t0.000"},    // nor on one that rounds to zero
        {0x0000, -0.0005f, "\r\n\t-0.001"},
        {0x0082, 1.0f, "No HART\r\n"},          // No HART alone
        {0x0006, 1.0f, "Broken Wire\r\nHardware Error\r\n"},
        {0x0038, 1.0f, "Bad Configuration\r\nInput Saturated\r\nInput Out of Table Range\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChannelFieldText(c.status, c.value), c.text) << std::hex << c.status;
}

}  // namespace
