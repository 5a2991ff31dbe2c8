// The program against a simulated QVX through the whole stack: the view's
// engine -> CCoVesk -> libvesk_com.so -> pseudo-terminal -> simulator,
// checked from the simulator's record of frames and state.
#include "tests/ui/SimulatedQvx.h"

#include "engine/PointMap.h"
#include "res/Resource.h"
#include "ui/kit/CPropertySheet.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/pages/CPageAlarms.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPagePLV1.h"
#include "ui/pages/CPagePLV2.h"

#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The data is what stands between the point number and the frame's last byte.
struct WrittenPoint {
    std::uint16_t point;
    std::vector<std::uint8_t> data;
};

// The writes among the frames the simulator received, in order.
std::vector<WrittenPoint> Writes(const std::vector<std::vector<std::uint8_t>>& frames)
{
    // A write has the top bit of its first byte set; then come the point, high byte first, the
    // data and one closing byte that is dropped. {0x81, 0x01, 0x02, 0x07, 0x5A} gives point 0x0102
    // with data {7}. The size test comes first because the two iterators need at least 4 bytes;
    // exactly 4 give empty data.
    std::vector<WrittenPoint> writes;
    for (const auto& frame : frames)
        if (frame.size() >= 4 && (frame[0] & 0x80))
            writes.push_back({static_cast<std::uint16_t>(frame[1] << 8 | frame[2]),
                              std::vector<std::uint8_t>(frame.begin() + 3, frame.end() - 1)});
    return writes;
}

// Keeps order and repeats, which the download test relies on: PT_CONFIG_UPDATE has to appear
// twice, at its two places.
std::vector<std::uint16_t> Points(const std::vector<WrittenPoint>& writes)
{
    std::vector<std::uint16_t> points;
    for (const WrittenPoint& write : writes)
        points.push_back(write.point);
    return points;
}

}  // namespace

// The command as the menu or the toolbar sends it, to the frame.
void SendCommand(int id);

namespace {

// Tests set the simulator's values or faults before StartAndUpload when the start-up upload is to
// meet them, and after it when they are meant for a later operation.
class EndToEndTest : public SimulatedQvxProgram {
protected:
    // Starts the program and waits for its start-up upload to end.
    void StartAndUpload()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    }
};

// Values go in at the device's end and are looked for in the record, the engine and the channel
// text, so a fault at any layer between shows here.
TEST_F(EndToEndTest, StartupUploadFillsTheRecordFromTheDevice)
{
    sim->SetValue(PT_DEVICE_ID, 0x0A0B0C);
    sim->SetBytes(PT_TAG, {'P', 'U', 'M', 'P', '7', ' ', ' ', ' '});
    sim->SetValue(PT_ALARM2_DELAY, 45);
    sim->SetValue(PT_MODBUS_ADDRESS, 12);
    // Channels have consecutive point numbers: PT_PLV1_VALUE + 3 is channel 3 and ends up in
    // m_fPLV1Values[3].
    sim->SetFloat(PT_PLV1_VALUE + 3, 7.25f);
    StartAndUpload();
    CQVXConfigurationView* view = View();
    const CQVXConfigurationDoc& record = *view->GetDocument();
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(view->Engine().m_strProgramStatus, "IDLE");
    EXPECT_EQ(view->Panel().m_strCommStatus, "Communication Idle");
    EXPECT_EQ(record.m_dwDeviceId, 0x0A0B0Cu);
    // Compared by an explicit length of 8, which needs no closing zero and keeps the blanks that
    // fill up the tag.
    EXPECT_EQ(std::string(record.m_szTag, 8), "PUMP7   ");
    EXPECT_EQ(record.m_nAlarm2Delay, 45);
    EXPECT_EQ(record.m_nModbusAddress, 12);
    EXPECT_TRUE(view->Engine().m_bPLV1ValuesValid);
    EXPECT_FLOAT_EQ(view->Engine().m_fPLV1Values[3], 7.25f);
    // Channel values are shown with three decimals, so 7.25 becomes 7.250.
    EXPECT_EQ(view->Engine().ChannelText(1, 3), "\r\n\t7.250");
    EXPECT_TRUE(view->Engine().m_bStatusValid);
    // The port read at start reached the link.
    EXPECT_EQ(view->m_link.GetPort(), 3);
}

