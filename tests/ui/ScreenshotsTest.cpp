// Pictures of every window for people to look at: run with
// QVX_SCREENSHOT_DIR set (see the README); skipped otherwise.
#include "tests/ui/UiTestSupport.h"

#include "ui/CAboutDlg.h"
#include "ui/CDialogQVXDeviceID.h"
#include "ui/CDialogTarnwell.h"
#include "ui/CPLVInformation.h"
#include "ui/DialogCOMPort.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace {

// Saves what the X server shows of the window (client area and children).
void Capture(wxWindow* window, const std::string& file)
{
    RunEventsFor(300);
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    ASSERT_NE(gdkWindow, nullptr);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdkWindow, 0, 0, gdk_window_get_width(gdkWindow),
                                                    gdk_window_get_height(gdkWindow));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(gdk_pixbuf_save(picture, file.c_str(), "png", nullptr, nullptr));
    g_object_unref(picture);
}

class Screenshots : public RunningProgram {
protected:
    void SetUp() override
    {
        const char* dir = std::getenv("QVX_SCREENSHOT_DIR");
        if (!dir || !*dir)
            GTEST_SKIP() << "QVX_SCREENSHOT_DIR names the folder for the pictures";
        m_dir = dir;
        RunningProgram::SetUp();
    }

    template <class Dialog>
    void CaptureDialog(Dialog& dialog, const std::string& name)
    {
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
    Capture(Frame(), m_dir + "/main-busy.png");
    BecomeIdle();
    Capture(Frame(), m_dir + "/main-idle.png");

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
    information.m_strPLV1Info = "Manufacturer:\tAcme Instruments\r\nDevice Type:\tLevel transmitter\r\n"
                                "Device ID:\t123456\r\nRevisions:\tHW 2  SW 5";
    information.m_strPLV2Info = "PLV Disabled";
    CaptureDialog(information, "plv-information");
    DialogCOMPort port;
    port.m_nPort = 3;
    CaptureDialog(port, "com-port");
}

TEST_F(Screenshots, PrintPreview)
{
    ASSERT_TRUE(Start());
    BecomeIdle();
    Frame()->Show();
    for (int pages : {1, 2}) {
        App().m_nNumPreviewPages = pages;
        wxFrame* preview = View()->PreviewReport();
        ASSERT_NE(preview, nullptr);
        // All of it on the screen, or the picture shows black for the rest.
        preview->SetSize(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
        RunEventsFor(500);
        Capture(preview, m_dir + "/print-preview-" + std::to_string(pages) + ".png");
        preview->Close(true);
        RunEventsFor(100);
    }
}

}  // namespace
