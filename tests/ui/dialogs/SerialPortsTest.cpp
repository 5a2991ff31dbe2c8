// Communications, Serial Ports: the dialog's list on a fixed machine and its
// updates as adapters come and go, mapping and unmapping, and the status
// bar's notice when the program's adapter goes or comes back.
#include "tests/ui/ScriptedAnswers.h"
#include "tests/ui/UiTestSupport.h"

#include "engine/Globals.h"
#include "res/Resource.h"
#include "tests/ports/FakePorts.h"
#include "ui/kit/CSpinField.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Every test starts from the same three rows, and the tests address them by number: 0 is ttyUSB0
// and 1 is ttyUSB1, both without a COM number, and 2 is the plain file mapped as COM 1.
class SerialPortsTest : public RunningProgram {
protected:
    void SetUp() override
    {
        // Comes first because m_home is used on the next line.
        RunningProgram::SetUp();
        ports = m_home + "/ports";
        // Set before Start, so that the program never runs with another ports folder.
        setenv("VESK_PORTS_DIR", ports.c_str(), 1);
        fs::create_directories(ports);
        // A simulator's terminal stands in as a plain file.
        pty = m_home + "/pts-4";
        std::ofstream(pty).close();
        fs::create_symlink(pty, ports + "/com1");
        ASSERT_TRUE(Start());
        BecomeIdle();
        // The fake machine replaces the real one only after the start, as it is handed to the
        // frame. The plain pointer is taken before the move, which empties the unique_ptr.
        auto machine = std::make_unique<FakePorts>();
        // The false makes ttyUSB1 an adapter the user may not open; the list then says "no (group
        // dialout)".
        machine->ports = {UsbAdapter("ttyUSB0", "A1B2C3"), UsbAdapter("ttyUSB1", "Q9", false)};
        fake = machine.get();
        Frame()->SetPortEnumerator(std::move(machine));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process and would otherwise carry over into later
        // tests.
        unsetenv("VESK_PORTS_DIR");
        RunningProgram::TearDown();
    }

    // The list as rows of its five columns.
    static std::vector<std::vector<std::string>> Shown(wxDialog* dialog)
    {
        auto* list = dynamic_cast<wxListView*>(dialog->FindWindow(IDC_PORTS_LIST));
        std::vector<std::vector<std::string>> rows;
        // A dialog without the list gives no rows, and the size checks in the tests then fail
        // instead of a crash here.
        for (long row = 0; list && row < list->GetItemCount(); ++row) {
            rows.emplace_back();
            for (int column = 0; column < 5; ++column)
                rows.back().push_back(list->GetItemText(row, column).utf8_string());
        }
        return rows;
    }

    // Returns only when the dialog has closed, so a test creates its ModalScript and sets
    // g_nCommPort before calling this.
    void OpenSerialPorts()
    {
        wxCommandEvent command(wxEVT_MENU, ID_COMM_SERIAL_PORTS);
        Frame()->GetEventHandler()->ProcessEvent(command);
    }

    std::string ports, pty;
    // Not owned: the frame holds the enumerator, and the pointer is good only as long as the frame
    // keeps it.
    FakePorts* fake = nullptr;
};

using Rows = std::vector<std::vector<std::string>>;

TEST_F(SerialPortsTest, ItemFollowsComXInTheCommunicationsMenu)
{
    wxMenu* menu = Frame()->GetMenuBar()->GetMenu(3);
    const wxMenuItemList& items = menu->GetMenuItems();
    // Stops the test here if the menu is shorter, since the next lines index up to 5.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[4]->GetId(), ID_COMM_COMX);
    EXPECT_EQ(items[5]->GetId(), ID_COMM_SERIAL_PORTS);
    EXPECT_EQ(items[5]->GetItemLabelText(), wxString::FromUTF8("Serial Ports…"));
    EXPECT_FALSE(items[5]->IsCheckable());
}

TEST_F(SerialPortsTest, ListFollowsAdaptersThatComeAndGo)
{
    const std::string byId0 = "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    Rows opened, plugged, unplugged;
    ModalScript script([&](wxDialog* dialog) {
        opened = Shown(dialog);
        // The list is read straight after Plug and Unplug with no events run in between, so the
        // dialog has to update within the call.
        fake->Plug(UsbAdapter("ttyACM0", "77"));
        plugged = Shown(dialog);
        fake->Unplug("/dev/ttyUSB0");
        unplugged = Shown(dialog);
        PressEscape(dialog);
    });
    g_nCommPort = 1;
    OpenSerialPorts();
    // The third row comes from the ports folder, not from the machine: it has no by-id name, and
    // its COM number is that of the link com1.
    EXPECT_EQ(opened, (Rows{{"ttyUSB0", "FTDI FT232R USB UART (A1B2C3)", byId0, "", "yes"},
                            {"ttyUSB1", "FTDI FT232R USB UART (Q9)", "usb-FTDI_FT232R_USB_UART_Q9-if00-port0", "",
                             "no (group dialout)"},
                            {pty, "Ports folder entry", "", "1", "yes"}}));
    ASSERT_EQ(plugged.size(), 4u);
    // The new adapter is sorted in after the USB ones and before the folder's entry, which moves
    // from row 2 to row 3.
    EXPECT_EQ(plugged[2][0], "ttyACM0");
    ASSERT_EQ(unplugged.size(), 3u);
    EXPECT_EQ(unplugged[0][0], "ttyUSB1");
    EXPECT_EQ(g_nCommPort, 1u);
}

