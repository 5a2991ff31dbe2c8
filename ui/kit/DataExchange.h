// Moving values between a window's controls and its members, with the
// checks and the messages of the classic dialog framework: a failed check
// shows its message, puts the focus in the field and stops the exchange, so
// the members after it stay untouched.
#pragma once

#include <wx/string.h>

#include <cstdint>

class wxWindow;
class wxTextCtrl;

class CDataExchange {
public:
    CDataExchange(wxWindow* window, bool saveAndValidate);

    // True from the controls to the members, false the other way.
    const bool m_bSaveAndValidate;
    wxWindow* const m_pDlgWnd;

    // The control with that template identifier; it becomes the one a
    // failing check puts the focus in.
    wxWindow* PrepareCtrl(int id);
    wxTextCtrl* PrepareEditCtrl(int id);

    // Shows the message, focuses the last prepared control and stops the
    // exchange (by throwing DataExchangeFailure to the runner).
    [[noreturn]] void Fail(const wxString& message);

    wxWindow* LastControl() const { return m_pLastControl; }

private:
    wxWindow* m_pLastControl = nullptr;
};

// While one exists, a failed check shows no message and moves no focus: the
// exchange only stops (for looking at what the controls hold).
class CQuietExchange {
public:
    CQuietExchange();
    ~CQuietExchange();
    CQuietExchange(const CQuietExchange&) = delete;
    CQuietExchange& operator=(const CQuietExchange&) = delete;
    static bool Active();
};

// Thrown by CDataExchange::Fail, caught by CExchangeHost::UpdateData.
struct DataExchangeFailure {};

// A window part with controls and members: the view's form, a dialog, a page.
class CExchangeHost {
public:
    virtual ~CExchangeHost() = default;

    // Runs DoDataExchange; false when a check stopped it.
    bool UpdateData(bool bSaveAndValidate = true);

protected:
    virtual wxWindow* ExchangeWindow() = 0;
    virtual void DoDataExchange(CDataExchange* pDX) = 0;
};

// Texts. Multi-line texts are shown with native line ends; a control whose
// text only differs in line ends leaves the member as it was.
void DDX_Text(CDataExchange* pDX, int id, wxString& value);
// Numbers, each with its framework message when the text does not parse.
void DDX_Text(CDataExchange* pDX, int id, int& value);            // "Enter an integer."
void DDX_Text(CDataExchange* pDX, int id, std::int16_t& value);   // "Enter an integer."
void DDX_Text(CDataExchange* pDX, int id, unsigned& value);       // "Enter a positive integer."
void DDX_Text(CDataExchange* pDX, int id, std::uint8_t& value);   // "Enter an integer between 0 and 255."
void DDX_Text(CDataExchange* pDX, int id, float& value);          // "Enter a number."

// Toward the controls limits typing in the last prepared edit; from them
// refuses a longer text with "Enter no more than %1 characters.".
void DDV_MaxChars(CDataExchange* pDX, const wxString& value, int maxChars);
// From the controls: "Enter an integer between %1 and %2." outside the range.
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned minimum, unsigned maximum);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minimum, int maximum);

// Check box: 0 unticked, 1 ticked, 2 undetermined.
void DDX_Check(CDataExchange* pDX, int id, int& value);
// Radio group starting at id: index of the chosen button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Drop-down list: index of the selection, -1 for none.
void DDX_CBIndex(CDataExchange* pDX, int id, int& value);

// Binds a member pointer to its control (both directions).
template <class Control>
void DDX_Control(CDataExchange* pDX, int id, Control*& control)
{
    if (!control)
        control = static_cast<Control*>(pDX->PrepareCtrl(id));
}

// The framework's parsers, usable on their own: true and the value when the
// whole text (blanks around it allowed) is a number of that kind.
bool ParseSigned(const wxString& text, long long& value);
bool ParseUnsigned(const wxString& text, unsigned long long& value);
bool ParseReal(const wxString& text, double& value);
// The shortest text of a float with 6 significant digits ("%.6g").
wxString FormatReal(float value);
