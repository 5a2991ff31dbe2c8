/*
 * Shows the rows that BuildPortTable makes from the enumerated ports and the mappings in the ports
 * folder; list item i is m_rows[i], and the handlers rely on that. Mapping and unmapping change
 * the folder and then read everything again through RefreshPorts instead of editing rows. A
 * refresh replaces m_rows, so code that may cause one, directly or through a message box, works on
 * copies or searches again. m_nTyped follows the number field, while m_nPort changes only when a
 * mapping succeeds or a mapped row is activated.
 */
#include "ui/dialogs/CDialogSerialPorts.h"

#include "ports/PortsFolder.h"
#include "ui/dialogs/CDialogNetworkPort.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/MessageBoxes.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The order here is the column order: RefreshPorts fills columns by index, and kColumnShares needs
// one share for each entry.
constexpr int kColumns[] = {IDS_PORTS_COLUMN_PORT, IDS_PORTS_COLUMN_DESCRIPTION, IDS_PORTS_COLUMN_BY_ID,
                            IDS_PORTS_COLUMN_COM, IDS_PORTS_COLUMN_ACCESS};
// Widths in hundredths of the list's width: the by-id names are long.
constexpr int kColumnShares[] = {9, 28, 41, 6, 16};

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

// Which port a row is, across refreshes: its by-id name stays, its kernel
// name may not.
std::string KeyOf(const SerialPort& port) { return port.byId.empty() ? port.device : port.byId; }

// A missing port has no device file: its by-id name says which it was.
wxString PortName(const SerialPort& port)
{
    switch (port.kind) {
    case SerialPort::Kind::Device: return U(port.kernelName);
    case SerialPort::Kind::Other: return U(port.device);
    // The protocol, short: the address, long, goes where the description is.
    case SerialPort::Kind::Network: return port.device.rfind("rfc2217://", 0) == 0 ? "RFC 2217" : "TCP";
    case SerialPort::Kind::Missing: return port.byId.empty() ? U(port.device) : wxString();
    }
    return wxString();
}

// When access is denied the text names the port's group, the one thing the user needs to know to
// get in.
wxString AccessText(const SerialPort& port)
{
    // Whether a server lets this user in is known only once it is asked.
    if (port.kind == SerialPort::Kind::Missing || port.kind == SerialPort::Kind::Network)
        return wxString();
    if (port.access)
        return ResString(IDS_PORTS_ACCESS_YES);
    return FormatResString(IDS_PORTS_ACCESS_NO, U(port.group));
}

}  // namespace

CDialogSerialPorts::CDialogSerialPorts(IPortEnumerator& ports, wxWindow* parent)
    : CDialog(IDD_SERIAL_PORTS, parent), m_ports(ports)
{
}

bool CDialogSerialPorts::OnInitDialog()
{
    // The typed number is brought into range before the base call, which puts it into the field.
    // m_nPort itself is left alone, so the search for its row below uses the caller's number.
    m_nTyped = std::clamp<std::uint32_t>(m_nPort, 1, kMaxComNumber);
    if (!CDialog::OnInitDialog())
        return false;
    // m_spin and m_list are null until DoDataExchange has run inside the base call, so they can be
    // used only from here on.
    m_spin->SetMaxLength(3);
    m_spin->SetRange(1, kMaxComNumber);
    const int width = m_list->GetClientSize().x;
    // The shares add up to 100 and the division rounds down, so the columns never exceed the list:
    // a width of 800 gives 72, 224, 328, 48 and 128.
    for (size_t i = 0; i < std::size(kColumns); ++i)
        m_list->AppendColumn(ResString(kColumns[i]), wxLIST_FORMAT_LEFT, width * kColumnShares[i] / 100);
    if (auto* folder = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_PORTS_FOLDER)))
        folder->SetLabelText(FormatResString(
            IDS_PORTS_FOLDER, PortsDirectory().empty() ? ResString(IDS_PORTS_FOLDER_NONE) : U(PortsDirectory())));

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMap(); }, IDC_PORTS_MAP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnmap(); }, IDC_PORTS_UNMAP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAddNetwork(); }, IDC_PORTS_ADD_NETWORK);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &CDialogSerialPorts::OnChosen, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &CDialogSerialPorts::OnActivated, this);

    RefreshPorts();
    // The program's port is chosen when a port has its number.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (std::find(m_rows[i].coms.begin(), m_rows[i].coms.end(), m_nPort) != m_rows[i].coms.end()) {
            // Selecting the row also runs OnChosen, which puts the first number of that port into
            // the field.
            m_list->Select(static_cast<long>(i));
            m_list->Focus(static_cast<long>(i));
            break;
        }
    }
    UpdateButtons();
    return true;
}