TEST_F(SerialPortsTest, MapNamesTheByIdNameAndMakesItTheProgramsPort)
{
    // Built by the same helper as the fixture's adapter, so the by-id name expected is the one the
    // machine reports.
    const std::string byId1 = UsbAdapter("ttyUSB1", "Q9").byId;
    Rows mapped, removed;
    bool mapEnabledOnEntry = false;
    ModalScript script([&](wxDialog* dialog) {
        auto* list = dynamic_cast<wxListView*>(dialog->FindWindow(IDC_PORTS_LIST));
        // The program's port, COM 1, is the chosen row at first.
        EXPECT_EQ(list->GetFirstSelected(), 2);
        mapEnabledOnEntry = dialog->FindWindow(IDC_PORTS_MAP)->IsEnabled();
        list->Select(1);
        dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_PORTS_COM_EDIT))->SetText("5");
        ClickButton(dialog, IDC_PORTS_MAP);
        mapped = Shown(dialog);
        // A number out of range is refused before anything is made.
        dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_PORTS_COM_EDIT))->SetText("256");
        ClickButton(dialog, IDC_PORTS_MAP);
        // Row 2 is the plain file's, mapped as COM 1; unmapping it removes the link com1.
        list->Select(2);
        ClickButton(dialog, IDC_PORTS_UNMAP);
        removed = Shown(dialog);
        ClickButton(dialog, wxID_OK);
    });
    g_nCommPort = 1;
    OpenSerialPorts();
    EXPECT_TRUE(mapEnabledOnEntry);
    ASSERT_EQ(mapped.size(), 3u);
    EXPECT_EQ(mapped[1][3], "5");
    // The link names the by-id name and not ttyUSB1, a number that can change when adapters are
    // plugged in another order.
    EXPECT_EQ(fs::read_symlink(ports + "/com5").string(), byId1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Enter an integer between 1 and 255."});
    // symlink_status looks at the link itself. exists alone follows it and would also report a
    // dangling link as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports + "/com256")));
    // The pty's row goes with its only entry.
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports + "/com1")));
    // The port mapped last, COM 5, replaces COM 1 as the program's port once OK closes the dialog.
    EXPECT_EQ(g_nCommPort, 5u);
}

TEST_F(SerialPortsTest, AddNetworkPortMapsAnAddressThatRemoveMappingTakesAwayAgain)
{
    const std::string address = "rfc2217://gw7.site.example:4001";
    Rows added, removed;
    long chosen = -1;
    // Declared out here so that the inner script outlives the callback that creates it.
    std::unique_ptr<ModalScript> ask;
    ModalScript script([&](wxDialog* dialog) {
        // The address box opens within the first dialog, so its script is made just before the
        // click that brings it up. That click returns only after the box has closed, and the rows
        // read next include the new port.
        ask = std::make_unique<ModalScript>([&](wxDialog* box) {
            auto* edit = dynamic_cast<wxTextCtrl*>(box->FindWindow(IDC_NETWORK_ADDRESS));
            // Without a port it is no address: refused, and the box stays.
            edit->ChangeValue("rfc2217://gw7.site.example");
            ClickButton(box, wxID_OK);
            EXPECT_TRUE(box->IsModal());
            // The blanks around the address are dropped: the row and the expected text below have
            // none.
            edit->ChangeValue(" " + address + " ");
            dynamic_cast<CSpinField*>(box->FindWindow(IDC_NETWORK_COM_EDIT))->SetText("7");
            ClickButton(box, wxID_OK);
        });
        ClickButton(dialog, IDC_PORTS_ADD_NETWORK);
        added = Shown(dialog);
        chosen = dynamic_cast<wxListView*>(dialog->FindWindow(IDC_PORTS_LIST))->GetFirstSelected();
        // The new row is already selected, so Unmap acts on it without a Select.
        EXPECT_TRUE(dialog->FindWindow(IDC_PORTS_UNMAP)->IsEnabled());
        ClickButton(dialog, IDC_PORTS_UNMAP);
        removed = Shown(dialog);
        ClickButton(dialog, wxID_OK);
    });
    g_nCommPort = 1;
    OpenSerialPorts();
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[3], (std::vector<std::string>{"RFC 2217", address, "", "7", ""}));
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Enter the server's address as rfc2217://HOST:PORT or "
                                                        "tcp://HOST:PORT (an IPv6 address in brackets)."});
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(ports + "/com7")));
    // The program's port is 7 even though its mapping was removed before OK.
    EXPECT_EQ(g_nCommPort, 7u);
}

