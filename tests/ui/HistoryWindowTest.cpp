// The window and the history: a download stopped part-way told after the
// next upload, the window and four qvx processes recording at once, and
// File, History... with its Compare, Open as Configuration and Export,
// pictured (in QVX_SCREENSHOT_DIR when set, else in the test's home).
#include "tests/cli/QvxProcess.h"
#include "tests/ui/SimulatedQvx.h"

#include "engine/PointMap.h"
#include "history/History.h"
#include "history/RecordBytes.h"
#include "res/Resource.h"
#include "ui/dialogs/CHistoryWindow.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <thread>

using ::testing::HasSubstr;

void SendCommand(int id);

namespace {

constexpr char kIncomplete[] = "did not finish: the device may hold an incomplete configuration";

class HistoryWindowTest : public SimulatedQvxProgram {
protected:
    void StartAndUpload()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    }
    void Run(int command)
    {
        SendCommand(command);
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 30000));
    }
    bool Told() const
    {
        for (const std::string& text : m_boxes.Texts())
            if (text.find(kIncomplete) != std::string::npos)
                return true;
        return false;
    }
    std::string PictureDir() const
    {
        const char* dir = std::getenv("QVX_SCREENSHOT_DIR");
        return dir && *dir ? dir : m_home;
    }
};

TEST_F(HistoryWindowTest, ADownloadStoppedPartWayIsToldInABoxAfterTheNextUpload)
{
    StartAndUpload();
    EXPECT_FALSE(Told());
    SendCommand(ID_TRANSFER_DOWNLOAD);
    ASSERT_TRUE(RunEachEventUntil([&] { return View()->Engine().m_nStep == STEP_WRITE_ALARMS; }, 20000));
    SendCommand(ID_STOP_BUTTON);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    ASSERT_EQ(sim->GetValue(PT_CONFIG_UPDATE), 1u);

    m_boxes.boxes.clear();
    Run(ID_TRANSFER_UPLOAD);
    // The question, then the upload, then the box.
    ASSERT_EQ(m_boxes.Texts().size(), 2u);
    EXPECT_THAT(m_boxes.Texts()[1], HasSubstr("The last download to this QVX, on "));
    EXPECT_THAT(m_boxes.Texts()[1], HasSubstr(kIncomplete));
    EXPECT_THAT(m_boxes.Texts()[1], HasSubstr("Download the configuration again."));
    EXPECT_EQ(View()->Engine().m_strProgramStatus, "IDLE");

    // A whole download later, the next upload says nothing.
    Run(ID_TRANSFER_DOWNLOAD);
    m_boxes.boxes.clear();
    Run(ID_TRANSFER_UPLOAD);
    EXPECT_FALSE(Told());
}

TEST_F(HistoryWindowTest, TheWindowAndFourQvxProcessesRecordingAtOnceLoseNoRow)
{
    StartAndUpload();
    std::vector<std::unique_ptr<qvxsim::Simulator>> more;
    for (int com = 4; com <= 7; ++com) {
        qvxsim::Options options;
        options.comNumber = com;
        options.portsDir = m_home + "/ports";
        more.push_back(std::make_unique<qvxsim::Simulator>(options));
        more.back()->SetValue(PT_DEVICE_ID, static_cast<std::uint32_t>(1000 + com));
        ASSERT_TRUE(more.back()->Start());
    }
    constexpr int kEach = 3;
    std::atomic<int> running{4};
    std::atomic<int> failures{0};
    std::vector<std::thread> processes;
    for (int com = 4; com <= 7; ++com)
        processes.emplace_back([&, com] {
            for (int i = 0; i < kEach; ++i)
                if (RunQvx({"identity", "--port", std::to_string(com)}).status != 0)
                    ++failures;
            --running;
        });
    int windowUploads = 0;
    while (running > 0) {
        Run(ID_TRANSFER_UPLOAD);
        ++windowUploads;
    }
    for (std::thread& p : processes)
        p.join();
    EXPECT_EQ(failures, 0);
    CHistoryDatabase* db = history::Database();
    ASSERT_NE(db, nullptr);
    const std::vector<HistoryEntry> all = db->Entries({});
    // The start-up upload, the window's uploads, every process's reads.
    EXPECT_EQ(all.size(), static_cast<size_t>(1 + windowUploads + 4 * kEach));
    for (const HistoryEntry& e : all)
        EXPECT_EQ(e.outcome, HistoryOutcome::Done) << e.id;
    EXPECT_EQ(db->Devices().size(), 5u);
}

