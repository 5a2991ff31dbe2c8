// qvx against the window on the same simulated QVX: the same frames on the
// line for an Upload and a Download, and the same file as the window's Save
// after an Upload.
#include "tests/cli/QvxProcess.h"
#include "tests/ui/SimulatedQvx.h"

#include "engine/PointMap.h"

#include <fstream>
#include <iterator>

namespace {

std::vector<char> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CommandLineParityTest : public SimulatedQvxProgram {
protected:
    void StartAndUpload()
    {
        ASSERT_TRUE(Start());
        ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000));
    }

    void RunUntilIdle() { ASSERT_TRUE(RunEventsUntil([this] { return View()->IsIdle(); }, 20000)); }
};

TEST_F(CommandLineParityTest, UploadReadsTheWindowsFramesAndSavesTheWindowsFile)
{
    // Values the pages and the range check hand back changed: a tag ended by
    // zero bytes, mode and condition bits without a box, a word order of 3,
    // a delay above 120.
    sim->SetBytes(PT_TAG, {'P', 'U', 'M', 'P', 0, 0, 0, 0});
    sim->SetValue(PT_ALARM1_MODE, 0x81);
    sim->SetValue(PT_ALARM1_CONDITIONS, 0xFF);
    sim->SetValue(PT_MODBUS_WORD_ORDER, 3);
    sim->SetValue(PT_ALARM2_DELAY, 200);
    StartAndUpload();

    sim->ClearReceivedFrames();
    View()->Engine().OnUpload();
    RunUntilIdle();
    const auto windowFrames = sim->ReceivedFrames();
    const std::string windowFile = m_home + "/window.cfg";
    View()->GetDocument()->SetPathName(windowFile, false);
    View()->Files().OnFileSave();

    sim->ClearReceivedFrames();
    const std::string cliFile = m_home + "/cli.cfg";
    const QvxResult r = RunQvx({"upload", "--port", "3", "-o", cliFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Alarm 2 delay > 120, set to 0 seconds."), std::string::npos) << r.err;
    EXPECT_EQ(sim->ReceivedFrames(), windowFrames);
    ASSERT_EQ(Bytes(windowFile).size(), 26u);
    EXPECT_EQ(Bytes(cliFile), Bytes(windowFile));
}

TEST_F(CommandLineParityTest, DownloadWritesTheWindowsFramesInTheWindowsOrder)
{
    StartAndUpload();
    CQVXConfigurationDoc& record = *View()->GetDocument();
    record.m_nHartRetries = 6;
    record.m_nAlarm1Delay = 99;
    record.m_nAlarm2Conditions = ALARM_COND_BROKEN_WIRE | ALARM_COND_INPUT_SATURATED;
    record.m_fPresetValue = 12.5f;
    View()->UpdateStatusDisplay();
    const std::string file = m_home + "/tank.cfg";
    record.SetPathName(file, false);
    View()->Files().OnFileSave();

    sim->ClearReceivedFrames();
    View()->Engine().OnDownload();
    RunUntilIdle();
    const auto windowFrames = sim->ReceivedFrames();
    ASSERT_FALSE(windowFrames.empty());

    sim->ClearReceivedFrames();
    const QvxResult r = RunQvx({"download", file, "--port", "3", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sim->ReceivedFrames(), windowFrames);
}

}  // namespace
