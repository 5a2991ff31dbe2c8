// The record's range check after an operation (the alarm delays, the MODBUS
// address, the baud rate), the record as the window's pages hand it back,
// and what a download without the pages would have to refuse. Pure
// functions of the record; the texts are the string table's.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class CQVXConfigurationRecord;

constexpr std::uint8_t kMaxAlarmDelay = 120;      // seconds
constexpr std::uint8_t kMaxModbusAddress = 247;
constexpr std::uint8_t kMaxBaudIndex = 6;         // "19200"
constexpr std::uint8_t kDefaultBaudIndex = 5;     // "9600"

// The fields the range check may correct.
enum class CheckedField { Alarm1Delay, Alarm2Delay, ModbusAddress, BaudRate };

// Corrects the record in the check's order; `corrected` is told of each
// correction with its message (empty for the silent baud rate correction)
// before the next check runs.
void CorrectRecord(CQVXConfigurationRecord& record,
                   const std::function<void(CheckedField field, const wxString& message)>& corrected);

// What the pages give back of a record they were loaded from while the HART
// page is the one shown: the tag cut at its first zero byte and padded with
// blanks, the module flags as 0 or 1, the alarm modes and conditions with
// only the bits the Alarms page has a box for, the word order's low bit.
void TakeRecordAsPages(CQVXConfigurationRecord& record);

// The messages of everything the window would correct or refuse before it
// writes this record to a device, in the order its checks run; none when
// the record goes to the device as it is.
std::vector<wxString> DownloadRefusals(const CQVXConfigurationRecord& record);