// A FIFO named as the trace file is refused without holding up the start-up
// upload, and the status bar says so once the upload has ended.
TEST_F(EndToEndTest, TraceFileThatIsAFifoIsToldInTheStatusBarAndTheUploadGoesOn)
{
    const std::string fifo = m_home + "/trace.fifo";
    // With no process at the other end, an ordinary open of this FIFO for writing would wait
    // without end and the upload would never start.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Set before the program starts, and taken out again after the upload so that later tests in
    // this process don't trace to a FIFO that is gone.
    setenv("VESK_TRACE", fifo.c_str(), 1);
    sim->SetValue(PT_ALARM2_DELAY, 45);
    StartAndUpload();
    unsetenv("VESK_TRACE");
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{});
    // The value set in the simulator has arrived, so the upload really ran and didn't merely end.
    EXPECT_EQ(View()->GetDocument()->m_nAlarm2Delay, 45);
    EXPECT_EQ(Frame()->GetStatusBar()->GetStatusText(0),
              "Trace: cannot open the trace file " + fifo + ": it is a FIFO, not a regular file; tracing to it stops");
}

// The text of channel field k on the PLV 1 or PLV 2 page. A page not shown
// yet is shown first, as a user would, which makes its controls.
wxString ChannelField(CQVXConfigurationView* view, int plv, int k)
{
    // Any plv other than 1 means the PLV 2 page.
    CPropertyPage* page = plv == 1 ? static_cast<CPropertyPage*>(view->Pages().m_pageHart->m_pagePLV1)
                                   : static_cast<CPropertyPage*>(view->Pages().m_pageHart->m_pagePLV2);
    // The page shown before is put back afterwards. That matters to more than the display:
    // monitoring chooses which PLV to read by the page shown, so a helper that left another page
    // active would change the test.
    if (page && !page->HasControls() && view->Pages().m_pageHart->m_plvSheet) {
        CPropertyPage* showing = view->Pages().m_pageHart->m_plvSheet->GetActivePage();
        view->Pages().m_pageHart->m_plvSheet->SetActivePage(page);
        view->Pages().m_pageHart->m_plvSheet->SetActivePage(showing);
    }
    // A page that doesn't exist gives a text no expectation matches, so the test fails with a
    // readable value instead of crashing.
    return page ? FieldText(page->GetDlgItem(IDC_CHANNEL_FIELD + k)) : wxString("(no field)");
}

// Each value is set on one channel or status only, so a mix-up of the two PLVs or of channel
// numbers shows up as a wrong text.
TEST_F(EndToEndTest, StartupUploadFillsThePanelAndBothPlvPages)
{
    sim->SetValue(PT_DEVICE_ID, 4660);
    // 0x0C has two bits set, 0x04 and 0x08, and each gives a line of its own in the device status.
    sim->SetValue(PT_DEVICE_STATUS, 0x0C);
    sim->SetFloat(PT_PLV1_VALUE + 0, 12.34567f);
    sim->SetFloat(PT_PLV2_VALUE + 15, -2.5f);
    // Belongs to channel 1 alone: its field shows "No HART", while channel 15 of the same PLV
    // still shows its value and the PLV's status stays OK.
    sim->SetValue(PT_PLV2_STATUS + 1, 0x0082);
    StartAndUpload();
    CQVXConfigurationView* view = View();
    EXPECT_TRUE(view->Panel().m_strDeviceInfo.StartsWith("Device ID: 4660\r\r\n")) << view->Panel().m_strDeviceInfo;
    EXPECT_EQ(view->Engine().m_strDeviceStatus, "ERROR  Calibration lost.\r\r\nERROR  Configuration lost.\r\r\n");
    EXPECT_EQ(view->Engine().m_strPLV1Status, "PLV 1 OK");
    EXPECT_EQ(view->Engine().m_strPLV2Status, "PLV 2 OK");
    EXPECT_EQ(ChannelField(view, 1, 0), "\n\t12.346");
    EXPECT_EQ(ChannelField(view, 2, 15), "\n\t-2.500");
    EXPECT_EQ(ChannelField(view, 2, 1), "No HART\n");
}

