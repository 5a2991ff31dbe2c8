// The fields a configuration file holds, in words: each named as the
// configuration pages label it, with a key for JSON and its value as the
// pages show it. Shared by `qvx show`, `qvx compare` and the window's
// "Compare with Device...". No window here.
#pragma once

#include <wx/string.h>

#include <vector>

class CQVXConfigurationRecord;

// What a field's value is, for a reader that keeps types (JSON): a
// number, a yes/no, one of a list's words, or a text.
enum class FieldKind { Number, YesNo, Choice, Text };

struct FieldWords {
    wxString name;    // "PLV 1 Alarm Delay (s)"
    wxString key;     // "alarm1_delay"
    wxString value;   // "5"
    FieldKind kind = FieldKind::Text;
    double number = 0;   // a Number's value; a YesNo's 1 or 0
};

// Every field of the file in the pages' order (HART, Alarms, MODBUS, tag).
std::vector<FieldWords> RecordFieldWords(const CQVXConfigurationRecord& record);

struct FieldDifference {
    wxString name;
    wxString key;
    wxString fileValue;
    wxString deviceValue;
    FieldWords file;     // the two fields whole, with their kinds
    FieldWords device;
};

// The fields whose values differ, in the same order; none when equal.
std::vector<FieldDifference> CompareRecords(const CQVXConfigurationRecord& file,
                                            const CQVXConfigurationRecord& device);