TEST_F(SerialPortsTest, MapWithTheNumberOfAnotherPortAsksFirst)
{
    const std::string byId1 = UsbAdapter("ttyUSB1", "Q9").byId;
    // The first question is answered No, the second Yes.
    BoxAnswers answers(m_boxes, {IDNO, IDYES});
    ModalScript script([&](wxDialog* dialog) {
        auto* list = dynamic_cast<wxListView*>(dialog->FindWindow(IDC_PORTS_LIST));
        list->Select(1);
        for (int attempt = 0; attempt < 2; ++attempt) {
            // The same number is typed for both attempts. That the second question still names the
            // plain file shows that No changed nothing.
            dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_PORTS_COM_EDIT))->SetText("1");
            ClickButton(dialog, IDC_PORTS_MAP);
        }
        ClickButton(dialog, wxID_OK);
    });
    g_nCommPort = 1;
    OpenSerialPorts();
    const std::string question = "COM 1 is mapped to " + pty + ".\nMap COM 1 to the chosen port instead?";
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{question, question}));
    // The second button, No, is the default, so a hasty Enter keeps the old mapping.
    EXPECT_EQ(m_boxes.boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // No left the entry; Yes moved it.
    EXPECT_EQ(fs::read_symlink(ports + "/com1").string(), byId1);
    EXPECT_EQ(g_nCommPort, 1u);
}

TEST_F(SerialPortsTest, MapOnAMappedPortTakesTheNumberTyped)
{
    ModalScript script([&](wxDialog* dialog) {
        // The program's port, the pty's row, is chosen: its number is offered.
        dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_PORTS_COM_EDIT))->SetText("7");
        ClickButton(dialog, IDC_PORTS_MAP);
        // The field keeps the 7 typed and does not fall back to the 1 the row had on entry.
        EXPECT_EQ(dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_PORTS_COM_EDIT))->GetText(), "7");
        ClickButton(dialog, wxID_OK);
    });
    g_nCommPort = 1;
    OpenSerialPorts();
    // COM 7 was free, so no question is asked.
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_EQ(fs::read_symlink(ports + "/com7").string(), pty);
    EXPECT_EQ(g_nCommPort, 7u);
}

// A double click on a mapped port makes its number the program's port and
// closes the dialog; on a port without a number it does nothing.
TEST_F(SerialPortsTest, DoubleClickOnAMappedPortChoosesIt)
{
    std::vector<bool> open;
    ModalScript script([&](wxDialog* dialog) {
        auto* list = dialog->FindWindow(IDC_PORTS_LIST);
        // Row 0 has no COM number and must leave the dialog open; row 2 is COM 1 and closes it.
        // The order matters, as nothing can be tried after the closing one.
        for (long row : {0L, 2L}) {
            wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, IDC_PORTS_LIST);
            activate.m_itemIndex = row;
            activate.SetEventObject(list);
            list->GetEventHandler()->ProcessEvent(activate);
            open.push_back(dialog->IsModal());
        }
        // Should the double click fail to close the dialog, Escape ends it and the test fails
        // instead of hanging.
        if (dialog->IsModal())
            PressEscape(dialog);
    });
    // Any number but 1 would do; it makes the change to COM 1 visible.
    g_nCommPort = 4;
    OpenSerialPorts();
    EXPECT_EQ(open, (std::vector<bool>{true, false}));
    EXPECT_EQ(g_nCommPort, 1u);
}

TEST_F(SerialPortsTest, StatusBarSaysWhenTheProgramsAdapterGoesAndComesBack)
{
    // A plain file plays the adapter behind COM 4, so it can be removed and made again while the
    // link com4 stays in place.
    const std::string adapter = m_home + "/ttyUSB3";
    std::ofstream(adapter).close();
    fs::create_symlink(adapter, ports + "/com4");
    g_nCommPort = 4;
    RunEventsFor(300);  // the frame notes the new port's adapter while idle
    wxStatusBar* bar = Frame()->GetStatusBar();
    const wxString before = bar->GetStatusText(0);

    // Another adapter going is no news.
    fake->Unplug("/dev/ttyUSB1");
    EXPECT_EQ(bar->GetStatusText(0), before);

    // The file goes before the notice, so that com4 already points to nothing when the frame hears
    // of the change. On the way back the file is likewise made before Plug.
    fs::remove(adapter);
    fake->Unplug("/dev/ttyUSB3");
    EXPECT_EQ(bar->GetStatusText(0).utf8_string(), "The adapter of COM 4 was unplugged (" + adapter + ").");
    std::ofstream(adapter).close();
    fake->Plug(UsbAdapter("ttyUSB3", "Z1"));
    EXPECT_EQ(bar->GetStatusText(0).utf8_string(), "The adapter of COM 4 is back (" + adapter + ").");
}

}  // namespace