TEST_F(HistoryWindowTest, HistoryShowsTheDeviceComparesOpensAndExportsItsEntries)
{
    StartAndUpload();
    // An upload, a download of a changed MODBUS address, an upload again.
    CQVXConfigurationDoc& record = *View()->GetDocument();
    record.m_nModbusAddress = 42;
    record.m_nAlarm1Delay = 30;
    View()->UpdateStatusDisplay();
    Run(ID_TRANSFER_DOWNLOAD);
    Run(ID_TRANSFER_UPLOAD);
    ASSERT_EQ(sim->GetValue(PT_MODBUS_ADDRESS), 42u);
    // And a download stopped part-way, which stands out.
    SendCommand(ID_TRANSFER_DOWNLOAD);
    ASSERT_TRUE(RunEachEventUntil([&] { return View()->Engine().m_nStep == STEP_WRITE_MODBUS; }, 20000));
    SendCommand(ID_STOP_BUTTON);
    ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));

    SendCommand(ID_FILE_HISTORY);
    auto* window = dynamic_cast<CHistoryWindow*>(wxWindow::FindWindowByName("QVXHistory"));
    ASSERT_NE(window, nullptr);
    RunEventsFor(300);
    ASSERT_EQ(window->Devices().size(), 1u);
    EXPECT_EQ(window->DeviceList()->GetItemText(0, 0), "QVX-0001");
    EXPECT_EQ(window->DeviceList()->GetItemText(0, 1), "123456");
    // Newest first: the stopped download, the upload, the download, the
    // start-up upload.
    ASSERT_EQ(window->Entries().size(), 4u);
    EXPECT_EQ(window->EntryList()->GetItemText(0, 1), "Download");
    EXPECT_EQ(window->EntryList()->GetItemText(0, 2), "Stopped part-way");
    EXPECT_EQ(window->EntryList()->GetItemText(1, 1), "Upload");
    EXPECT_EQ(window->EntryList()->GetItemText(2, 1), "Download");
    EXPECT_EQ(window->EntryList()->GetItemText(2, 2), "Done");
    EXPECT_THAT(window->EntryList()->GetItemText(2, 4).utf8_string(), HasSubstr("COM 3 (/dev/pts/"));
    window->SelectEntries({2});
    Capture(window, PictureDir() + "/history-window.png");

    // The start-up upload against the download.
    window->SelectEntries({2, 3});
    int differences = -1;
    {
        ModalScript script([&](wxDialog* shown) {
            auto* compare = dynamic_cast<CHistoryCompareDialog*>(shown);
            if (compare)
                differences = compare->Differences();
            Capture(shown, PictureDir() + "/history-compare.png");
            shown->EndModal(wxID_OK);
        });
        window->Compare();
    }
    EXPECT_EQ(differences, 2);

    // The start-up upload opened as the configuration: unsaved, named after
    // the device and the time, with the address it had then.
    window->SelectEntries({3});
    window->OpenAsConfiguration();
    RunEventsFor(200);
    EXPECT_NE(record.m_nModbusAddress, 42);
    EXPECT_TRUE(record.IsModified());
    EXPECT_TRUE(record.GetFilename().empty());
    EXPECT_THAT(record.GetTitle().utf8_string(), HasSubstr("QVX-0001 "));
    EXPECT_THAT(record.GetTitle().utf8_string(), HasSubstr(".cfg"));

    const std::string csv = m_home + "/history.csv";
    ASSERT_TRUE(window->ExportTo(wxString::FromUTF8(csv)));
    std::ifstream in(csv);
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    EXPECT_EQ(lines, 5);

    // An upload that reached no device is listed apart, with its reason.
    sim->Stop();
    Run(ID_TRANSFER_UPLOAD);
    window->Reload();
    ASSERT_EQ(window->DeviceList()->GetItemCount(), 2);
    EXPECT_EQ(window->DeviceList()->GetItemText(1, 0), "(no device identified)");
    window->SelectDevice(1);
    ASSERT_EQ(window->Entries().size(), 1u);
    EXPECT_EQ(window->EntryList()->GetItemText(0, 2), "Failed: checking the device");
    window->Destroy();
}

}  // namespace
