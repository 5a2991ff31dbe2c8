// Transfer, Compare with Device and Monitoring, Log to CSV against the
// simulated QVX: the comparison names the fields that differ and changes
// nothing; the log gets a complete row per cycle and one for a failure.
#include "tests/ui/ScriptedAnswers.h"
#include "tests/ui/SimulatedQvx.h"

#include "engine/PointMap.h"
#include "res/Resource.h"
#include "ui/CMainFrame.h"
#include "ui/kit/TemplateBuilder.h"

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sstream>

using ::testing::ElementsAre;

namespace {

// Tests call this while the log is still being written. A missing file gives no lines, so a wait
// for a number of lines can start before the file exists. A trailing carriage return is cut off,
// "a,b\r" giving "a,b", so that the ends of rows can be compared.
std::vector<std::string> FileLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.size() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    return lines;
}

class DeviceComparisonTest : public SimulatedQvxProgram {
protected:
    // The start-up upload copies the simulator's values into the record, so the tests begin with
    // record and device equal.
    void StartAndUpload()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    }
};

// Three comparisons run on one record: with nothing changed, with two fields changed in the
// record, and with one of them typed over on the page. The device's side stays the same
// throughout.
TEST_F(DeviceComparisonTest, CompareListsTheDifferingFieldsAndChangesNothing)
{
    StartAndUpload();
    CQVXConfigurationDoc& record = *View()->GetDocument();
    record.m_nHartRetries = 7;
    record.m_nAlarm1Conditions |= ALARM_COND_BROKEN_WIRE;
    View()->RecordToPages();
    // Read after the edits above, so a difference at the end comes from the comparison and not
    // from the set-up.
    const bool modified = record.IsModified();
    // Cleared once, before the first comparison, so the check at the end covers the frames of all
    // three. A write is known by the top bit of its first byte.
    sim->ClearReceivedFrames();

    // Holds copies, since the dialog's controls can't be asked any more once it has closed.
    struct Shown {
        wxString summary;
        bool tableShown = false;
        std::vector<wxString> headings;
        std::vector<wxString> lines;  // each row's cells, joined by " | "
    };
    // The script has to exist before the command, because OnCompareWithDevice shows its dialog
    // modally and returns only after the script has clicked OK.
    const auto compare = [this] {
        Shown shown;
        ModalScript script([&](wxDialog* dialog) {
            shown.summary = dynamic_cast<wxStaticText*>(dialog->FindWindow(IDC_COMPARE_SUMMARY))->GetLabel();
            auto* table = dynamic_cast<wxListView*>(dialog->FindWindow(IDC_COMPARE_LIST));
            shown.tableShown = table->IsShown();
            // GetColumn fills in just the parts named by the item's mask; without the text mask
            // the heading would stay empty.
            for (int c = 0; c < table->GetColumnCount(); ++c) {
                wxListItem column;
                column.SetMask(wxLIST_MASK_TEXT);
                table->GetColumn(c, column);
                shown.headings.push_back(column.GetText());
            }
            for (long row = 0; row < table->GetItemCount(); ++row)
                shown.lines.push_back(table->GetItemText(row, 0) + " | " + table->GetItemText(row, 1) + " | " +
                                      table->GetItemText(row, 2));
            ClickButton(dialog, wxID_OK);
        });
        View()->Engine().OnCompareWithDevice();
        return shown;
    };
    // Nothing differs: the sentence, and no empty table under it.
    record.m_nHartRetries = 3;
    // The retries go back to 3 and the bit is cleared, which are the device's values, as the rows
    // "7 | 3" and "Yes | No" show further down.
    record.m_nAlarm1Conditions &= ~ALARM_COND_BROKEN_WIRE;
    // The comparison goes by what the pages show, so each change made straight in the record has
    // to be put on the pages first.
    View()->RecordToPages();
    Shown shown = compare();
    EXPECT_EQ(shown.summary, "The device's configuration equals the record's.");
    EXPECT_FALSE(shown.tableShown);

    record.m_nHartRetries = 7;
    record.m_nAlarm1Conditions |= ALARM_COND_BROKEN_WIRE;
    View()->RecordToPages();
    shown = compare();
    EXPECT_EQ(shown.summary, "2 fields differ between the record and the device.");
    EXPECT_TRUE(shown.tableShown);
    EXPECT_THAT(shown.headings, ElementsAre("Field", "Record", "Device"));
    EXPECT_THAT(shown.lines, ElementsAre("Number of Retries | 7 | 3", "PLV 1 Alarm Broken Wire | Yes | No"));
    EXPECT_EQ(record.m_nHartRetries, 7);
    EXPECT_EQ(record.IsModified(), modified);
    EXPECT_TRUE(View()->IsIdle());

    // What the pages show, typed and not yet saved, is what a Download would
    // send: that is what is compared, and it stays on the page only.
    auto* retries = dynamic_cast<wxTextCtrl*>(FindControl(View()->Pages().m_sheet->GetActivePage(), IDC_RETRIES));
    ASSERT_NE(retries, nullptr);
    // ChangeValue sends no text event, so the new value reaches the control without any handler
    // hearing of it.
    retries->ChangeValue("5");
    shown = compare();
    EXPECT_THAT(shown.lines, ElementsAre("Number of Retries | 5 | 3", "PLV 1 Alarm Broken Wire | Yes | No"));
    // The list said 5 while the record still says 7: the typed value was compared without being
    // stored.
    EXPECT_EQ(record.m_nHartRetries, 7);
    EXPECT_EQ(retries->GetValue(), "5");
    // Reads only.
    for (const auto& frame : sim->ReceivedFrames())
        EXPECT_EQ(frame[0] & 0x80, 0);
}