TEST_F(EndToEndTest, MonitorWithThePlv2PageShownReadsOnlyPlv2AndStopEndsIt)
{
    StartAndUpload();
    CQVXConfigurationView* view = View();
    // Read before the simulator's value changes. The call also creates the page's controls if they
    // don't exist yet.
    const wxString plv1Before = ChannelField(view, 1, 4);
    // Both PLVs get new values, so a needless read of PLV 1 would be visible as 99 in its field.
    sim->SetFloat(PT_PLV1_VALUE + 4, 99.0f);
    sim->SetFloat(PT_PLV2_VALUE + 4, 55.5f);
    ASSERT_TRUE(view->Pages().m_pageHart->m_plvSheet->SetActivePage(1));
    const unsigned plv1Reads = sim->RequestCount(PT_PLV1_VALUE + 4);
    // The start-up upload has asked for the device type once and each cycle asks once at its
    // start, so a count of 3 means that the first cycle has run to its end.
    view->Engine().OnMonitor();
    // Two whole cycles: the second one's identity read comes after a full PLV 2 pass.
    ASSERT_TRUE(RunEventsUntil([this] { return sim->RequestCount(PT_DEVICE_TYPE) >= 3; }, 20000));
    // Compared with the count from before the monitoring, since the upload had already read this
    // channel.
    EXPECT_EQ(sim->RequestCount(PT_PLV1_VALUE + 4), plv1Reads);
    EXPECT_EQ(ChannelField(view, 2, 4), "\n\t55.500");
    EXPECT_EQ(ChannelField(view, 1, 4), plv1Before);
    view->Engine().OnStop();
    ASSERT_TRUE(RunEventsUntil([view] { return view->IsIdle(); }, 5000));
    EXPECT_EQ(view->Engine().m_strProgramStatus, "IDLE");
    EXPECT_EQ(view->Panel().m_strCommStatus, "Communication Idle");
}

// The list below is the order on the line; a step added to the download or moved in it has to be
// changed here too.
TEST_F(EndToEndTest, DownloadWritesExactlyTheConfigurationPointsInOrder)
{
    StartAndUpload();
    CQVXConfigurationDoc& record = *View()->GetDocument();
    record.m_nHartRetries = 6;
    record.m_nAlarm1Delay = 99;
    record.m_fPresetValue = 12.5f;
    // The download takes the pages into the record: they show it first.
    View()->UpdateStatusDisplay();
    // Drops the upload's frames, so that what follows is the download alone.
    sim->ClearReceivedFrames();
    View()->Engine().OnDownload();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    const std::vector<WrittenPoint> writes = Writes(sim->ReceivedFrames());
    EXPECT_THAT(Points(writes),
                ElementsAre(PT_PROGRAM_DATE, PT_CONFIG_UPDATE, PT_PLV1_DISABLED, PT_PLV2_DISABLED, PT_HART_RETRIES,
                            PT_ALARM1_MODE, PT_ALARM1_DELAY, PT_ALARM1_CONDITIONS, PT_ALARM2_MODE, PT_ALARM2_DELAY,
                            PT_ALARM2_CONDITIONS, PT_MODBUS_ADDRESS, PT_MODBUS_BAUD, PT_MODBUS_WORD_ORDER,
                            PT_MODBUS_PARITY, PT_MODBUS_FAIL_MODE, PT_MODBUS_PRESET, PT_TAG, PT_CONFIG_UPDATE));
    // Stops the test here if the number is wrong, since the next lines index the first flag write
    // and the last.
    ASSERT_EQ(writes.size(), 19u);
    // The flag is set to 1 before the settings and goes back to 0 as the very last write, so a
    // device whose flag is 1 has an unfinished download.
    EXPECT_THAT(writes[1].data, ElementsAre(1));
    EXPECT_THAT(writes[18].data, ElementsAre(0));
    EXPECT_EQ(sim->GetValue(PT_HART_RETRIES), 6u);
    EXPECT_EQ(sim->GetValue(PT_ALARM1_DELAY), 99u);
    EXPECT_FLOAT_EQ(sim->GetFloat(PT_MODBUS_PRESET), 12.5f);
    EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 0u);
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "IDLE");
}

