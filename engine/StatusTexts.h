// What the device's status words say, in the panel's and the channel
// fields' words, and the panel's texts of the record. Pure functions of the
// numbers read.
#pragma once

#include <wx/string.h>

#include <cstdint>

class CQVXConfigurationRecord;

// Device status: the texts of the set bits of the low byte in the order
// 0, 1, 3, 2, 4, 5, 6, 7, or "QVX OK" when none is set.
wxString DeviceStatusText(std::uint32_t deviceStatus);

// Status of PLV 1 or 2 from bits 16/17 or 18/19: empty for a disabled module.
wxString PLVStatusText(std::uint32_t deviceStatus, int plv, bool disabled);

// A channel field: the value on its own line when no shown bit is set, "No
// HART" alone when bit 7 is, else the texts of bits 1 to 5.
wxString ChannelFieldText(std::uint16_t channelStatus, float value);

// The panel's texts of the record: the tag (cut at a zero byte, trailing
// blanks cut down to one), the programmed date, and the device information
// (device ID, revisions, version and programmed date).
wxString PanelTagText(const char (&tag)[9]);
wxString PanelProgrammedDate(const CQVXConfigurationRecord& record);
wxString DeviceInfoText(const CQVXConfigurationRecord& record);
