/*
 * Turns a configuration record into a list of named and keyed values, and compares two such lists.
 * RecordFieldWords takes the names and the words of choices from the dialog templates through
 * FindControl, so a changed text on a page changes them here too. CompareRecords runs it on both
 * records and pairs the results by position, which holds because the same fields are added in the
 * same order whatever the record contains.
 */
#include "report/RecordFields.h"

#include "config/CQVXConfigurationRecord.h"
#include "report/CLocale.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "res/Templates.h"

#include <cstdint>
#include <cstring>

namespace {

// Finds the first control with this identifier and returns a pointer into the constant templates.
// For an unknown dialog or control it gives null and leaves index as it was.
const ControlTemplate* FindControl(int dialog, int control, int* index = nullptr)
{
    const DialogTemplate* found = FindDialogTemplate(dialog);
    if (!found)
        return nullptr;
    for (std::size_t i = 0; i < found->controls.size(); ++i)
        if (found->controls[i].id == control) {
            if (index)
                *index = static_cast<int>(i);
            return &found->controls[i];
        }
    return nullptr;
}

// A control's own text (a check box, a radio button).
wxString OwnText(int dialog, int control)
{
    const ControlTemplate* found = FindControl(dialog, control);
    return found && found->text ? wxString::FromUTF8(found->text) : wxString();
}

// The text that labels a field on its page: the nearest label or titled
// group box before it in the template.
wxString LabelOf(int dialog, int control)
{
    // Walks back from the field, so the template's line order decides: IDC_RETRIES gets "Number of
    // Retries", and IDC_TAG, with no label before it, the box title "QVX Tag".
    int index = -1;
    if (!FindControl(dialog, control, &index))
        return wxString();
    // FindControl has succeeded, so this second lookup of the dialog cannot give null.
    const auto controls = FindDialogTemplate(dialog)->controls;
    for (int i = index - 1; i >= 0; --i) {
        const ControlTemplate& line = controls[i];
        if ((line.kind == ControlKind::Label || line.kind == ControlKind::GroupBox) && line.text && *line.text)
            return wxString::FromUTF8(line.text);
    }
    return wxString();
}

// Entry `index` of a drop-down list, or the number outside it.
wxString ListText(int dialog, int control, unsigned index, const CLocale& c)
{
    // In the baud rate list 6 reads "19200", while 7 is past the end and reads "7", so an odd
    // value still shows and can be compared.
    const ControlTemplate* list = FindControl(dialog, control);
    if (list && index < list->items.size())
        return wxString::FromUTF8(list->items[index]);
    return c.Printf("%u", index);
}

wxString YesNo(bool yes)
{
    return yes ? "Yes" : "No";
}

// Takes at most eight characters and stops at a null, so a tag that fills all eight needs no
// terminator. Blanks at the end are dropped.
wxString TagWords(const char (&tag)[9])
{
    std::size_t length = 0;
    while (length < 8 && tag[length] != 0)
        ++length;
    wxString text = wxString::From8BitData(tag, length);
    while (text.EndsWith(" "))
        text.RemoveLast();
    return text;
}

}  // namespace