TEST_F(EndToEndTest, BadDelayAtDownloadIsToldOnceWithItsFieldAndNothingIsWritten)
{
    StartAndUpload();
    // The alarms page is shown first so that its controls exist and FindControl can find the
    // delay.
    ASSERT_TRUE(View()->Pages().m_sheet->SetActivePage(1));
    auto* delay = dynamic_cast<wxTextCtrl*>(FindControl(View()->Pages().m_pageAlarms, IDC_ALARM1_DELAY));
    ASSERT_NE(delay, nullptr);
    delay->ChangeValue("9999");
    const std::uint32_t deviceDelay = sim->GetValue(PT_ALARM1_DELAY);
    sim->ClearReceivedFrames();
    m_boxes.boxes.clear();
    // The low four bits of a box's type say which buttons it has. The confirmation gets Yes, so
    // the download gets past it and meets the bad delay; the range message gets OK.
    m_boxes.answer = [](const RecordedBox& box) { return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK; };
    SendCommand(ID_TRANSFER_DOWNLOAD);
    // Runs for a fixed time instead of waiting for idle: the program may be idle already, and the
    // time lets a second message or an unwanted write turn up.
    RunEventsFor(2000);
    // The whole list is compared, so a range message shown twice would fail.
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{"Please verify you wish to download\rthe configuration to the QVX.",
                                                         "Alarm delay must be within the range 0-120 seconds"}));
    EXPECT_TRUE(Writes(sim->ReceivedFrames()).empty());
    EXPECT_EQ(sim->GetValue(PT_ALARM1_DELAY), deviceDelay);
    EXPECT_TRUE(View()->IsIdle());
    EXPECT_EQ(View()->Pages().m_sheet->GetActivePage(), View()->Pages().m_pageAlarms);
    EXPECT_EQ(wxWindow::FindFocus(), delay);
    // The field now holds the upper limit in place of 9999, and has the focus.
    EXPECT_EQ(delay->GetValue(), "120");
}

TEST_F(EndToEndTest, FailureBetweenTheFlagWritesLeavesTheFlagAtOne)
{
    StartAndUpload();
    // This point is written after the flag's 1 and before its 0, so the download breaks off
    // between the two.
    sim->SetFault(PT_ALARM1_DELAY, {qvxsim::FaultKind::Silence});
    View()->Engine().OnDownload();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 30000));
    // The closing 0 must not be sent after a failure, or the device would pass for completely
    // configured.
    EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 1u);
    EXPECT_EQ(m_boxes.Texts().back(), "Download Failure!!!");
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "Download Failed");
    EXPECT_EQ(View()->Panel().m_strCommStatus, "Bad Communication");
}