// OnCompareWithDevice doesn't return until the comparison is over, so what happens meanwhile is
// looked at from a timer that fires during its waits.
TEST_F(DeviceComparisonTest, ThePanelSaysWhatTheComparisonDoesAndStopEndsIt)
{
    StartAndUpload();
    // Late replies, so that the reads take a while.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Delay, 0, 1, 100});
    // No dialog is expected in this test; the script notes one that does appear and closes it, so
    // that the test fails instead of hanging.
    bool dialogShown = false;
    ModalScript script([&](wxDialog* dialog) {
        dialogShown = true;
        ClickButton(dialog, wxID_OK);
    });
    wxString statusDuring;
    bool stopEnabled = false;
    wxTimer watch;
    // Acts once, as soon as a second device status request has arrived: the first belongs to the
    // start-up upload, the second shows that the comparison is reading. After that the stored
    // status text keeps later ticks out.
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!statusDuring.empty() || sim->RequestCount(PT_DEVICE_STATUS) < 2)
            return;
        statusDuring = View()->Engine().m_strProgramStatus;
        wxMenuBar* bar = Frame()->GetMenuBar();
        // The enable state is worked out by the update handlers; without this call IsEnabled could
        // still give the state from before the comparison.
        bar->UpdateMenus();
        stopEnabled = bar->IsEnabled(ID_MONITORING_STOP);
        wxCommandEvent stop(wxEVT_MENU, ID_STOP_BUTTON);
        Frame()->GetEventHandler()->ProcessEvent(stop);
    });
    const unsigned before = sim->RequestCount(PT_DEVICE_STATUS);
    watch.Start(20);
    View()->Engine().OnCompareWithDevice();
    watch.Stop();
    EXPECT_GT(sim->RequestCount(PT_DEVICE_STATUS), before);
    EXPECT_EQ(statusDuring, "Comparing with Device");
    EXPECT_TRUE(stopEnabled);
    // Stopped: no comparison is shown, the reads ended early, all is idle.
    EXPECT_FALSE(dialogShown);
    // The one request is the start-up upload's; the stopped comparison never got as far as this
    // point.
    EXPECT_EQ(sim->RequestCount(PT_MODBUS_PRESET), 1u);
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "IDLE");
    EXPECT_TRUE(View()->IsIdle());

    // A failure stays on the panel in the Upload's words.
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Silence});
    // Emptied so that the last box below belongs to this comparison.
    m_boxes.boxes.clear();
    View()->Engine().OnCompareWithDevice();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(m_boxes.Texts().back(), "Upload Failure!!!");
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "Upload Failed");
    EXPECT_EQ(View()->Panel().m_strCommStatus, "Bad Communication");
}

