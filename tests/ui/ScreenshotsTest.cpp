// Pictures of every window for people to look at: run with
// QVX_SCREENSHOT_DIR set (see the README); skipped otherwise.
#include "tests/ui/UiTestSupport.h"

#include "engine/Globals.h"
#include "res/Resource.h"
#include "sim/QvxSimulator.h"
#include "tests/ports/FakePorts.h"
#include "ui/kit/CDisplayField.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CDialogQVXDeviceID.h"
#include "ui/dialogs/CDialogSerialPorts.h"
#include "ui/dialogs/CDialogTarnwell.h"
#include "ui/dialogs/CDialogCompareDevice.h"
#include "ui/dialogs/CDialogNetworkPort.h"
#include "ui/dialogs/CPLVInformation.h"
#include "ui/dialogs/DialogCOMPort.h"
#include "ui/kit/MessageBoxes.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPagePLV1.h"

#include <wx/gauge.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Puts windows of the running program into chosen states and saves each as a PNG in the folder
// named by the environment. A test starts the program, fills windows with sample data and hands
// them to Capture. Nothing here compares pictures, so a failure comes from setting up a window,
// not from how it looks. Modal dialogs hold the caller inside DoModal, so their pictures are taken
// from a ModalScript callback while they are open.
class Screenshots : public RunningProgram {
protected:
    // The skip returns before the base SetUp, so no program is prepared for a run without
    // pictures. GoogleTest still calls TearDown after a skip.
    void SetUp() override
    {
        const char* dir = std::getenv("QVX_SCREENSHOT_DIR");
        // An empty value counts as unset; otherwise a name such as "/about.png" would land in the
        // root folder.
        if (!dir || !*dir)
            GTEST_SKIP() << "QVX_SCREENSHOT_DIR names the folder for the pictures";
        m_dir = dir;
        RunningProgram::SetUp();
    }

    template <class Dialog>
    void CaptureDialog(Dialog& dialog, const std::string& name)
    {
        // The script has to exist before DoModal, which returns only once the dialog closes.
        // Escape is what closes it, so without that key the test would hang here.
        ModalScript script([this, name](wxDialog* shown) {
            Capture(shown, m_dir + "/" + name + ".png");
            PressEscape(shown);
        });
        dialog.DoModal();
    }

    std::string m_dir;
};

TEST_F(Screenshots, EveryWindow)
{
    ASSERT_TRUE(Start());
    // Part of the way through, so that the picture shows the bar.
    View()->Panel().m_progress->SetValue(40);
    // Taken before BecomeIdle, since afterwards the busy state is gone.
    Capture(Frame(), m_dir + "/main-busy.png");
    BecomeIdle();
    Capture(Frame(), m_dir + "/main-idle.png");
    // Larger: the form in the middle; on a screen too small: scroll bars.
    const wxSize whole = Frame()->GetSize();
    Frame()->SetSize(whole.x + 200, whole.y + 120);
    Capture(Frame(), m_dir + "/main-larger.png");
    // The minimum is lowered before the size, or the old minimum could hold the frame larger. A
    // 900 x 600 frame becomes 600 x 400.
    Frame()->SetMinSize(wxSize(whole.x * 2 / 3, whole.y * 2 / 3));
    Frame()->SetSize(whole.x * 2 / 3, whole.y * 2 / 3);
    Capture(Frame(), m_dir + "/main-small-screen.png");
    // Puts back the full size as the minimum too, undoing the small-screen step.
    Frame()->SetMinSize(whole);
    Frame()->SetSize(whole);

    CAboutDlg about;
    CaptureDialog(about, "about");
    CDialogTarnwell tarnwell;
    CaptureDialog(tarnwell, "tarnwell");
    CDialogQVXDeviceID identity;
    identity.m_nDeviceId = 1234567;
    identity.m_strTag = "TANKFARM";
    identity.m_strModel = "QVX-2000 GATEWAY";
    CaptureDialog(identity, "device-identity");
    CPLVInformation information;
    // The identity block as the engine writes it, tabs and all.
    information.m_strPLV1Info = "Manufacturer:\t\tAcme Instruments\r\nDevice:\t\t\tLevel transmitter\r\n"
                                "Device ID: \t\t123456\r\nSoftware Revision:\t\t5\r\nHardware Revision:\t\t2\r\n";
    information.m_strPLV2Info = "PLV Disabled";
    CaptureDialog(information, "plv-information");
    DialogCOMPort port;
    port.m_nPort = 3;
    CaptureDialog(port, "com-port");
    CDialogNetworkPort network;
    network.m_nPort = 7;
    network.m_address = "rfc2217://gw7.site.example:4001";
    CaptureDialog(network, "network-port");
    CDialogCompareDevice compare;
    // The count in this text is typed by hand; keep it equal to the number of rows below.
    compare.m_strSummary = "3 fields differ between the record and the device.";
    compare.m_rows = {{"Number of Retries", "7", "3"},
                      {"PLV 1 Alarm Input Out of Table Range", "Yes", "No"},
                      {"Failed PLV's Register Value", "Preset to", "Hold Last"}};
    CaptureDialog(compare, "compare-with-device");
}