TEST_F(EndToEndTest, SilentDeviceFailsTheUploadAndLeavesTheProgramIdle)
{
    // Set before the start, so the start-up upload itself gets no reply. StartAndUpload still
    // returns, because a failed upload also ends in the idle state.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Silence});
    StartAndUpload();
    EXPECT_EQ(m_boxes.Texts().back(), "Upload Failure!!!");
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "Upload Failed");
    EXPECT_EQ(View()->Panel().m_strCommStatus, "Bad Communication");
}

TEST_F(EndToEndTest, WrongDeviceTypeIsRefusedWithTheIndicatorOnOk)
{
    // The simulator answers properly but with a type the program doesn't accept, so the link
    // counts as good and the communication text says OK.
    sim->SetValue(PT_DEVICE_TYPE, 57);
    StartAndUpload();
    EXPECT_EQ(m_boxes.Texts().back(), "The attached device is not a QVX.");
    EXPECT_EQ(View()->Panel().m_strCommStatus, "Communication OK");
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "Uploading");
}

TEST_F(EndToEndTest, PortVanishingDuringMonitoringEndsInTheFailureMessage)
{
    StartAndUpload();
    View()->Engine().OnMonitor();
    // The upload made the first request for this channel's status; a second one shows that the
    // monitoring is in the middle of its reads when the port goes.
    ASSERT_TRUE(RunEventsUntil([this] { return sim->RequestCount(PT_PLV1_STATUS + 2) > 1; }, 20000));
    sim->ClosePty();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    EXPECT_EQ(m_boxes.Texts().back(), "Upload Failure!!!");
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "Upload Failed");
}

// The view and its link must not be destroyed while a call of the link is still on the stack, so
// the close has to wait until that call has returned.
TEST_F(EndToEndTest, ForcedCloseDuringALateReplyClosesOnceTheCallHasReturned)
{
    StartAndUpload();
    // Every reply comes late, within the link's time-outs.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Delay, 0, 1, 300});
    View()->Engine().OnMonitor();
    // The session ends while the link waits for a reply: a close that
    // cannot be refused, from inside the wait.
    bool asked = false;
    bool openAfterAsking = false;
    wxTimer watch;
    // Fires also while the link waits. View() is tested for null because the timer goes on after
    // the window has closed, and the asked flag keeps it to one Close.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (asked || !View() || !View()->m_link.InCall())
            return;
        asked = true;
        Frame()->Close(true);
        // Looked at directly after Close: the view must still exist and its call still be running,
        // although the close was forced.
        openAfterAsking = View() != nullptr && View()->m_link.InCall();
    });
    watch.Start(20);
    // Both are needed: the close was asked for from inside a call, and afterwards no window is
    // left.
    ASSERT_TRUE(RunEventsUntil([&] { return asked && wxTopLevelWindows.empty(); }, 20000));
    watch.Stop();
    // The call went on to its reply, then the window closed.
    EXPECT_TRUE(openAfterAsking);
}