// Runs in both directions. OnMap calls it through UpdateData(true) to read and check the number;
// closing the dialog does not, since OnOK skips it.
void CDialogSerialPorts::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_PORTS_LIST, m_list);
    DDX_Control(pDX, IDC_PORTS_COM_EDIT, m_spin);
    unsigned typed = m_nTyped;
    DDX_Text(pDX, IDC_PORTS_COM_EDIT, typed);
    DDV_MinMaxUInt(pDX, typed, 1, kMaxComNumber);
    m_nTyped = typed;
}

void CDialogSerialPorts::OnOK()
{
    EndDialog(IDOK);
}

// Also called from outside while the dialog is open, so it may come during a message box of one of
// the handlers. Indexes, references and iterators into m_rows are invalid after it.
void CDialogSerialPorts::RefreshPorts()
{
    // The key is taken before m_rows is replaced, because the row number may mean another port
    // afterwards.
    const int before = Selected();
    const std::string chosen = before >= 0 ? KeyOf(m_rows[static_cast<size_t>(before)].port) : std::string();
    m_rows = BuildPortTable(m_ports.Enumerate(), ReadMappings(PortsDirectory()));
    if (!m_list)
        return;
    // Selecting a row below sends the same event as a click. With the flag set, OnChosen leaves
    // the number field as the user typed it.
    m_bRefilling = true;
    m_list->Freeze();
    m_list->DeleteAllItems();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const SerialPort& port = m_rows[i].port;
        const long item = m_list->InsertItem(static_cast<long>(i), PortName(port));
        m_list->SetItem(item, 1, U(port.kind == SerialPort::Kind::Network ? port.device : PortDescription(port)));
        // Only the last part of the path is shown: /dev/serial/by-id/usb-A gives usb-A. Without a
        // slash rfind returns npos, npos + 1 is 0, and the whole text stays.
        m_list->SetItem(item, 2, U(port.byId.substr(port.byId.rfind('/') + 1)));
        m_list->SetItem(item, 3, U(ComList(m_rows[i].coms)));
        m_list->SetItem(item, 4, AccessText(port));
        if (!chosen.empty() && KeyOf(port) == chosen)
            m_list->Select(item);
    }
    m_list->Thaw();
    m_bRefilling = false;
    UpdateButtons();
}

// Returns -1 for no selection. The upper bound matters during a refresh, when m_rows is already
// new and the list still holds the old items.
int CDialogSerialPorts::Selected() const
{
    if (!m_list)
        return -1;
    const long item = m_list->GetFirstSelected();
    return item >= 0 && static_cast<size_t>(item) < m_rows.size() ? static_cast<int>(item) : -1;
}

// A missing port cannot be mapped, but its old entries can still be removed, so the two buttons
// have different conditions.
void CDialogSerialPorts::UpdateButtons()
{
    const int row = Selected();
    const bool present = row >= 0 && m_rows[static_cast<size_t>(row)].port.kind != SerialPort::Kind::Missing;
    if (wxWindow* map = GetDlgItem(IDC_PORTS_MAP))
        map->Enable(present);
    if (wxWindow* unmap = GetDlgItem(IDC_PORTS_UNMAP))
        unmap->Enable(row >= 0 && !m_rows[static_cast<size_t>(row)].coms.empty());
}

void CDialogSerialPorts::OnChosen(wxListEvent&)
{
    // A mapped port offers its number, so that Map keeps it; the list's own
    // refill chooses nothing, and a number typed stays.
    const int row = Selected();
    if (!m_bRefilling && row >= 0 && !m_rows[static_cast<size_t>(row)].coms.empty()) {
        // A port may have several numbers; the first one is offered.
        m_nTyped = m_rows[static_cast<size_t>(row)].coms.front();
        m_spin->SetNumber(static_cast<int>(m_nTyped));
    }
    UpdateButtons();
}

// Activating a row without a number does nothing, so the dialog closes this way only with a port
// that can be used.
void CDialogSerialPorts::OnActivated(wxListEvent& event)
{
    const long row = event.GetIndex();
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || m_rows[static_cast<size_t>(row)].coms.empty())
        return;
    m_nPort = m_rows[static_cast<size_t>(row)].coms.front();
    EndDialog(IDOK);
}

