// The fields a configuration file holds, in words: each named as the
// configuration pages label it, with a key for JSON and its value as the
// pages show it. Shared by `qvx show`, `qvx compare` and the window's
// "Compare with Device...". No window here.
#pragma once

#include <wx/string.h>

#include <vector>

class CQVXConfigurationRecord;

struct FieldWords {
    wxString name;    // "PLV 1 Alarm Delay (s)"
    wxString key;     // "alarm1_delay"
    wxString value;   // "5"
};

// Every field of the file in the pages' order (HART, Alarms, MODBUS, tag).
std::vector<FieldWords> RecordFieldWords(const CQVXConfigurationRecord& record);

struct FieldDifference {
    wxString name;
    wxString key;
    wxString fileValue;
    wxString deviceValue;
};

// The fields whose values differ, in the same order; none when equal.
std::vector<FieldDifference> CompareRecords(const CQVXConfigurationRecord& file,
                                            const CQVXConfigurationRecord& device);