TEST_F(EndToEndTest, CommandsDuringALinkCallComeAgainOnceItHasReturned)
{
    StartAndUpload();
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Delay, 0, 1, 200});
    View()->Engine().OnMonitor();
    // From inside the link's wait: the toolbar switch, which runs beside an
    // operation, and Open, which an operation refuses with its message.
    bool sent = false;
    bool toolbarDuringCall = false;
    std::size_t boxesDuringCall = 0;
    // The state to compare with: during the call the switch must not have taken effect yet.
    const bool toolbarBefore = Frame()->m_wndToolBar->IsShown();
    wxTimer watch;
    // Sends both commands in one tick and records at once what they did. Nothing should have
    // happened by then, as commands that arrive during a call are kept until it has returned.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (sent || !View()->m_link.InCall())
            return;
        sent = true;
        SendCommand(ID_VIEW_TOOLBAR);
        toolbarDuringCall = Frame()->m_wndToolBar->IsShown();
        boxesDuringCall = m_boxes.boxes.size();
        SendCommand(ID_FILE_OPEN);
        // The larger of the two counts is kept, so a box raised by either command would be seen.
        boxesDuringCall = std::max(boxesDuringCall, m_boxes.boxes.size());
    });
    // Emptied before the timer starts, so the count of 0 during the call and the single box
    // afterwards both belong to these commands.
    m_boxes.boxes.clear();
    watch.Start(20);
    ASSERT_TRUE(RunEventsUntil([&] { return sent && !m_boxes.boxes.empty(); }, 20000));
    watch.Stop();
    EXPECT_EQ(toolbarDuringCall, toolbarBefore);
    EXPECT_EQ(boxesDuringCall, 0u);
    // The last one of them came again after the call: Open's refusal.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Must be idle to load a configuration file"});
    EXPECT_EQ(View()->Engine().m_nOperation, OP_MONITOR);

    // The enable rules give the gate's answers while monitoring runs.
    wxMenuBar* bar = Frame()->GetMenuBar();
    // Menu states are worked out by the update handlers, so they are brought up to date here and
    // again after the Stop before being read.
    bar->UpdateMenus();
    EXPECT_FALSE(bar->IsEnabled(ID_FILE_OPEN));
    EXPECT_FALSE(bar->IsEnabled(ID_TRANSFER_UPLOAD));
    EXPECT_TRUE(bar->IsEnabled(ID_MONITORING_STOP));
    EXPECT_TRUE(bar->IsEnabled(ID_MONITORING_LOG_CSV));
    EXPECT_TRUE(bar->IsEnabled(ID_COMM_COM2));
    EXPECT_TRUE(bar->IsEnabled(ID_HELP_MANUAL));
    SendCommand(ID_STOP_BUTTON);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    bar->UpdateMenus();
    EXPECT_TRUE(bar->IsEnabled(ID_FILE_OPEN));
    EXPECT_FALSE(bar->IsEnabled(ID_MONITORING_STOP));
    EXPECT_FALSE(bar->IsEnabled(ID_MONITORING_LOG_CSV));
}

TEST_F(EndToEndTest, SetIdentityWritesTheIdentityPoints)
{
    StartAndUpload();
    // Created before the command because the dialog is modal: ProcessEvent doesn't return until
    // the script has clicked OK.
    ModalScript script([](wxDialog* dialog) {
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_ID_DEVICE_ID))->ChangeValue("4660");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_ID_HW_MAJOR))->ChangeValue("2");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_ID_HW_MINOR))->ChangeValue("5");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_ID_TAG))->ChangeValue("AB");
        dynamic_cast<wxTextCtrl*>(dialog->FindWindow(IDC_ID_MODEL))->ChangeValue("QVX-2");
        ClickButton(dialog, wxID_OK);
    });
    // From here on the simulator's own values are checked, so the test sees what arrived at the
    // device and not what the record holds.
    sim->ClearReceivedFrames();
    wxCommandEvent command(wxEVT_MENU, ID_TRANSFER_SET_IDENTITY);
    View()->ProcessEvent(command);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    EXPECT_EQ(sim->GetValue(PT_DEVICE_ID), 4660u);
    // The major number goes into the high byte and the minor into the low one: 2 and 5 give
    // 0x0205.
    EXPECT_EQ(sim->GetValue(PT_HARDWARE_REV), 0x0205u);
    const std::vector<std::uint8_t> tag = sim->GetBytes(PT_TAG);
    // "AB" is filled up with six blanks to the tag's 8 bytes.
    EXPECT_EQ(std::string(tag.begin(), tag.end()), "AB      ");
    const std::vector<std::uint8_t> model = sim->GetBytes(PT_MODEL_NUMBER);
    ASSERT_EQ(model.size(), 24u);
    // "QVX-2" has 5 characters and gets 18 blanks, which makes 23; the 24th byte is a zero.
    EXPECT_EQ(std::string(model.begin(), model.begin() + 23), "QVX-2" + std::string(18, ' '));
    EXPECT_EQ(model[23], 0);
    // The update flag is back at 0, so writing the identity doesn't leave the device marked as
    // unfinished.
    EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 0u);
}

