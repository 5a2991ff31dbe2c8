// File, History...: the devices of the history database on the left (tag,
// device ID, last seen), the operations of the one chosen on the right
// (time, operation, outcome, user, port) in a virtual list, so a device with
// thousands of operations opens at once. "Open as Configuration" hands an
// entry's 26 bytes to the program, "Compare..." shows two entries (or one
// and the pages) field by field, "Export..." writes the device's history as
// CSV. The history's settings (record or not, days kept) sit below.
#pragma once

#include "config/CQVXConfigurationRecord.h"
#include "history/History.h"

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <functional>
#include <optional>
#include <vector>

class wxButton;
class wxCheckBox;
class wxSpinCtrl;
class wxStaticText;

// What the window asks of the program.
struct CHistoryHooks {
    // Loads the entry's configuration as a document; false when refused.
    std::function<bool(const HistoryEntry& entry, const CQVXConfigurationRecord& record)> openAsConfiguration;
    // The configuration the pages show, when there are pages.
    std::function<std::optional<CQVXConfigurationRecord>()> pages;
    // The settings changed in the window, to be kept.
    std::function<void(const history::Settings& settings)> settingsChanged;
};

class CHistoryWindow : public wxFrame {
public:
    // The one history window of `parent`, made and shown when there is none
    // yet, and brought up to date.
    static CHistoryWindow* ShowFor(wxWindow* parent, CHistoryHooks hooks);

    CHistoryWindow(wxWindow* parent, CHistoryHooks hooks);

    // Reads the devices again, keeping the one chosen.
    void Reload();
    void SelectDevice(long index);
    // The entries chosen on the right, in the list's order.
    std::vector<std::int64_t> SelectedEntries() const;
    void SelectEntries(const std::vector<long>& indexes);

    void OpenAsConfiguration();
    void Compare();
    bool ExportTo(const wxString& path);

    const std::vector<HistoryDevice>& Devices() const { return m_devices; }
    const std::vector<HistoryEntry>& Entries() const { return m_entries; }
    wxListView* DeviceList() const { return m_deviceList; }
    wxListCtrl* EntryList() const { return m_entryList; }

    class EntryListCtrl : public wxListView {
    public:
        EntryListCtrl(CHistoryWindow* owner, wxWindow* parent);
        wxString OnGetItemText(long item, long column) const override;
        wxItemAttr* OnGetItemAttr(long item) const override;

    private:
        CHistoryWindow* m_owner;
        mutable wxItemAttr m_incomplete;
    };

private:
    void ShowState();
    void OnExport(wxCommandEvent& event);
    void SettingsChanged();
    std::optional<HistoryEntry> LoadEntry(std::int64_t id);
    // The entries of the device list's row; nothing for no row.
    std::optional<HistoryFilter> FilterOf(long row) const;

    CHistoryHooks m_hooks;
    bool m_reloading = false;
    std::vector<HistoryDevice> m_devices;
    bool m_unidentified = false;   // a last row for the operations that reached no device
    std::vector<HistoryEntry> m_entries;
    wxListView* m_deviceList = nullptr;
    EntryListCtrl* m_entryList = nullptr;
    wxButton* m_open = nullptr;
    wxButton* m_compare = nullptr;
    wxButton* m_export = nullptr;
    wxCheckBox* m_record = nullptr;
    wxSpinCtrl* m_keepDays = nullptr;
    wxStaticText* m_state = nullptr;
};

// Two configurations field by field, in the pages' names and the report's
// words; the fields that differ in bold.
class CHistoryCompareDialog : public wxDialog {
public:
    CHistoryCompareDialog(wxWindow* parent, const wxString& firstName, const CQVXConfigurationRecord& first,
                          const wxString& secondName, const CQVXConfigurationRecord& second);
    wxListCtrl* List() const { return m_list; }
    int Differences() const { return m_differences; }

private:
    wxListCtrl* m_list = nullptr;
    int m_differences = 0;
};

// How an entry is named in the window: "Upload 2027-01-02 10:31:05".
wxString HistoryEntryName(const HistoryEntry& entry);
