/*
 * Copies values between controls and members and checks those read from the controls. UpdateData
 * makes a CDataExchange and passes it to the host's DoDataExchange; the DDX_ functions find their
 * control through PrepareCtrl, which remembers it. DDV_MaxChars and Fail work on that remembered
 * control, so a DDV_ call belongs right after the DDX_ call of its field. A failed check ends in
 * Fail, whose exception UpdateData turns into false; members stored before that keep their new
 * values.
 */
#include "ui/kit/DataExchange.h"

#include "ui/kit/CDisplayField.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

CDataExchange::CDataExchange(wxWindow* window, bool saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(window)
{
}

wxWindow* CDataExchange::PrepareCtrl(int id)
{
    wxWindow* control = FindControl(m_pDlgWnd, id);
    wxASSERT_MSG(control, wxString::Format("no control %d", id));
    m_pLastControl = control;
    return control;
}

wxTextCtrl* CDataExchange::PrepareEditCtrl(int id)
{
    return dynamic_cast<wxTextCtrl*>(PrepareCtrl(id));
}

namespace {
// A count and no flag, so that objects may nest: messages come back when the last one is
// destroyed.
int g_nQuietExchanges = 0;
}  // namespace

CQuietExchange::CQuietExchange()
{
    ++g_nQuietExchanges;
}

CQuietExchange::~CQuietExchange()
{
    --g_nQuietExchanges;
}

bool CQuietExchange::Active()
{
    return g_nQuietExchanges > 0;
}

// Callers rely on this not returning: the code after a failed check uses the value as if it had
// passed. The focus moves once the message box has closed, and an edit's text is selected so that
// typing replaces it.
void CDataExchange::Fail(const wxString& message)
{
    if (CQuietExchange::Active())
        throw DataExchangeFailure{};
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (m_pLastControl) {
        m_pLastControl->SetFocus();
        if (auto* edit = dynamic_cast<wxTextCtrl*>(m_pLastControl))
            edit->SelectAll();
        else if (auto* field = dynamic_cast<CSpinField*>(m_pLastControl))
            field->SetSelection(-1, -1);
    }
    throw DataExchangeFailure{};
}

bool CExchangeHost::UpdateData(bool bSaveAndValidate)
{
    CDataExchange dx(ExchangeWindow(), bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

namespace {

wxString Trimmed(const wxString& text)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    return trimmed;
}

// Plain 0 to 9, and at least one of them. strtoull by itself would take blanks and a sign, and
// turn "-1" into a huge number.
bool AllDigits(const wxString& text)
{
    if (text.empty())
        return false;
    for (wxUniChar c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An edit, a display field, or a number field with arrows, whose text is
// exchanged as typed.
wxString ControlText(CDataExchange* pDX, int id)
{
    wxWindow* control = pDX->PrepareCtrl(id);
    if (auto* field = dynamic_cast<CSpinField*>(control))
        return field->GetText();
    if (auto* field = dynamic_cast<CDisplayField*>(control))
        return field->GetValue();
    auto* edit = dynamic_cast<wxTextCtrl*>(control);
    // A missing control or one of another kind reads as empty, which the number readers refuse
    // with their message.
    return edit ? edit->GetValue() : wxString();
}

void SetControlText(CDataExchange* pDX, int id, const wxString& text)
{
    wxWindow* control = pDX->PrepareCtrl(id);
    if (auto* field = dynamic_cast<CSpinField*>(control)) {
        field->SetText(text);
    } else if (auto* field = dynamic_cast<CDisplayField*>(control)) {
        if (field->GetValue() != text)
            field->ChangeValue(text);
    } else if (auto* edit = dynamic_cast<wxTextCtrl*>(control)) {
        if (edit->GetValue() != text)
            edit->ChangeValue(text);
    }
}

// Reads a signed number from the control and checks its range, failing with
// the given message.
long long ReadSigned(CDataExchange* pDX, int id, long long minimum, long long maximum, const wxString& message)
{
    long long value = 0;
    // The range is tested on a parsed value, and what is returned lies within it, which lets
    // callers narrow the result: "300" with limits 0 and 255 fails before any cast.
    if (!ParseSigned(ControlText(pDX, id), value) || value < minimum || value > maximum)
        pDX->Fail(message);
    return value;
}

}  // namespace

// Splits off one sign and parses the rest as a magnitude, so "+-5" fails on the second sign. The
// output is written on success only.
bool ParseSigned(const wxString& text, long long& value)
{
    wxString digits = Trimmed(text);
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.erase(0, 1);
    }
    unsigned long long magnitude = 0;
    if (!ParseUnsigned(digits, magnitude))
        return false;
    // The negative side reaches one further: 9223372036854775808 passes with a minus and is
    // refused without one.
    constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    if (magnitude > kMax + (negative ? 1 : 0))
        return false;
    // Negating as unsigned avoids an overflow at the lowest number, whose magnitude has no
    // positive long long.
    value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
    return true;
}

bool ParseUnsigned(const wxString& text, unsigned long long& value)
{
    const wxString digits = Trimmed(text);
    if (!AllDigits(digits))
        return false;
    // strtoull sets errno on overflow but does not clear it. Its result is then the largest
    // number, which is also a legal input, so errno alone tells 18446744073709551615 from anything
    // above it.
    errno = 0;
    const std::string narrow = digits.ToStdString();
    const unsigned long long parsed = std::strtoull(narrow.c_str(), nullptr, 10);
    if (errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

bool ParseReal(const wxString& text, double& value)
{
    const wxString trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    // The C locale: a decimal point whatever the user's locale says.
    return trimmed.ToCDouble(&value);
}

wxString FormatReal(float value)
{
    // As "%.6g" in the C locale, whatever the user's decimal separator is.
    char buffer[32];
    // With six digits 0.1f, about 0.10000000149 as a double, gives "0.1", and 1234567 gives
    // "1.23457e+06". to_chars writes no terminating zero, hence the end pointer below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::general, 6);
    return wxString(buffer, result.ptr);
}

void DDX_Text(CDataExchange* pDX, int id, wxString& value)
{
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(pDX, id, ToNativeLineEnds(value));
        return;
    }
    const wxString text = ControlText(pDX, id);
    // A member "a\r\nb" is shown as "a\nb"; read back untouched it compares equal and keeps its
    // carriage return. An edited text is stored with the control's line ends.
    if (text != ToNativeLineEnds(value))
        value = text;
}

void DDX_Text(CDataExchange* pDX, int id, int& value)
{
    if (!pDX->m_bSaveAndValidate)
        SetControlText(pDX, id, wxString::Format("%d", value));
    else
        value = static_cast<int>(ReadSigned(pDX, id, std::numeric_limits<int>::min(),
                                            std::numeric_limits<int>::max(), Kit().parseInt));
}

void DDX_Text(CDataExchange* pDX, int id, std::int16_t& value)
{
    if (!pDX->m_bSaveAndValidate)
        SetControlText(pDX, id, wxString::Format("%d", value));
    else
        value = static_cast<std::int16_t>(ReadSigned(pDX, id, std::numeric_limits<std::int16_t>::min(),
                                                     std::numeric_limits<std::int16_t>::max(), Kit().parseInt));
}

void DDX_Text(CDataExchange* pDX, int id, unsigned& value)
{
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(pDX, id, wxString::Format("%u", value));
        return;
    }
    unsigned long long parsed = 0;
    if (!ParseUnsigned(ControlText(pDX, id), parsed) || parsed > std::numeric_limits<unsigned>::max())
        pDX->Fail(Kit().parseUInt);
    value = static_cast<unsigned>(parsed);
}

void DDX_Text(CDataExchange* pDX, int id, std::uint8_t& value)
{
    if (!pDX->m_bSaveAndValidate)
        SetControlText(pDX, id, wxString::Format("%u", value));
    else
        value = static_cast<std::uint8_t>(ReadSigned(pDX, id, 0, 255, Kit().parseByte));
}

void DDX_Text(CDataExchange* pDX, int id, float& value)
{
    if (!pDX->m_bSaveAndValidate) {
        SetControlText(pDX, id, FormatReal(value));
        return;
    }
    // The device takes a single-precision number: "inf", "nan" or 1e39
    // would reach it as no number at all.
    double parsed = 0;
    // isfinite has to stay beside the range test: a nan compares false with everything and would
    // pass it. Both look at the double, before the cast.
    if (!ParseReal(ControlText(pDX, id), parsed) || !std::isfinite(parsed) ||
        std::fabs(parsed) > std::numeric_limits<float>::max())
        pDX->Fail(Kit().parseReal);
    value = static_cast<float>(parsed);
}

void DDV_MaxChars(CDataExchange* pDX, const wxString& value, int maxChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // Typing stops at the limit; the control prepared last is the one.
        if (auto* edit = dynamic_cast<wxTextCtrl*>(pDX->LastControl()))
            edit->SetMaxLength(maxChars);
        return;
    }
    if (static_cast<int>(value.length()) > maxChars)
        pDX->Fail(FormatKitText(Kit().parseStringSize, wxString::Format("%d", maxChars)));
}

void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned minimum, unsigned maximum)
{
    // Both ends are allowed. A value that DDX_Text has just read is already in the member, so a
    // refused one stays there while UpdateData returns false.
    if (pDX->m_bSaveAndValidate && (value < minimum || value > maximum))
        pDX->Fail(FormatKitText(Kit().parseIntRange, wxString::Format("%u", minimum), wxString::Format("%u", maximum)));
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum)
{
    if (pDX->m_bSaveAndValidate && (value < minimum || value > maximum))
        pDX->Fail(FormatKitText(Kit().parseIntRange, wxString::Format("%d", minimum), wxString::Format("%d", maximum)));
}

// Without a check box the member stays as it is. Writing to the box can change the member too: -1
// or 3 becomes 0.
void DDX_Check(CDataExchange* pDX, int id, int& value)
{
    auto* box = dynamic_cast<wxCheckBox*>(pDX->PrepareCtrl(id));
    if (!box)
        return;
    if (pDX->m_bSaveAndValidate) {
        value = box->GetValue() ? 1 : 0;
        return;
    }
    // A value the box cannot show is shown unticked and taken back as 0.
    if (value < 0 || value > 2)
        value = 0;
    box->SetValue(value == 1);
}

// Numbers the shown buttons from 0 in the order of the parent's children. With A, B, a hidden C
// and D, the indexes are A 0, B 1 and D 2, and C switched on reads back as -1.
void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    auto* first = dynamic_cast<wxRadioButton*>(pDX->PrepareCtrl(id));
    if (!first)
        return;
    // The group runs from the first button through its siblings up to the
    // next one that starts a group. A hidden button of the group stands for
    // "none chosen", which GTK cannot show otherwise: it always keeps one
    // button of a group on. Only the shown buttons are counted.
    int index = 0;
    bool chosen = false;
    wxRadioButton* none = nullptr;
    wxWindowList& siblings = first->GetParent()->GetChildren();
    bool inGroup = false;
    for (wxWindow* child : siblings) {
        if (child == first)
            inGroup = true;
        if (!inGroup)
            continue;
        // Not wxDynamicCast: it casts before it checks, which a sibling of
        // another kind makes undefined.
        auto* radio = dynamic_cast<wxRadioButton*>(child);
        if (!radio)
            continue;
        if (radio != first && radio->HasFlag(wxRB_GROUP))
            break;
        if (!radio->IsShown()) {
            none = radio;
            continue;
        }
        if (pDX->m_bSaveAndValidate) {
            if (radio->GetValue()) {
                value = index;
                chosen = true;
            }
        } else if (index == value) {
            radio->SetValue(true);
            chosen = true;
        }
        ++index;
    }
    // Toward the controls, a value that matches no shown button, such as -1 or 5 among three,
    // turns the hidden one on; without a hidden button the group is left as it was.
    if (pDX->m_bSaveAndValidate && !chosen)
        value = -1;
    else if (!pDX->m_bSaveAndValidate && !chosen && none)
        none->SetValue(true);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& value)
{
    auto* list = dynamic_cast<wxChoice*>(pDX->PrepareCtrl(id));
    if (!list)
        return;
    // GetSelection gives -1 when nothing is selected. An index outside the list clears the
    // selection and leaves the member alone, unlike DDX_Check.
    if (pDX->m_bSaveAndValidate)
        value = list->GetSelection();
    else
        list->SetSelection(value >= 0 && value < static_cast<int>(list->GetCount()) ? value : wxNOT_FOUND);
}