// Neither PLV can be asked here, for different reasons, and each side of the dialog names its own.
TEST_F(EndToEndTest, PlvInformationWithPlv2DisabledAndNoHartToPlv1)
{
    sim->SetValue(PT_PLV2_DISABLED, 1);
    sim->SetValue(PT_DEVICE_STATUS, 0x20000);
    StartAndUpload();
    wxString first, second;
    ModalScript script([&](wxDialog* dialog) {
        // Read while the dialog is up; the controls are gone after Escape has closed it.
        first = FieldText(dialog->FindWindow(IDC_PLV1_INFO));
        second = FieldText(dialog->FindWindow(IDC_PLV2_INFO));
        PressEscape(dialog);
    });
    wxCommandEvent command(wxEVT_MENU, ID_VIEW_PLV_INFORMATION);
    View()->ProcessEvent(command);
    EXPECT_EQ(first, "No Communication with PLV\nPlease connect PLV 1 and try again");
    EXPECT_EQ(second, "PLV Disabled");
    // Both counts are 0: the texts come from what the upload has read, and no identity request
    // goes out to a PLV that can't answer.
    EXPECT_EQ(sim->RequestCount(PT_PLV_IDENTITY + 1), 0u);
    EXPECT_EQ(sim->RequestCount(PT_PLV_IDENTITY + 2), 0u);
}

}  // namespace

// ProcessEvent runs the handler before it returns, so a test may look at the result on the next
// line. Sent to the top window's handler, the command takes the same route as one chosen by the
// user.
void SendCommand(int id)
{
    wxCommandEvent command(wxEVT_MENU, id);
    wxTheApp->GetTopWindow()->GetEventHandler()->ProcessEvent(command);
}

// A Stop with nothing running must not leave a stop request behind that would end the next
// operation; the upload afterwards shows that it runs to its end.
TEST_F(EndToEndTest, StopAfterTheOperationEndedLeavesTheProgramIdleAndUsable)
{
    StartAndUpload();
    // A menu opened during the operation, used after it ended.
    SendCommand(ID_STOP_BUTTON);
    EXPECT_EQ(View()->Engine().m_nOperation, OP_IDLE);
    EXPECT_TRUE(View()->IsIdle());
    m_boxes.boxes.clear();
    SendCommand(ID_TRANSFER_UPLOAD);
    // The command runs synchronously and its question is answered within it, so the operation is
    // already set here.
    EXPECT_EQ(View()->Engine().m_nOperation, OP_UPLOAD);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Please verify you wish to upload the QVXs configuration."});
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "IDLE");
}

