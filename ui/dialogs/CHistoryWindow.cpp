/*
 * Shows the recorded operations in two lists: the devices on the left and the entries of the
 * chosen one on the right. Reload reads the devices and picks a row, SelectDevice reads that row's
 * entries into m_entries, and the virtual entry list draws its text straight from there. The
 * entries are listed without their configurations; LoadEntry fetches one by id when it is opened
 * or compared. history::Database() may return null, so it is asked for and tested at each use. The
 * link to the main window runs only through the hooks, each tested before it is called.
 */
#include "ui/dialogs/CHistoryWindow.h"

#include "history/HistoryCsv.h"
#include "history/RecordBytes.h"
#include "platform/MessageBox.h"
#include "report/RecordFields.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/ResourceImages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cstring>

namespace {

// Given to the frame as its window name, by which ShowFor finds a window that is already open.
constexpr char kWindowName[] = "QVXHistory";

// Cuts spaces at the end only: "PUMP 1  " becomes "PUMP 1", and a text of nothing but spaces
// becomes empty.
std::string Trimmed(const std::string& text)
{
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The enum value is an offset into consecutive string ids, so a new operation needs its string at
// the matching place. OutcomeWords does the same with the outcomes.
wxString OperationWords(HistoryOperation operation)
{
    return ResString(IDS_HISTORY_OPERATIONS + static_cast<int>(operation));
}

wxString OutcomeWords(const HistoryEntry& entry)
{
    wxString words = ResString(IDS_HISTORY_OUTCOMES + static_cast<int>(entry.outcome));
    if (!entry.reason.empty())
        words += ": " + wxString::FromUTF8(entry.reason);
    return words;
}

// Gives "COM 3 (/dev/ttyUSB0)", or just "COM 3" when no device name was recorded.
wxString PortWords(const HistoryEntry& entry)
{
    wxString port = wxString::Format("COM %u", entry.comPort);
    if (!entry.portDevice.empty())
        port += " (" + wxString::FromUTF8(entry.portDevice) + ")";
    return port;
}

}  // namespace

wxString HistoryEntryName(const HistoryEntry& entry)
{
    return FormatResString(IDS_HISTORY_ENTRY_NAME, OperationWords(entry.operation),
                           wxString::FromUTF8(LocalTimeText(entry.started)));
}

// Keeps one window per parent. A window already open is reloaded and raised and goes on using the
// hooks it was created with, so hooks must not depend on the state at one particular call.
CHistoryWindow* CHistoryWindow::ShowFor(wxWindow* parent, CHistoryHooks hooks)
{
    auto* window = dynamic_cast<CHistoryWindow*>(wxWindow::FindWindowByName(kWindowName, parent));
    if (!window)
        window = new CHistoryWindow(parent, std::move(hooks));
    else
        window->Reload();
    window->Show();
    window->Raise();
    return window;
}

// A virtual list stores no rows: it asks OnGetItemText and OnGetItemAttr for what it draws. The
// owner must therefore outlive it and call SetItemCount whenever the number of entries changes.
CHistoryWindow::EntryListCtrl::EntryListCtrl(CHistoryWindow* owner, wxWindow* parent)
    : wxListView(parent, IDC_HISTORY_ENTRIES, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL),
      m_owner(owner)
{
    // One width per column, in the order of the cases in OnGetItemText.
    static constexpr int kWidths[] = {150, 120, 200, 80, 200};
    for (int c = 0; c < 5; ++c)
        AppendColumn(ResString(IDS_HISTORY_COLUMNS + c), wxLIST_FORMAT_LEFT, kWidths[c]);
    m_incomplete.SetTextColour(wxColour(176, 0, 0));
}

wxString CHistoryWindow::EntryListCtrl::OnGetItemText(long item, long column) const
{
    const auto& entries = m_owner->Entries();
    // The control may ask for a row while its count and m_entries differ, as between the clearing
    // and the new count in SelectDevice.
    if (item < 0 || static_cast<size_t>(item) >= entries.size())
        return wxString();
    const HistoryEntry& e = entries[static_cast<size_t>(item)];
    switch (column) {
    case 0: return wxString::FromUTF8(LocalTimeText(e.started));
    case 1: return OperationWords(e.operation);
    case 2: return OutcomeWords(e);
    case 3: return wxString::FromUTF8(e.user);
    case 4: return PortWords(e);
    default: return wxString();
    }
}

// The returned pointer is used after the call ends, so the attribute is a member and not a local.
// Null means the normal look.
wxItemAttr* CHistoryWindow::EntryListCtrl::OnGetItemAttr(long item) const
{
    const auto& entries = m_owner->Entries();
    if (item < 0 || static_cast<size_t>(item) >= entries.size())
        return nullptr;
    // A download that left the device incomplete stands out.
    return LeavesIncomplete(entries[static_cast<size_t>(item)]) ? &m_incomplete : nullptr;
}

// Builds the controls, then the layout, then the event handlers. The first Reload comes last
// because it fills both lists, sets the buttons and writes the state line, so all of them must
// exist by then.
CHistoryWindow::CHistoryWindow(wxWindow* parent, CHistoryHooks hooks)
    : wxFrame(parent, wxID_ANY, ResString(IDS_HISTORY_TITLE), wxDefaultPosition, wxSize(1060, 560),
              wxDEFAULT_FRAME_STYLE, kWindowName),
      m_hooks(std::move(hooks))
{
    SetIcons(LoadAppIcons());
    auto* panel = new wxPanel(this);
    m_deviceList = new wxListView(panel, IDC_HISTORY_DEVICES, wxDefaultPosition, wxSize(330, -1),
                                  wxLC_REPORT | wxLC_SINGLE_SEL);
    static constexpr int kDeviceWidths[] = {100, 80, 150};
    for (int c = 0; c < 3; ++c)
        m_deviceList->AppendColumn(ResString(IDS_HISTORY_DEVICE_COLUMNS + c), wxLIST_FORMAT_LEFT, kDeviceWidths[c]);
    m_entryList = new EntryListCtrl(this, panel);
    m_open = new wxButton(panel, IDC_HISTORY_OPEN, ResString(IDS_HISTORY_OPEN));
    m_compare = new wxButton(panel, IDC_HISTORY_COMPARE, ResString(IDS_HISTORY_COMPARE));
    m_export = new wxButton(panel, IDC_HISTORY_EXPORT, ResString(IDS_HISTORY_EXPORT));
    // The two settings controls start from the settings in force, not from the stored ones.
    const history::Settings settings = history::Current();
    m_record = new wxCheckBox(panel, IDC_HISTORY_RECORD, ResString(IDS_HISTORY_RECORD));
    m_record->SetValue(settings.record);
    m_keepDays = new wxSpinCtrl(panel, IDC_HISTORY_KEEP_DAYS, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 0, 36500, settings.keepDays);
    m_state = new wxStaticText(panel, IDC_HISTORY_STATE, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_ELLIPSIZE_MIDDLE);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(m_deviceList, 0, wxEXPAND | wxRIGHT, 6);
    lists->Add(m_entryList, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_open, 0, wxRIGHT, 6);
    buttons->Add(m_compare, 0, wxRIGHT, 6);
    buttons->Add(m_export, 0, wxRIGHT, 18);
    buttons->Add(m_record, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    buttons->Add(new wxStaticText(panel, wxID_ANY, ResString(IDS_HISTORY_KEEP)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    buttons->Add(m_keepDays, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    buttons->Add(new wxStaticText(panel, wxID_ANY, ResString(IDS_HISTORY_KEEP_DAYS)), 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(lists, 1, wxEXPAND | wxALL, 6);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(m_state, 0, wxEXPAND | wxALL, 6);
    panel->SetSizer(column);

    m_deviceList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        // Reload selects the row itself and then reads its entries once.
        if (!m_reloading)
            SelectDevice(event.GetIndex());
    });
    // Runs for both selecting and deselecting and counts afresh each time, so the buttons follow
    // the selection without a counter of their own.
    const auto entriesChanged = [this](wxListEvent& event) {
        const size_t chosen = SelectedEntries().size();
        m_open->Enable(chosen == 1);
        // One entry is compared with the pages of the main window, two with each other.
        m_compare->Enable(chosen == 1 || chosen == 2);
        event.Skip();
    };
    m_entryList->Bind(wxEVT_LIST_ITEM_SELECTED, entriesChanged);
    m_entryList->Bind(wxEVT_LIST_ITEM_DESELECTED, entriesChanged);
    // A double click ends in the same method as the button, which itself checks that exactly one
    // entry is selected.
    m_entryList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OpenAsConfiguration(); });
    m_open->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OpenAsConfiguration(); });
    m_compare->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Compare(); });
    m_export->Bind(wxEVT_BUTTON, &CHistoryWindow::OnExport, this);
    m_record->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SettingsChanged(); });
    m_keepDays->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { SettingsChanged(); });
    Reload();
}

