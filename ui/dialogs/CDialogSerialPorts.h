// The Serial Ports dialog: the machine's serial ports with their COM numbers,
// kept current while it is open (the main frame hands on every plug-in and
// unplug). Map gives the chosen port the typed COM number, an entry of the
// ports folder naming the port's by-id name, and makes that number the
// program's port, as a double click on a mapped port does; Remove Mapping
// takes the chosen port's entries away. Add Network Port… gives a serial
// device server's address a COM number.
#pragma once

#include "ports/PortEnumerator.h"
#include "ports/PortTable.h"
#include "ui/kit/CDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CSpinField;
class wxListEvent;
class wxListView;
class wxTextCtrl;

class CDialogSerialPorts : public CDialog {
public:
    explicit CDialogSerialPorts(IPortEnumerator& ports, wxWindow* parent = nullptr);

    // Reads the machine and the ports folder again; the choice stays on the
    // same port while it is there.
    void RefreshPorts();

    const std::vector<PortRow>& Rows() const { return m_rows; }

    // In: the program's port. Out: the COM number last mapped or chosen.
    std::uint32_t m_nPort = 1;

    wxListView* m_list = nullptr;
    CSpinField* m_spin = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Close: the mappings are made already, and the typed number is only
    // for Map, so nothing is checked.
    void OnOK() override;

private:
    void OnMap();
    void OnUnmap();
    // Add Network Port…: asks for an address and its COM number and maps it.
    void OnAddNetwork();
    void OnChosen(wxListEvent& event);
    void OnActivated(wxListEvent& event);
    void UpdateButtons();
    int Selected() const;

    IPortEnumerator& m_ports;
    std::vector<PortRow> m_rows;
    unsigned m_nTyped = 1;
    // The list is being filled again: a selection made then is no choice.
    bool m_bRefilling = false;
};