TEST_F(DeviceComparisonTest, LogToCsvWritesACompleteRowPerCycleAndOneForTheFailure)
{
    StartAndUpload();
    View()->Engine().OnMonitor();
    const std::string csv = m_home + "/cycles.csv";
    // Must be in place before OnLogToCsv, which asks for the file name in a dialog.
    FileDialogAnswers answers({wxString::FromUTF8(csv)});
    View()->Engine().OnLogToCsv();
    ASSERT_TRUE(View()->Engine().IsLogging());
    // The heading and two rows. The failure then adds its own row, hence at least 4 lines below.
    ASSERT_TRUE(RunEventsUntil([&] { return FileLines(csv).size() >= 3; }, 20000));
    sim->SetFault(qvxsim::kAllPoints, {qvxsim::FaultKind::Silence});
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    EXPECT_FALSE(View()->Engine().IsLogging());

    const std::vector<std::string> lines = FileLines(csv);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("time,device status,PLV 1 status,PLV 2 status,PLV 1 Ch 0,", 0), 0u);
    // 68 commas make 69 cells. The heading is counted too, so the failure's row has to keep the
    // same columns as a complete one.
    for (const std::string& line : lines)
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), 68) << line;
    // The comma at the end leaves the last cell empty in a good cycle; the failure's row puts its
    // text there.
    EXPECT_THAT(lines[1], ::testing::MatchesRegex(".*,QVX OK,PLV 1 OK,PLV 2 OK,[0-9.]+,OK,.*,$"));
    EXPECT_THAT(lines.back(), ::testing::EndsWith(",Upload Failed; Bad Communication"));
}

// A FIFO chosen for the log is refused at once with what it is, whether a
// reader holds it open or not; the monitoring goes on without a log.
TEST_F(DeviceComparisonTest, LogToCsvOntoAFifoIsRefusedWithoutFreezingTheWindow)
{
    StartAndUpload();
    View()->Engine().OnMonitor();
    const std::string fifo = m_home + "/log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string text = "The monitoring log could not be written to " + fifo + ": it is a FIFO, not a regular file";
    // The two cases differ for a plain open: to write, it waits while there is no reader and
    // succeeds at once when there is one. The refusal must therefore rest on the kind of file.
    for (const bool withReader : {false, true}) {
        SCOPED_TRACE(withReader);
        // O_NONBLOCK lets a reader open a FIFO that has no writer; without it this line would
        // itself wait.
        const int reader = withReader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        m_boxes.boxes.clear();
        FileDialogAnswers answers({wxString::FromUTF8(fifo)});
        View()->Engine().OnLogToCsv();
        EXPECT_FALSE(View()->Engine().IsLogging());
        EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{text});
        if (reader >= 0)
            close(reader);
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    View()->Engine().OnStop();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
}

TEST_F(DeviceComparisonTest, StoppingTheMonitoringClosesTheLog)
{
    StartAndUpload();
    View()->Engine().OnMonitor();
    const std::string csv = m_home + "/stopped.csv";
    FileDialogAnswers answers({wxString::FromUTF8(csv)});
    View()->Engine().OnLogToCsv();
    // The heading and at least one row, so that there is a cycle in the log before the Stop.
    ASSERT_TRUE(RunEventsUntil([&] { return FileLines(csv).size() >= 2; }, 20000));
    View()->Engine().OnStop();
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    EXPECT_FALSE(View()->Engine().IsLogging());
    const std::vector<std::string> lines = FileLines(csv);
    EXPECT_GE(lines.size(), 2u);
    // An empty last cell: a Stop by the user leaves no failure row behind.
    EXPECT_THAT(lines.back(), ::testing::EndsWith(","));
}

}  // namespace