// Works in the order read, refresh, check, ask, write. The port and number are copied first, as
// the refresh replaces the row they came from. Nothing is written to the folder until all the
// checks have passed.
void CDialogSerialPorts::OnMap()
{
    const int row = Selected();
    // UpdateData reads the field into m_nTyped and returns false when the number is out of range.
    if (row < 0 || !UpdateData(true))
        return;
    const SerialPort port = m_rows[static_cast<size_t>(row)].port;
    const unsigned com = m_nTyped;
    // The list may be older than the machine: a port gone since is not mapped.
    RefreshPorts();
    const auto still = std::find_if(m_rows.begin(), m_rows.end(),
                                    [&](const PortRow& r) { return KeyOf(r.port) == KeyOf(port); });
    // Being in the table is not enough: an unplugged port that still has a mapping keeps a row, of
    // kind Missing.
    if (still == m_rows.end() || still->port.kind == SerialPort::Kind::Missing) {
        AfxMessageBox(IDS_PORTS_MAP_STALE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The number another port has is taken from it only when the user says so.
    const auto holder = std::find_if(m_rows.begin(), m_rows.end(), [&](const PortRow& r) {
        // The port itself is left out, so mapping it again to a number it already has asks
        // nothing.
        return KeyOf(r.port) != KeyOf(port) && std::find(r.coms.begin(), r.coms.end(), com) != r.coms.end();
    });
    if (holder != m_rows.end()) {
        const wxString number = wxString::Format("%u", com);
        // A missing port with a by-id name has an empty PortName, so the question names it by
        // that. Both texts are made before the box opens, because a refresh during the box would
        // invalidate holder.
        const wxString other = PortName(holder->port).empty() ? U(holder->port.byId) : PortName(holder->port);
        if (AfxMessageBox(FormatResString(IDS_PORTS_MAP_TAKEN, number, other),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    // These two kinds are entered by their device text; for a network port that is its address. A
    // port of kind Device goes in under its stable name, which survives a change of kernel name.
    const std::string name =
        port.kind == SerialPort::Kind::Other || port.kind == SerialPort::Kind::Network ? port.device : StableName(port);
    // MapPort returns 0 or an errno value. Without a ports folder the message says so instead of
    // giving the system's error text.
    if (const int error = MapPort(PortsDirectory(), com, name); error != 0) {
        AfxMessageBox(FormatResString(IDS_PORTS_MAP_FAILED, wxString::Format("%u", com),
                                      PortsDirectory().empty() ? ResString(IDS_PORTS_NO_FOLDER)
                                                               : wxString::FromUTF8(std::strerror(error))),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_nPort = com;
    m_nTyped = com;
    RefreshPorts();
}

void CDialogSerialPorts::OnUnmap()
{
    const int row = Selected();
    if (row < 0)
        return;
    // A copy: a box's own loop may see a plug-in and refresh the rows.
    const std::vector<unsigned> coms = m_rows[static_cast<size_t>(row)].coms;
    for (unsigned com : coms) {
        // ENOENT means the entry is gone already, which is the wanted result, so the loop goes on.
        // Another error stops it, and the refresh below shows which numbers are left.
        if (const int error = UnmapPort(PortsDirectory(), com); error != 0 && error != ENOENT) {
            AfxMessageBox(FormatResString(IDS_PORTS_UNMAP_FAILED, wxString::Format("%u", com),
                                          wxString::FromUTF8(std::strerror(error))),
                          MB_OK | MB_ICONEXCLAMATION);
            break;
        }
    }
    RefreshPorts();
}

// The address is checked by the inner dialog; the mapping is made here, and m_nPort and m_nTyped
// change only after it has succeeded.
void CDialogSerialPorts::OnAddNetwork()
{
    CDialogNetworkPort ask(this);
    ask.m_nPort = m_nTyped;
    if (ask.DoModal() != IDOK)
        return;
    if (const int error = MapPort(PortsDirectory(), ask.m_nPort, ask.m_address); error != 0) {
        AfxMessageBox(FormatResString(IDS_PORTS_MAP_FAILED, wxString::Format("%u", ask.m_nPort),
                                      wxString::FromUTF8(std::strerror(error))),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The new port becomes the program's, as a mapped port does, and is chosen.
    m_nPort = ask.m_nPort;
    m_nTyped = ask.m_nPort;
    m_spin->SetNumber(static_cast<int>(m_nTyped));
    RefreshPorts();
    // The refresh keeps the earlier choice, so the new row has to be found by its address and
    // selected here.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].port.kind == SerialPort::Kind::Network && m_rows[i].port.device == ask.m_address) {
            m_list->Select(static_cast<long>(i));
            m_list->EnsureVisible(static_cast<long>(i));
        }
    }
    UpdateButtons();
}