std::vector<FieldWords> RecordFieldWords(const CQVXConfigurationRecord& r)
{
    const CLocale c;
    std::vector<FieldWords> fields;
    const auto add = [&](const wxString& name, const char* key, const wxString& value,
                         FieldKind kind = FieldKind::Choice) {
        fields.push_back({name, key, value, kind, 0});
    };
    // Keeps the value both as text, which CompareRecords looks at, and as a number for readers
    // that keep types.
    const auto number = [&](const wxString& name, const char* key, double value, const char* format) {
        fields.push_back({name, key, c.Printf(format, value), FieldKind::Number, value});
    };
    const auto yesNo = [&](const wxString& name, const char* key, bool yes) {
        fields.push_back({name, key, YesNo(yes), FieldKind::YesNo, yes ? 1.0 : 0.0});
    };

    number(LabelOf(IDD_HART_PAGE, IDC_RETRIES), "hart_retries", r.m_nHartRetries, "%.0f");
    // The record stores "disabled" and the page shows "enabled", so a stored 0 becomes Yes.
    yesNo(OwnText(IDD_HART_PAGE, IDC_PLV1_ENABLED), "plv1_enabled", r.m_bPLV1Disabled == 0);
    yesNo(OwnText(IDD_HART_PAGE, IDC_PLV2_ENABLED), "plv2_enabled", r.m_bPLV2Disabled == 0);

    // The Alarms page's boxes in their order, and their bits.
    static constexpr std::uint8_t kConditionBits[5] = {
        ALARM_COND_BROKEN_WIRE, ALARM_COND_HARDWARE_ERROR, ALARM_COND_BAD_CONFIGURATION,
        ALARM_COND_INPUT_SATURATED, ALARM_COND_OUT_OF_TABLE_RANGE,
    };
    // Runs parallel to kConditionBits and to the check boxes numbered from IDC_ALARM1_CONDITION
    // and IDC_ALARM2_CONDITION: index 1 is the hardware error in all of them. A change of order
    // must be made in each.
    static constexpr const char* kConditionKeys[5] = {
        "broken_wire", "hardware_error", "bad_configuration", "input_saturated", "input_out_of_table_range",
    };
    for (int alarm = 1; alarm <= 2; ++alarm) {
        const bool first = alarm == 1;
        const std::uint8_t conditions = first ? r.m_nAlarm1Conditions : r.m_nAlarm2Conditions;
        const std::uint8_t mode = first ? r.m_nAlarm1Mode : r.m_nAlarm2Mode;
        const std::uint8_t delay = first ? r.m_nAlarm1Delay : r.m_nAlarm2Delay;
        // Both alarms have boxes with the same texts, so the group's title goes in front: "PLV 1
        // Alarm Broken Wire".
        const wxString group = OwnText(IDD_ALARMS_PAGE, first ? IDC_ALARM1_GROUP : IDC_ALARM2_GROUP) + " ";
        const std::string prefix = "alarm" + std::to_string(alarm) + "_";
        // The joined key is a temporary that lives until the call ends; the field copies it into a
        // wxString before that.
        yesNo(group + OwnText(IDD_ALARMS_PAGE, first ? IDC_ALARM1_NO_HART : IDC_ALARM2_NO_HART),
              (prefix + "no_hart").c_str(), conditions & ALARM_COND_NO_HART);
        for (int i = 0; i < 5; ++i)
            yesNo(group + OwnText(IDD_ALARMS_PAGE, (first ? IDC_ALARM1_CONDITION : IDC_ALARM2_CONDITION) + i),
                  (prefix + kConditionKeys[i]).c_str(), conditions & kConditionBits[i]);
        number(group + LabelOf(IDD_ALARMS_PAGE, first ? IDC_ALARM1_DELAY : IDC_ALARM2_DELAY),
               (prefix + "delay").c_str(), delay, "%.0f");
        yesNo(group + OwnText(IDD_ALARMS_PAGE, first ? IDC_ALARM1_FAIL_SAFE : IDC_ALARM2_FAIL_SAFE),
              (prefix + "fail_safe").c_str(), mode & ALARM_FAIL_SAFE);
    }

    number(LabelOf(IDD_MODBUS_PAGE, IDC_MODBUS_ADDRESS), "modbus_address", r.m_nModbusAddress, "%.0f");
    add(LabelOf(IDD_MODBUS_PAGE, IDC_BAUD_RATE), "baud_rate", ListText(IDD_MODBUS_PAGE, IDC_BAUD_RATE, r.m_nBaudRate, c));
    add(LabelOf(IDD_MODBUS_PAGE, IDC_PARITY), "parity", ListText(IDD_MODBUS_PAGE, IDC_PARITY, r.m_nParity, c));
    // Word order 1 is the first button, "Standard LSW".
    add(LabelOf(IDD_MODBUS_PAGE, IDC_WORD_ORDER_STANDARD), "word_order",
        OwnText(IDD_MODBUS_PAGE, (r.m_nWordOrder & 1) ? IDC_WORD_ORDER_STANDARD : IDC_WORD_ORDER_SWAPPED));
    // Indexed by the stored response, 0 to 2. The test below keeps larger values out of the array
    // and shows them as numbers.
    static constexpr int kFailButtons[3] = {IDC_FAIL_HOLD_LAST, IDC_FAIL_PRESET, IDC_FAIL_NAN};
    add(LabelOf(IDD_MODBUS_PAGE, IDC_FAIL_HOLD_LAST), "fail_response",
        r.m_nFailResponse < 3 ? OwnText(IDD_MODBUS_PAGE, kFailButtons[r.m_nFailResponse])
                              : c.Printf("%u", unsigned(r.m_nFailResponse)));
    // Nine significant digits give different finite single-precision values different texts, so
    // the comparison by text misses no change.
    number(OwnText(IDD_MODBUS_PAGE, IDC_FAIL_PRESET), "preset_value", double(r.m_fPresetValue), "%.9g");

    add(LabelOf(IDD_QVXCONFIGURATION_FORM, IDC_TAG), "tag", TagWords(r.m_szTag), FieldKind::Text);
    return fields;
}

std::vector<FieldDifference> CompareRecords(const CQVXConfigurationRecord& file,
                                            const CQVXConfigurationRecord& device)
{
    const std::vector<FieldWords> a = RecordFieldWords(file);
    const std::vector<FieldWords> b = RecordFieldWords(device);
    std::vector<FieldDifference> differences;
    // Values are compared as shown, so two tags that differ only in blanks at the end count as
    // equal.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].value != b[i].value)
            differences.push_back({a[i].name, a[i].key, a[i].value, b[i].value, a[i], b[i]});
    return differences;
}