// Reads the devices again and keeps the chosen one by its id, since its row may move. With devices
// 7 and 12 and 12 chosen, a new device 9 listed between them moves the selection from row 1 to row
// 2.
void CHistoryWindow::Reload()
{
    // Read before m_devices is replaced, because the row number is only valid for the old list.
    const std::uint32_t chosen =
        m_deviceList->GetFirstSelected() >= 0 && static_cast<size_t>(m_deviceList->GetFirstSelected()) < m_devices.size()
            ? m_devices[static_cast<size_t>(m_deviceList->GetFirstSelected())].deviceId
            : 0;
    CHistoryDatabase* db = history::Database();
    m_devices = db ? db->Devices() : std::vector<HistoryDevice>();
    m_unidentified = db && db->HasUnidentified();
    m_deviceList->DeleteAllItems();
    // Falls back to the first row, which is the unidentified one when there are no devices, and to
    // -1 when there are no rows at all.
    long select = m_devices.empty() && !m_unidentified ? -1 : 0;
    for (size_t i = 0; i < m_devices.size(); ++i) {
        const HistoryDevice& d = m_devices[i];
        const long row = m_deviceList->InsertItem(static_cast<long>(i), wxString::FromUTF8(Trimmed(d.tag)));
        m_deviceList->SetItem(row, 1, wxString::Format("%u", d.deviceId));
        m_deviceList->SetItem(row, 2, wxString::FromUTF8(LocalTimeText(d.lastSeen)));
        if (d.deviceId == chosen)
            select = row;
    }
    // Operations that reached no device (no reply, not a QVX) have a row too.
    if (m_unidentified)
        m_deviceList->InsertItem(static_cast<long>(m_devices.size()), ResString(IDS_HISTORY_UNIDENTIFIED));
    // Emptied together with the entry list's count, so that nothing of the earlier device is drawn
    // while the new row is being selected.
    m_entries.clear();
    m_entryList->SetItemCount(0);
    m_reloading = true;
    if (select >= 0)
        m_deviceList->SetItemState(select, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                   wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_reloading = false;
    // Called for -1 too: it then empties the entry list, disables the buttons and still writes the
    // state line.
    SelectDevice(select);
}

// Reads the entries of one device row and resets everything that depends on them. Without a
// database, or with a row that FilterOf does not know, the entry list ends up empty.
void CHistoryWindow::SelectDevice(long index)
{
    m_entries.clear();
    CHistoryDatabase* db = history::Database();
    if (std::optional<HistoryFilter> filter = FilterOf(index); db && filter) {
        // Compare relies on this order to tell the older of two entries from the newer.
        filter->newestFirst = true;
        m_entries = db->Entries(*filter);
    }
    // A virtual list keeps its selection by row number, so without this the same rows would stay
    // selected among another device's entries.
    for (long i = m_entryList->GetFirstSelected(); i >= 0; i = m_entryList->GetNextSelected(i))
        m_entryList->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    m_entryList->SetItemCount(static_cast<long>(m_entries.size()));
    m_entryList->Refresh();
    // Set directly, since nothing is selected now and no selection event need arrive to say so.
    m_open->Enable(false);
    m_compare->Enable(false);
    m_export->Enable(!m_entries.empty());
    ShowState();
}

// Turns a row of the device list into a query. With three devices, rows 0 to 2 are the devices and
// row 3 is the unidentified one, if there is one. A row of -1 becomes the largest size_t, matches
// neither and gives nullopt.
std::optional<HistoryFilter> CHistoryWindow::FilterOf(long row) const
{
    HistoryFilter filter;
    if (row >= 0 && static_cast<size_t>(row) < m_devices.size())
        filter.deviceId = m_devices[static_cast<size_t>(row)].deviceId;
    else if (m_unidentified && static_cast<size_t>(row) == m_devices.size())
        filter.unidentified = true;
    else
        return std::nullopt;
    return filter;
}

// Returns the ids in list order, so the newest comes first and the oldest last.
std::vector<std::int64_t> CHistoryWindow::SelectedEntries() const
{
    std::vector<std::int64_t> ids;
    for (long i = m_entryList->GetFirstSelected(); i >= 0; i = m_entryList->GetNextSelected(i))
        if (static_cast<size_t>(i) < m_entries.size())
            ids.push_back(m_entries[static_cast<size_t>(i)].id);
    return ids;
}

// Replaces the selection from code. The indexes must be distinct rows of the list, because the
// buttons are set from their number and not from what the list reports.
void CHistoryWindow::SelectEntries(const std::vector<long>& indexes)
{
    for (long i = m_entryList->GetFirstSelected(); i >= 0; i = m_entryList->GetNextSelected(i))
        m_entryList->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    for (long i : indexes)
        m_entryList->SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    const size_t chosen = indexes.size();
    m_open->Enable(chosen == 1);
    m_compare->Enable(chosen == 1 || chosen == 2);
}

// Reads the entry again by its id, this time with its configuration. It shows the message itself
// when there is none, so callers simply return on nullopt.
std::optional<HistoryEntry> CHistoryWindow::LoadEntry(std::int64_t id)
{
    CHistoryDatabase* db = history::Database();
    std::optional<HistoryEntry> entry = db ? db->Entry(id) : std::nullopt;
    // RecordFromBytes gets a complete image only: an entry with no configuration, or one of
    // another length, is turned away here.
    if (entry && entry->config.size() == kConfigBytes)
        return entry;
    ShowMessageBox(ResString(IDS_HISTORY_NO_CONFIG).utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONEXCLAMATION);
    return std::nullopt;
}

// Only loads the entry and hands it on; whether the main window can take it is decided in the
// hook, which tells the user itself.
void CHistoryWindow::OpenAsConfiguration()
{
    const std::vector<std::int64_t> ids = SelectedEntries();
    if (ids.size() != 1 || !m_hooks.openAsConfiguration)
        return;
    const std::optional<HistoryEntry> entry = LoadEntry(ids.front());
    if (!entry)
        return;
    // The file's fields from the entry; the rest as a new record has them.
    CQVXConfigurationRecord record;
    RecordFromBytes(entry->config, record);
    m_hooks.openAsConfiguration(*entry, record);
}

// The left side is a stored entry, the right side a second entry or the pages as they are now.
// Each step that fails ends the method before the dialog is made, so no half-filled comparison
// appears.
void CHistoryWindow::Compare()
{
    const std::vector<std::int64_t> ids = SelectedEntries();
    if (ids.empty() || ids.size() > 2) {
        ShowMessageBox(ResString(IDS_HISTORY_PICK_TWO).utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The last id is the older entry. With rows 2 and 5 selected, row 5 goes to the left and row
    // 2, the front, to the right. With a single entry front and back are the same.
    const std::optional<HistoryEntry> first = LoadEntry(ids.back());
    if (!first)
        return;
    CQVXConfigurationRecord a, b;
    RecordFromBytes(first->config, a);
    wxString secondName;
    if (ids.size() == 2) {
        const std::optional<HistoryEntry> second = LoadEntry(ids.front());
        if (!second)
            return;
        RecordFromBytes(second->config, b);
        secondName = HistoryEntryName(*second);
    } else {
        // The pages are missing when there is no hook, no configuration view, or an operation is
        // running; the user is then asked to pick two entries.
        const std::optional<CQVXConfigurationRecord> pages = m_hooks.pages ? m_hooks.pages() : std::nullopt;
        if (!pages) {
            ShowMessageBox(ResString(IDS_HISTORY_PICK_TWO).utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONINFORMATION);
            return;
        }
        b = *pages;
        secondName = ResString(IDS_HISTORY_THE_PAGES);
    }
    // The older entry on the left: the list shows the newest first.
    CHistoryCompareDialog dialog(this, HistoryEntryName(*first), a, secondName, b);
    dialog.ShowModal();
}

// Returns true when no error occurred. A write error is shown here, whereas a missing database
// gives false without a message.
bool CHistoryWindow::ExportTo(const wxString& path)
{
    CHistoryDatabase* db = history::Database();
    if (!db)
        return false;
    int err = 0;
    // The device row decides what is exported, so the whole history of that device is written
    // whatever entries are selected.
    if (std::optional<HistoryFilter> filter = FilterOf(m_deviceList->GetFirstSelected())) {
        // The list does without the configurations, so the entries are read again with them
        // instead of being taken from m_entries.
        filter->withConfig = true;
        err = WriteHistoryCsv(path.utf8_string(), db->Entries(*filter));
    }
    if (err != 0)
        ShowMessageBox(FormatResString(IDS_HISTORY_EXPORT_FAILED, path, wxString::FromUTF8(SystemErrorText(err)))
                           .utf8_string(),
                       QVX_APP_NAME, MB_OK | MB_ICONERROR);
    return err == 0;
}

void CHistoryWindow::OnExport(wxCommandEvent&)
{
    const long device = m_deviceList->GetFirstSelected();
    if (!FilterOf(device))
        return;
    // FilterOf has already turned away -1, so a row beyond the devices can only be the
    // unidentified one.
    const wxString tag = static_cast<size_t>(device) < m_devices.size()
                             ? wxString::FromUTF8(Trimmed(m_devices[static_cast<size_t>(device)].tag))
                             : wxString("unidentified");
    const wxString name = tag + " history.csv";
    // The dialog's title is made from the button's label: "&Export…" gives "Export". AfterFirst
    // drops everything up to the mnemonic mark, so the mark has to stand before the first letter.
    wxFileDialog dialog(this, ResString(IDS_HISTORY_EXPORT).BeforeFirst(L'…').AfterFirst('&'), wxString(), name,
                        ResString(IDS_HISTORY_EXPORT_FILTER), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK)
        ExportTo(dialog.GetPath());
}

// Applies a change at once; there is no OK to wait for. Configure comes first, then the hook that
// stores the settings, then the state line, which reads the new settings back.
void CHistoryWindow::SettingsChanged()
{
    // Starts from the current settings, so that the fields without a control here keep their
    // values.
    history::Settings settings = history::Current();
    settings.record = m_record->GetValue();
    settings.keepDays = m_keepDays->GetValue();
    history::Configure(settings);
    if (m_hooks.settingsChanged)
        m_hooks.settingsChanged(settings);
    ShowState();
}

// Puts together the line at the bottom: a note when recording is off, then what the database
// holds. It has to be called after m_entries and m_devices have changed, because it shows their
// sizes.
void CHistoryWindow::ShowState()
{
    CHistoryDatabase* db = history::Database();
    wxString text;
    if (!history::Current().record)
        text = ResString(IDS_HISTORY_OFF) + "  ";
    // Entries of unidentified operations do not count here: without a device the line uses the
    // text for an empty history.
    if (db && m_devices.empty())
        text += ResString(IDS_HISTORY_EMPTY);
    else if (db)
        text += FormatResString(IDS_HISTORY_STATE, wxString::Format("%zu", m_entries.size()),
                                wxString::Format("%zu", m_devices.size()));
    // The path is put in last and by hand, so that it works for both texts above; a text without
    // %3 stays as it is.
    if (db)
        text.Replace("%3", wxString::FromUTF8(db->Path()));
    m_state->SetLabel(text);
}

// Compares the words shown for the fields, not the bytes, so two values that read the same count
// as equal. The counting happens while the rows are added, which is why the summary is created
// after the list, although it stands above it.
CHistoryCompareDialog::CHistoryCompareDialog(wxWindow* parent, const wxString& firstName,
                                             const CQVXConfigurationRecord& first, const wxString& secondName,
                                             const CQVXConfigurationRecord& second)
    : wxDialog(parent, wxID_ANY, ResString(IDS_HISTORY_COMPARE_TITLE), wxDefaultPosition, wxSize(800, 600),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    const std::vector<FieldWords> a = RecordFieldWords(first);
    const std::vector<FieldWords> b = RecordFieldWords(second);
    m_list = new wxListCtrl(this, IDC_HISTORY_COMPARE_LIST, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    m_list->AppendColumn(ResString(IDS_HISTORY_COMPARE_COLUMNS), wxLIST_FORMAT_LEFT, 300);
    m_list->AppendColumn(firstName, wxLIST_FORMAT_LEFT, 225);
    m_list->AppendColumn(secondName, wxLIST_FORMAT_LEFT, 225);
    wxFont bold = m_list->GetFont();
    bold.MakeBold();
    // Both lists come from the same function, so equal positions mean the same field. The double
    // limit keeps the loop inside the shorter list.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const long row = m_list->InsertItem(static_cast<long>(i), a[i].name);
        m_list->SetItem(row, 1, a[i].value);
        m_list->SetItem(row, 2, b[i].value);
        if (a[i].value != b[i].value) {
            ++m_differences;
            m_list->SetItemFont(row, bold);
            m_list->SetItemBackgroundColour(row, wxColour(255, 244, 200));
            // The pale background is fixed while the default text colour follows the desktop's
            // theme, so a light text would be unreadable on it.
            m_list->SetItemTextColour(row, *wxBLACK);
        }
    }
    auto* summary = new wxStaticText(this, wxID_ANY,
                                     m_differences == 0 ? ResString(IDS_HISTORY_COMPARE_EQUAL)
                                                        : FormatResString(IDS_HISTORY_COMPARE_SUMMARY,
                                                                          wxString::Format("%d", m_differences)));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(summary, 0, wxEXPAND | wxALL, 8);
    column->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 8);
    SetSizer(column);
}
