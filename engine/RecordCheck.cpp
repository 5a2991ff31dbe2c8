/*
 * Applies two sets of rules to one configuration record: numeric limits, and the form the window's
 * pages give back. CorrectRecord and TakeRecordAsPages change the record they are handed.
 * DownloadRefusals leaves its record alone, runs both on a copy and turns what they would change
 * into messages. The page form is applied first, so the range check sees what the pages would
 * deliver.
 */
#include "engine/RecordCheck.h"

#include "config/CQVXConfigurationRecord.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cstring>

namespace {

// The Alarms page's boxes: "No HART" and the five conditions.
constexpr std::uint8_t kPageConditionBits = ALARM_COND_NO_HART | ALARM_COND_BROKEN_WIRE |
                                            ALARM_COND_HARDWARE_ERROR | ALARM_COND_BAD_CONFIGURATION |
                                            ALARM_COND_INPUT_SATURATED | ALARM_COND_OUT_OF_TABLE_RANGE;

}  // namespace

void CorrectRecord(CQVXConfigurationRecord& record,
                   const std::function<void(CheckedField field, const wxString& message)>& corrected)
{
    // An empty function is allowed: the corrections are still made, but nobody is told.
    const auto tell = [&](CheckedField field, const wxString& message) {
        if (corrected)
            corrected(field, message);
    };
    // A delay of 120 passes, while 121 becomes 0 and not 120. The callback runs while the record
    // still holds the old value.
    if (record.m_nAlarm1Delay > kMaxAlarmDelay) {
        tell(CheckedField::Alarm1Delay, FormatResString(IDS_ALARM_DELAY_RESET, "1"));
        record.m_nAlarm1Delay = 0;
    }
    if (record.m_nAlarm2Delay > kMaxAlarmDelay) {
        tell(CheckedField::Alarm2Delay, FormatResString(IDS_ALARM_DELAY_RESET, "2"));
        record.m_nAlarm2Delay = 0;
    }
    // An address of 0 is left to the page's own check.
    if (record.m_nModbusAddress > kMaxModbusAddress) {
        tell(CheckedField::ModbusAddress, ResString(IDS_ADDRESS_RESET));
        record.m_nModbusAddress = 1;
    }
    // Unlike the checks above, this one corrects the field before the call, so a callback that
    // looks at the record already finds index 5.
    if (record.m_nBaudRate > kMaxBaudIndex) {
        record.m_nBaudRate = kDefaultBaudIndex;
        tell(CheckedField::BaudRate, wxString());
    }
}

void TakeRecordAsPages(CQVXConfigurationRecord& record)
{
    // From the first zero byte on, every character becomes a blank, even if letters follow: "AB",
    // a zero and "CDEFG" end as "AB" and six blanks.
    bool ended = false;
    for (int i = 0; i < 8; ++i) {
        ended = ended || record.m_szTag[i] == 0;
        if (ended)
            record.m_szTag[i] = ' ';
    }
    record.m_szTag[8] = 0;
    record.m_bPLV1Disabled = record.m_bPLV1Disabled ? 1 : 0;
    record.m_bPLV2Disabled = record.m_bPLV2Disabled ? 1 : 0;
    // Masking clears bits and never sets one, so a second run over the same record changes nothing
    // more.
    record.m_nAlarm1Mode &= ALARM_FAIL_SAFE;
    record.m_nAlarm2Mode &= ALARM_FAIL_SAFE;
    record.m_nAlarm1Conditions &= kPageConditionBits;
    record.m_nAlarm2Conditions &= kPageConditionBits;
    record.m_nWordOrder &= 1;
}

std::vector<wxString> DownloadRefusals(const CQVXConfigurationRecord& record)
{
    std::vector<wxString> refusals;
    // The pages' own checks refuse these.
    if (record.m_nHartRetries < 1 || record.m_nHartRetries > 9)
        refusals.push_back(ResString(IDS_RETRIES_RANGE));
    if (record.m_nModbusAddress == 0)
        refusals.push_back(ResString(IDS_ADDRESS_RANGE));
    // The pages would change these on their way to the device.
    CQVXConfigurationRecord taken = record;
    TakeRecordAsPages(taken);
    // All nine bytes of the tag are compared, so a short tag padded with zeros instead of blanks
    // is refused.
    if (std::memcmp(&taken.m_szTag, &record.m_szTag, sizeof record.m_szTag) != 0 ||
        taken.m_bPLV1Disabled != record.m_bPLV1Disabled || taken.m_bPLV2Disabled != record.m_bPLV2Disabled ||
        taken.m_nAlarm1Mode != record.m_nAlarm1Mode || taken.m_nAlarm2Mode != record.m_nAlarm2Mode ||
        taken.m_nAlarm1Conditions != record.m_nAlarm1Conditions ||
        taken.m_nAlarm2Conditions != record.m_nAlarm2Conditions || taken.m_nWordOrder != record.m_nWordOrder)
        refusals.push_back(ResString(IDS_CLI_NOT_AS_PAGES));
    // TakeRecordAsPages leaves these two fields as they are, so the comparison above cannot catch
    // them. Both checks use one text, which may therefore be in the list twice until the loop
    // below.
    if (record.m_nParity > 2 || record.m_nFailResponse > 2)
        refusals.push_back(ResString(IDS_CLI_NOT_AS_PAGES));
    // And the range check corrects these.
    CorrectRecord(taken, [&](CheckedField field, const wxString& message) {
        // The baud rate correction brings an empty message, so it gets a text of its own here.
        refusals.push_back(field == CheckedField::BaudRate ? ResString(IDS_CLI_BAUD_RESET) : message);
    });
    // One text once.
    std::vector<wxString> unique;
    // The first occurrence is kept, which preserves the order of the checks.
    for (const wxString& text : refusals)
        if (std::find(unique.begin(), unique.end(), text) == unique.end())
            unique.push_back(text);
    return unique;
}