TEST_F(EndToEndTest, PrintPreviewDuringAnUploadLeavesTheRecordToTheUpload)
{
    sim->SetBytes(PT_TAG, {'P', 'U', 'M', 'P', '7', ' ', ' ', ' '});
    sim->SetValue(PT_PLV2_DISABLED, 1);
    // Waits for a step and not for idle, because the preview has to open in the middle of the
    // upload.
    ASSERT_TRUE(Start());
    // The tag and the enables are read; the pages still show the old record.
    ASSERT_TRUE(RunEventsUntil([this] { return View()->Engine().m_nStep == STEP_PLV1_CHANNELS; }, 20000));
    SendCommand(ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    // Closes the preview and whatever else is open except the main window. Closed frames are
    // deleted later, while events run, which is why the next line waits until one window is left.
    for (wxWindow* window : wxTopLevelWindows)
        if (window != wxTheApp->GetTopWindow())
            window->Close(true);
    EXPECT_TRUE(RunEventsUntil([] { return wxTopLevelWindows.size() == 1; }));
    const CQVXConfigurationDoc& record = *View()->GetDocument();
    // Had the preview stored the pages in the record, the old tag and enable they still showed
    // would have replaced what the upload had read.
    EXPECT_EQ(std::string(record.m_szTag, 8), "PUMP7   ");
    EXPECT_EQ(record.m_bPLV2Disabled, 1);
}

// One place to stop at, with everything that should be seen afterwards: the boxes in order, both
// status texts and the device's flag.
struct StoppedDownloadCase {
    const char* name;
    int stopAt;                  // the step the Stop comes before
    std::vector<std::string> boxes;
    const char* status;
    const char* comm;
    std::uint32_t flag;          // the device's update flag afterwards
};

TEST_F(EndToEndTest, DownloadStoppedPartWayEndsAsAFailureThatSaysSo)
{
    const char* confirm = "Please verify you wish to download\rthe configuration to the QVX.";
    // Stopped before the first write, the device is untouched, so the program just goes idle and
    // the flag stays 0. Stopped at the alarms, the flag's 1 has been written but not its 0, so the
    // Stop counts as a failure and a second box says so.
    const StoppedDownloadCase cases[] = {
        {"before any write", STEP_WRITE_PROGRAM_DATE, {confirm}, "IDLE", "Communication Idle", 0},
        {"halfway", STEP_WRITE_ALARMS,
         {confirm, "The Download was stopped part-way: the QVX holds an incomplete configuration.\n"
                   "Run the Download again before the QVX is used."},
         "Download Failed", "Communication OK", 1},
    };
    StartAndUpload();
    for (const StoppedDownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_boxes.boxes.clear();
        // Each case starts with the flag at 0, so a 1 found afterwards was written by that case's
        // own download.
        sim->SetValue(PT_CONFIG_UPDATE, 0);
        SendCommand(ID_TRANSFER_DOWNLOAD);
        // The Stop has to arrive while the engine stands at this step; a wait that ran on past it
        // would stop the download somewhere else and change the expected result.
        ASSERT_TRUE(RunEachEventUntil([&] { return View()->Engine().m_nStep == c.stopAt; }, 20000));
        SendCommand(ID_STOP_BUTTON);
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
        EXPECT_EQ(m_boxes.Texts(), c.boxes);
        EXPECT_EQ(View()->Engine().m_strProgramStatus, c.status);
        EXPECT_EQ(View()->Panel().m_strCommStatus, c.comm);
        EXPECT_EQ(sim->GetValue(PT_CONFIG_UPDATE), c.flag);
    }
}

TEST_F(EndToEndTest, ShortFileNamedAtStartShowsItsMessageAndLeavesNothingBehind)
{
    const std::string data = m_home + "/My Tarnwell Data/QVX";
    wxFileName::Mkdir(data, 0700, wxPATH_MKDIR_FULL);
    const std::string named = m_home + "/short.cfg";
    FILE* f = std::fopen(named.c_str(), "wb");
    // Three bytes, where a complete configuration file has 26, so the read must fail for want of
    // data.
    std::fwrite("\x05\x01\x00", 1, 3, f);
    std::fclose(f);
    // The box stays up as long as a user takes to read it: events run.
    m_boxes.answer = [](const RecordedBox& box) {
        // Running events here gives anything the start had queued, such as an upload, its chance
        // to happen behind the open box, where it would be noticed.
        RunEventsFor(1500);
        // Yes to a question about saving would write a file, so an unwanted question would leave a
        // trace on disk as well as in the list of boxes.
        return (box.type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
    };
    // Start reports failure: a file named at the start that can't be read ends the program instead
    // of opening an empty window.
    EXPECT_FALSE(Start({wxString::FromUTF8(named)}));
    // Only the read's message; no question, no upload while it was up.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Unexpected file format."});
    // With no frame received, the start-up upload wasn't begun, neither before the message nor
    // while it was up.
    EXPECT_EQ(sim->ReceivedFrames().size(), 0u);
    EXPECT_FALSE(wxFileExists(data + "/Untitled.cfg"));
}