// Serial Ports with a simulated QVX on COM 1 and three USB adapters, one of
// them mapped to COM 2; then after that adapter is unplugged.
TEST_F(Screenshots, SerialPorts)
{
    const std::string ports = m_home + "/ports";
    // Set before Start, and the simulator gets the same folder through its options, so both sides
    // agree on where the ports are.
    setenv("VESK_PORTS_DIR", ports.c_str(), 1);
    qvxsim::Options options;
    options.comNumber = 1;
    options.portsDir = ports;
    qvxsim::Simulator sim(options);
    ASSERT_TRUE(sim.Start());
    ASSERT_TRUE(Start());
    BecomeIdle();
    FakePorts machine;
    machine.ports = {UsbAdapter("ttyUSB0", "A1B2C3"), UsbAdapter("ttyUSB1", "FT4X9QZ", false)};
    SerialPort acm;
    acm.device = "/dev/ttyACM0";
    acm.kernelName = "ttyACM0";
    acm.byId = "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7563331-if00";
    acm.vendor = "Arduino (www.arduino.cc)";
    acm.model = "Uno R3";
    acm.serial = "7563331";
    acm.driver = "cdc_acm";
    acm.group = "dialout";
    acm.access = true;
    machine.ports.push_back(acm);
    // The link takes its target from the first adapter, so it must be made before the script
    // erases that entry. Creating a symlink does not require the target to exist.
    std::filesystem::create_symlink(machine.ports[0].byId, ports + "/com2");

    CDialogSerialPorts dialog(machine, Frame());
    dialog.m_nPort = 2;
    ModalScript script([&](wxDialog* shown) {
        Capture(shown, m_dir + "/serial-ports.png");
        // Drops ttyUSB0 and leaves ttyUSB1 and ttyACM0, while the com2 link stays behind, now
        // naming an adapter that is no longer listed.
        machine.ports.erase(machine.ports.begin());
        dialog.RefreshPorts();
        Capture(shown, m_dir + "/serial-ports-unplugged.png");
        PressEscape(shown);
    });
    dialog.DoModal();

    // The status bar's notice when the program's adapter goes.
    const std::string adapter = m_home + "/ttyUSB0";
    // An empty ordinary file stands in for the device node, so com3 resolves until the file is
    // removed.
    std::ofstream(adapter).close();
    std::filesystem::create_symlink(adapter, ports + "/com3");
    auto watched = std::make_unique<FakePorts>();
    // Kept because the move below hands ownership to the frame; the pointer is good only while the
    // frame keeps that enumerator.
    FakePorts* frameMachine = watched.get();
    g_nCommPort = 3;
    Frame()->SetPortEnumerator(std::move(watched));
    Frame()->Show();
    // The file goes first, so com3 already dangles when the unplugging is reported.
    std::filesystem::remove(adapter);
    frameMachine->Unplug("/dev/ttyUSB0");
    Capture(Frame(), m_dir + "/main-adapter-unplugged.png");
    // The environment belongs to the whole process, so later tests would otherwise inherit this
    // folder.
    unsetenv("VESK_PORTS_DIR");
}

TEST_F(Screenshots, PrintPreview)
{
    ASSERT_TRUE(Start());
    BecomeIdle();
    Frame()->Show();
    for (int pages : {1, 2}) {
        App().m_nNumPreviewPages = pages;
        wxFrame* preview = View()->Report().PreviewReport();
        ASSERT_NE(preview, nullptr);
        // Lets the preview lay out and paint before its picture is taken.
        RunEventsFor(500);
        Capture(preview, m_dir + "/print-preview-" + std::to_string(pages) + ".png");
        // Forced, so the close cannot be vetoed. wxWidgets deletes frames later from the event
        // loop, hence the events run before the next preview opens.
        preview->Close(true);
        RunEventsFor(100);
    }
}

// The three configuration pages, the HART page with 16 channel texts of the
// kinds the engine writes while monitoring, and with PLV 1 disabled.
TEST_F(Screenshots, ConfigurationPages)
{
    ASSERT_TRUE(Start());
    BecomeIdle();
    // The pointer out of the way, so that no control shows its hover look.
    wxUIActionSimulator().MouseMove(0, 0);
    CQVXConfigurationView* view = View();
    CPageHart* hart = view->Pages().m_pageHart;
    hart->m_bPLV1Enabled = 1;
    hart->m_bPLV2Enabled = 1;
    hart->UpdateData(false);
    hart->RefreshHartPage();
    // Readings begin with a line break and a tab, so they sit on the second line; messages start
    // on the first, and one fills both.
    const char* channels[PLV_CHANNELS] = {
        "\r\n\t12.346", "\r\n\t4.000", "\r\n\t19.872", "No HART\r\n",
        "\r\n\t7.125", "\r\n\t-0.013", "Broken Wire\r\nHardware Error\r\n", "\r\n\t15.500",
        "\r\n\t1234.568", "\r\n\t8.250", "Input Saturated\r\n", "\r\n\t11.111",
        "\r\n\t3.999", "\r\n\t20.000", "\r\n\t9.876", "Input Out of Table Range\r\n",
    };
    // Text k goes to the control numbered IDC_CHANNEL_FIELD + k, so those identifiers must stay
    // consecutive.
    for (int k = 0; k < PLV_CHANNELS; ++k)
        dynamic_cast<CDisplayField*>(hart->m_pagePLV1->GetDlgItem(IDC_CHANNEL_FIELD + k))
            ->ChangeValue(ToNativeLineEnds(channels[k]));
    Capture(Frame(), m_dir + "/page-hart.png");

    // Only PLV 1 changes; PLV 2 stays enabled from above.
    hart->m_bPLV1Enabled = 0;
    hart->UpdateData(false);
    hart->RefreshHartPage();
    Capture(Frame(), m_dir + "/page-hart-plv1-disabled.png");

    // Asserted because a refused page change would save the HART page under another page's name.
    ASSERT_TRUE(view->Pages().m_sheet->SetActivePage(1));
    Capture(Frame(), m_dir + "/page-alarms.png");
    ASSERT_TRUE(view->Pages().m_sheet->SetActivePage(2));
    Capture(Frame(), m_dir + "/page-modbus.png");
}

}  // namespace
