// The operations step by step against a device behind IVesk: what each
// reads and writes in which order, the progress, the indicator, the busy
// rules, the failures and what they leave behind.
#include "tests/engine/EngineHost.h"

#include "engine/Globals.h"
#include "engine/PointMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// Presses Yes on a question and OK on anything else. The low four bits of the type name the
// buttons and the icon bits lie above them; without the mask a question with an icon would not
// equal MB_YESNO and would be answered OK.
int YesToAll(const RecordedBox& box)
{
    return (box.type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

// Each test starts with a device that answers well and a user who says Yes, then changes what it
// is about. A command such as OnUpload starts an operation and arms the timer; Tick or
// RunUntilIdle then plays the steps against host.device, and the lists kept by host and device
// show what happened in which order. gtest builds a new fixture for each test, so the host, its
// record and g_nCommPort start afresh.
class OperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.boxes.answer = YesToAll;
        FakeDevice& d = host.device;
        d.SetU(PT_DEVICE_TYPE, 58, 2);
        d.SetU(PT_DEVICE_STATUS, 0, 3);
        d.SetU(PT_DEVICE_ID, 0x123456, 3);
        d.SetU(PT_HARDWARE_REV, 0x0205, 2);
        d.SetU(PT_SOFTWARE_REV, 0x0103, 2);
        // A decoy: the upload must not take the version from here but work it out from the
        // software revision 0x0103, giving 0x010300.
        d.SetU(PT_SOFTWARE_VERSION, 0x999999, 3);
        d.points[PT_PROGRAM_DATE] = {26, 10, 112};
        d.points[PT_TAG] = {'T', 'A', 'N', 'K', '1', ' ', ' ', ' '};
        d.SetU(PT_PLV1_DISABLED, 0, 1);
        d.SetU(PT_PLV2_DISABLED, 0, 1);
        d.SetU(PT_HART_RETRIES, 5, 1);
        d.SetU(PT_ALARM1_DELAY, 30, 1);
        d.SetU(PT_MODBUS_ADDRESS, 17, 1);
        d.SetFloat(PT_MODBUS_PRESET, 2.5f);
        for (int c = 0; c < 16; ++c) {
            d.SetU(static_cast<Point>(PT_PLV1_STATUS + c), 0, 2);
            // Each channel gets its own value, 1 + c for PLV 1 and 100 + c for PLV 2, so a value
            // in the wrong slot or module shows.
            d.SetFloat(static_cast<Point>(PT_PLV1_VALUE + c), 1.0f + c);
            d.SetU(static_cast<Point>(PT_PLV2_STATUS + c), 0, 2);
            d.SetFloat(static_cast<Point>(PT_PLV2_VALUE + c), 100.0f + c);
        }
    }

    std::vector<std::string> Texts() const { return host.boxes.Texts(); }

    EngineHost host;
};

TEST_F(OperationsTest, UploadFillsTheRecordAndEveryChannelThenEndsValidated)
{
    host.OnUpload();
    EXPECT_EQ(host.delays.front(), 600u);
    EXPECT_EQ(host.m_strProgramStatus, "Uploading");
    // Start, device check, status, identity, tag, enables, 17 ticks per
    // module, retries, alarms, MODBUS, finish.
    EXPECT_EQ(host.RunUntilIdle(), 1 + 5 + 17 + 17 + 3 + 1);
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(host.m_strProgramStatus, "IDLE");
    EXPECT_EQ(host.checks, 1);
    EXPECT_EQ(host.indications.back(), CommIdle);
    EXPECT_EQ(host.record.m_dwDeviceId, 0x123456u);
    EXPECT_EQ(host.record.m_wHwRevision, 0x0205);
    // The version is the revision with build 0, whatever point 117 said.
    EXPECT_EQ(host.record.m_dwFwRevision, 0x010300u);
    EXPECT_EQ(host.record.m_nProgYear, 112);
    EXPECT_EQ(std::string(host.record.m_szTag, 8), "TANK1   ");
    EXPECT_EQ(host.record.m_nHartRetries, 5);
    EXPECT_EQ(host.record.m_nAlarm1Delay, 30);
    EXPECT_EQ(host.record.m_nModbusAddress, 17);
    EXPECT_FLOAT_EQ(host.record.m_fPresetValue, 2.5f);
    EXPECT_TRUE(host.m_bPLV1ValuesValid);
    EXPECT_TRUE(host.m_bPLV2ValuesValid);
    EXPECT_FLOAT_EQ(host.m_fPLV2Values[15], 115.0f);
    EXPECT_EQ(host.ChannelText(1, 2), "\r\n\t3.000");
    EXPECT_EQ(host.m_strDeviceStatus, "QVX OK\r\r\n");
    EXPECT_EQ(host.m_strPLV2Status, "PLV 2 OK");
    EXPECT_THAT(host.busy, ElementsAre(true, false));
    // Progress: 5, 5, 10, 15, 20, 25, 26..41, 50, 51..66, 75, 80, 90, 100, 0.
    std::vector<int> expected = {0, 5, 5, 10, 15, 20, 25};
    // One position per channel, 26 being channel 0 and 41 channel 15; the 17th tick of the module
    // closes the loop with 50. PLV 2 follows the same way with 51 to 66 and then 75.
    for (int n = 26; n <= 41; ++n)
        expected.push_back(n);
    expected.push_back(50);
    for (int n = 51; n <= 66; ++n)
        expected.push_back(n);
    for (int n : {75, 80, 90, 100, 0})
        expected.push_back(n);
    EXPECT_EQ(host.progress, expected);
}

TEST_F(OperationsTest, UploadWithPlv1DisabledReadsNoPlv1ChannelAndJumpsTo50)
{
    host.device.SetU(PT_PLV1_DISABLED, 1, 1);
    host.OnUpload();
    host.RunUntilIdle();
    for (std::uint16_t point : host.device.Reads())
        EXPECT_FALSE(point >= PT_PLV1_VALUE && point < PT_PLV1_VALUE + 16) << point;
    EXPECT_FALSE(host.m_bPLV1ValuesValid);
    EXPECT_EQ(host.ChannelText(1, 0), "");
    const auto at25 = std::find(host.progress.begin(), host.progress.end(), 25);
    ASSERT_NE(at25, host.progress.end());
    // The 16 positions from 26 to 41 are missing: skipping the module goes from 25 straight to its
    // closing 50.
    EXPECT_EQ(*(at25 + 1), 50);
}

TEST_F(OperationsTest, EveryStepHandsTheCurrentPortToTheLinkExceptTheRetriesRead)
{
    host.OnUpload();
    host.device.during = [&](std::uint16_t point) {
        // The port changes from the menu while the identity is read.
        if (point == PT_DEVICE_ID)
            g_nCommPort = 0x103;   // low byte 3
    };
    host.RunUntilIdle();
    for (const FakeDevice::Transfer& t : host.device.transfers) {
        if (t.point == PT_DEVICE_TYPE || t.point == PT_DEVICE_STATUS) {
            EXPECT_EQ(t.port, 1) << t.point;
        } else if (t.point == PT_TAG) {
            EXPECT_EQ(t.port, 3);
        }
    }
    // The retries step is set up by hand with a new port 5. Since that step does not hand the port
    // on, the link still uses 3, the low byte of 0x103 from the run above.
    g_nCommPort = 5;
    host.m_nOperation = OP_UPLOAD;
    host.m_nStep = STEP_READ_HART_RETRIES;
    host.device.transfers.clear();
    host.armed = 0;
    host.Tick();
    ASSERT_EQ(host.device.transfers.size(), 1u);
    EXPECT_EQ(host.device.transfers[0].point, PT_HART_RETRIES);
    EXPECT_EQ(host.device.transfers[0].port, 3);   // still the port of the step before
}

TEST_F(OperationsTest, DownloadWritesTheDateTheFlagAndTheConfigurationInOrder)
{
    // 5 March 2026 as std::tm counts it: month 2 and year 126. The record was built with the
    // fixture, before this clock was set, so the date checked below has to come from the download
    // itself.
    const auto previous = CQVXConfigurationDoc::SetClock([] {
        std::tm day{};
        day.tm_mday = 5;
        day.tm_mon = 2;
        day.tm_year = 126;
        return day;
    });
    host.record.m_nHartRetries = 7;
    host.record.m_fPresetValue = -3.25f;
    std::memcpy(host.record.m_szTag, "AB      ", 8);
    host.OnDownload();
    EXPECT_EQ(host.pagesTaken, 1);
    host.RunUntilIdle();
    CQVXConfigurationDoc::SetClock(previous);
    // The pages are taken again at the first step.
    EXPECT_EQ(host.pagesTaken, 2);
    // PT_CONFIG_UPDATE brackets the configuration: it is written after the date and again at the
    // end, which leaves it 0. When a download breaks off in between, it stays 1, as the next test
    // shows.
    EXPECT_THAT(host.device.Writes(),
                ElementsAre(PT_PROGRAM_DATE, PT_CONFIG_UPDATE, PT_PLV1_DISABLED, PT_PLV2_DISABLED, PT_HART_RETRIES,
                            PT_ALARM1_MODE, PT_ALARM1_DELAY, PT_ALARM1_CONDITIONS, PT_ALARM2_MODE, PT_ALARM2_DELAY,
                            PT_ALARM2_CONDITIONS, PT_MODBUS_ADDRESS, PT_MODBUS_BAUD, PT_MODBUS_WORD_ORDER,
                            PT_MODBUS_PARITY, PT_MODBUS_FAIL_MODE, PT_MODBUS_PRESET, PT_TAG, PT_CONFIG_UPDATE));
    EXPECT_EQ(host.device.GetU(PT_CONFIG_UPDATE), 0u);
    EXPECT_EQ(host.device.GetU(PT_HART_RETRIES), 7u);
    EXPECT_FLOAT_EQ(host.device.GetFloat(PT_MODBUS_PRESET), -3.25f);
    EXPECT_THAT(host.device.points[PT_PROGRAM_DATE], ElementsAre(5, 3, 126));
    EXPECT_EQ(host.record.m_nProgDay, 5);
    EXPECT_EQ(std::string(host.device.points[PT_TAG].begin(), host.device.points[PT_TAG].end()), "AB      ");
    EXPECT_EQ(host.checks, 1);
    EXPECT_EQ(host.m_strProgramStatus, "IDLE");
}

TEST_F(OperationsTest, DownloadFailingBetweenTheFlagsLeavesTheFlagSetAndKeepsTheNewDate)
{
    host.device.failing = {PT_ALARM2_MODE};
    // 1960 stands for an old date in the record; the download puts in today's before it writes, so
    // a later failure does not bring 1960 back.
    host.record.m_nProgYear = 60;
    host.OnDownload();
    host.RunUntilIdle();
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(host.device.GetU(PT_CONFIG_UPDATE), 1u);
    // The failing write is the last one tried. Nothing follows it, so the closing write that would
    // clear PT_CONFIG_UPDATE is not reached either.
    EXPECT_EQ(host.device.Writes().back(), PT_ALARM2_MODE);
    EXPECT_EQ(Texts().back(), "Download Failure!!!");
    EXPECT_EQ(host.boxes.boxes.back().type, MB_OK | MB_ICONERROR);
    EXPECT_EQ(host.m_strProgramStatus, "Download Failed");
    EXPECT_EQ(host.indications.back(), CommBad);
    EXPECT_NE(host.record.m_nProgYear, 60);   // today's, although the download failed
    EXPECT_EQ(host.checks, 0);
}

TEST_F(OperationsTest, DeviceTypeDecidesWhetherTheOperationGoesOn)
{
    const struct {
        std::uint32_t type;
        bool accepted;
    } cases[] = {{58, true}, {255, true}, {57, false}, {0, false}};
    for (const auto& c : cases) {
        // A second host nests its box recorder inside the fixture's: it takes over the handler
        // while it lives and gives it back at the end of the round. It needs its own YesToAll,
        // because a recorder with no answer set returns IDOK even to a question.
        EngineHost other;
        other.boxes.answer = YesToAll;
        other.device = host.device;
        other.device.SetU(PT_DEVICE_TYPE, c.type, 2);
        other.OnUpload();
        other.Tick(2);   // start, device check
        if (c.accepted) {
            EXPECT_EQ(other.m_nStep, STEP_READ_STATUS) << c.type;
            EXPECT_FALSE(other.IsIdle());
        }
        if (!c.accepted) {
            EXPECT_TRUE(other.IsIdle()) << c.type;
            EXPECT_EQ(other.boxes.Texts().back(), "The attached device is not a QVX.");
            EXPECT_EQ(other.boxes.boxes.back().type, MB_OK | MB_ICONEXCLAMATION);
            // The read went well and the status keeps its start text.
            EXPECT_EQ(other.indications.back(), CommOk);
            EXPECT_EQ(other.m_strProgramStatus, "Uploading");
        }
    }
}

TEST_F(OperationsTest, SilentDeviceFailsTheUploadAtItsFirstTransfer)
{
    host.device.failing = {PT_DEVICE_TYPE};
    host.OnUpload();
    host.RunUntilIdle();
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(Texts().back(), "Upload Failure!!!");
    EXPECT_EQ(host.m_strProgramStatus, "Upload Failed");
    EXPECT_EQ(host.indications.back(), CommBad);
    EXPECT_EQ(host.progress.back(), 0);
    EXPECT_EQ(host.busy.back(), false);
}

TEST_F(OperationsTest, BatchReportsEveryBarrelAndStopsAtTheFirstFailure)
{
    host.device.failing = {PT_ALARM1_CONDITIONS};
    host.m_nOperation = OP_UPLOAD;
    // Called directly, without the timer. Two barrels succeed and the conditions of alarm 1 fail
    // as the third; no entry follows CommBad, so the rest of the batch is not tried.
    EXPECT_FALSE(host.ReadAlarms());
    EXPECT_THAT(host.indications, ElementsAre(CommOk, CommOk, CommBad));
    EXPECT_EQ(host.record.m_nAlarm1Delay, 30);   // the barrels before stay read
}

TEST_F(OperationsTest, MonitorReadsOnlyTheSelectedModuleAndStopEndsAtTheNextTick)
{
    host.selectedPage = 2;
    // Planted so the end can show that a module that is not selected keeps its old values, even
    // though they are not marked valid.
    host.m_fPLV1Values[0] = 42.0f;
    host.OnMonitor();
    EXPECT_THAT(host.busy, ElementsAre(true));
    host.Tick(3);   // start, device check, identity: then the pause
    EXPECT_EQ(host.armed, 600);
    EXPECT_EQ(host.indications.back(), CommIdle);
    EXPECT_EQ(host.m_nStep, STEP_READ_STATUS);
    host.Tick(3 + 17 + 1);   // status, enables, PLV 1 skipped, 16 + 1 PLV 2, finish
    // Monitoring has no end of its own: the finish step leads back to the device check for the
    // next pass, until OnStop.
    EXPECT_EQ(host.m_nStep, STEP_CHECK_DEVICE);
    for (std::uint16_t point : host.device.Reads())
        EXPECT_FALSE(point >= PT_PLV1_VALUE && point < PT_PLV1_VALUE + 16) << point;
    EXPECT_TRUE(host.m_bPLV2ValuesValid);
    EXPECT_FALSE(host.m_bPLV1ValuesValid);
    EXPECT_FLOAT_EQ(host.m_fPLV1Values[0], 42.0f);

    host.OnStop();
    // OnStop does not end the operation on the spot; the next tick sees the request and goes idle.
    // The values read so far stay, and CheckRecord is not run, unlike after an upload.
    host.Tick();
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(host.m_strProgramStatus, "IDLE");
    EXPECT_EQ(host.indications.back(), CommIdle);
    EXPECT_EQ(host.checks, 0);
    EXPECT_FLOAT_EQ(host.m_fPLV2Values[3], 103.0f);
}

TEST_F(OperationsTest, SwitchingThePageDuringAPassAbandonsIt)
{
    host.OnMonitor();
    host.Tick(3 + 2 + 5);   // into the PLV 1 loop, five channels read
    EXPECT_EQ(g_nChannel, 5);
    host.selectedPage = 2;
    host.Tick();
    // One tick drops the PLV 1 loop, sets the channel counter back for PLV 2 and leaves the PLV 1
    // values invalid, since five of 16 channels make no complete set.
    EXPECT_EQ(g_nChannel, 0);
    EXPECT_EQ(host.m_nStep, STEP_PLV2_CHANNELS);
    EXPECT_FALSE(host.m_bPLV1ValuesValid);
}

TEST_F(OperationsTest, WhatMayRunInEachActivity)
{
    using A = COperationEngine::Activity;
    using R = COperationEngine::Request;
    // The order is that of the answers columns below; the loop uses one index for both, so a new
    // activity needs a new column in the same place.
    const A activities[] = {A::Idle, A::Operation, A::LinkCall, A::ModalBox, A::Closing};
    // Per request, the answer in each activity above, with monitoring running
    // (the idle column asks with nothing running).
    const struct {
        R request;
        const char* name;
        bool answers[5];
    } cases[] = {
        {R::Start, "start", {true, false, false, false, false}},
        {R::Stop, "stop", {false, true, true, false, false}},
        {R::Beside, "beside", {true, true, true, false, false}},
        {R::Monitoring, "monitoring", {false, true, true, false, false}},
        {R::Tick, "tick", {true, true, false, true, false}},
        {R::Close, "close", {true, false, false, false, false}},
    };
    for (const auto& c : cases)
        for (size_t i = 0; i < std::size(activities); ++i) {
            SCOPED_TRACE(std::string(c.name) + " in activity " + std::to_string(i));
            // MayRun looks at m_nOperation besides the activity passed in, so the two have to
            // agree before each question: nothing runs in the idle column, monitoring runs in the
            // others.
            host.m_nOperation = activities[i] == A::Idle ? OP_IDLE : OP_MONITOR;
            EXPECT_EQ(host.MayRun(c.request, activities[i]), c.answers[i]);
        }
    // A Stop already given leaves nothing more to stop.
    host.m_nOperation = OP_STOP;
    EXPECT_FALSE(host.MayRun(R::Stop, A::Operation));
}

TEST_F(OperationsTest, NoToTheQuestionStartsNothing)
{
    host.boxes.answer = [](const RecordedBox&) { return IDNO; };
    host.OnUpload();
    host.OnDownload();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Please verify you wish to upload the QVXs configuration.",
                                                 "Please verify you wish to download\rthe configuration to the QVX."}));
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(host.pagesTaken, 0);
    // Download marks the program busy before its question and takes it back.
    EXPECT_THAT(host.busy, ElementsAre(true, false));
}

TEST_F(OperationsTest, SetIdentityTakesTheDialogIntoTheRecordAndWritesIt)
{
    std::memcpy(host.record.m_szModel, "OLD MODEL", 9);
    host.record.m_szModel[23] = 0;
    CDeviceIdentity offered;
    host.identityDialog = [&](CDeviceIdentity& identity) {
        // Copies the identity before the lines below change it, so the test can see what the
        // dialog was opened with: revision 0x0103 split into major 1 and minor 3.
        offered = identity;
        identity.deviceId = 258;
        identity.hwMajor = 2;
        identity.hwMinor = 5;
        identity.tag = "AB";
        identity.model = "ABCDEFGHIJKLMNOPQRSTUVWX";   // 24 characters: the last is dropped
        return true;
    };
    host.record.m_wHwRevision = 0x0103;
    host.OnSetIdentity();
    EXPECT_EQ(offered.hwMajor, 1);
    EXPECT_EQ(offered.hwMinor, 3);
    EXPECT_EQ(offered.model, "OLD MODEL");
    EXPECT_EQ(host.m_strProgramStatus, "Setting Device Identity");
    // Checked before any tick: accepting the dialog fills the record at once, and the device is
    // written later. Major 2 and minor 5 join into 0x0205, and the tag AB is padded with spaces to
    // eight characters.
    EXPECT_EQ(host.record.m_wHwRevision, 0x0205);
    EXPECT_EQ(std::string(host.record.m_szTag, 8), "AB      ");
    EXPECT_EQ(std::string(host.record.m_szModel, 23), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(host.record.m_szModel[23], 0);
    host.RunUntilIdle();
    EXPECT_THAT(host.device.Writes(), ElementsAre(PT_PROGRAM_DATE, PT_CONFIG_UPDATE, PT_DEVICE_ID, PT_TAG,
                                                  PT_HARDWARE_REV, PT_MODEL_NUMBER, PT_CONFIG_UPDATE));
    EXPECT_EQ(host.device.GetU(PT_DEVICE_ID), 258u);
    EXPECT_EQ(host.device.points[PT_MODEL_NUMBER].size(), 24u);
    EXPECT_EQ(host.device.points[PT_MODEL_NUMBER][23], 0);
    EXPECT_EQ(host.checks, 1);
}

TEST_F(OperationsTest, SetIdentityFailureSaysSoAndEndsIdle)
{
    host.identityDialog = [](CDeviceIdentity&) { return true; };
    host.device.failing = {PT_DEVICE_ID};
    host.OnSetIdentity();
    host.RunUntilIdle();
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(Texts().back(), "Failed to set Device Identity");
    // PT_CONFIG_UPDATE was set to 1 before the device ID and the failure cuts off the closing
    // write, so it stays set, as after a failed download.
    EXPECT_EQ(host.device.GetU(PT_CONFIG_UPDATE), 1u);
}

TEST_F(OperationsTest, SetIdentityCancelledChangesNothing)
{
    host.identityDialog = [](CDeviceIdentity& identity) {
        // Changing the identity and then refusing shows that the dialog works on a copy; the
        // record is filled in after it returns true.
        identity.deviceId = 99;
        return false;
    };
    host.OnSetIdentity();
    EXPECT_EQ(host.record.m_dwDeviceId, 0u);
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(host.armed, -1);
}

TEST_F(OperationsTest, PlvInformationTextsForEachModuleState)
{
    // Bytes 2 to 4 are the device ID, high byte first: 0, 1, 2 give 258. Byte 5 is the software
    // revision 9, and the hardware revision is byte 6 shifted right by three: 0x28 gives 5.
    host.device.points[PT_PLV_IDENTITY + 1] = {26, 1, 0, 1, 2, 9, 0x28};
    host.device.SetU(PT_PLV2_DISABLED, 1, 1);
    host.OnPLVInformation();
    ASSERT_TRUE(host.plvShown);
    EXPECT_NE(host.shownPLV1.Find("Device ID: \t\t258\r\n"), wxNOT_FOUND);
    EXPECT_NE(host.shownPLV1.Find("Software Revision:\t\t9\r\n"), wxNOT_FOUND);
    EXPECT_NE(host.shownPLV1.Find("Hardware Revision:\t\t5\r\n"), wxNOT_FOUND);
    EXPECT_TRUE(host.shownPLV1.StartsWith("Manufacturer:\t\t"));
    EXPECT_EQ(host.shownPLV2, "PLV Disabled");
    // No identity read for a disabled module.
    std::vector<std::uint16_t> reads = host.device.Reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), PT_PLV_IDENTITY + 2), 0);

    // No HART communication with PLV 1: no identity read for it either.
    host.device.SetU(PT_PLV2_DISABLED, 0, 1);
    host.device.SetU(PT_DEVICE_STATUS, 0x20000, 3);
    host.device.points[PT_PLV_IDENTITY + 2] = {26, 1, 0, 0, 7, 1, 0x08};
    host.device.transfers.clear();
    host.OnPLVInformation();
    EXPECT_EQ(host.shownPLV1, "No Communication with PLV\r\nPlease connect PLV 1 and try again");
    EXPECT_NE(host.shownPLV2.Find("Device ID: \t\t7\r\n"), wxNOT_FOUND);
    reads = host.device.Reads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), PT_PLV_IDENTITY + 1), 0);

    // Nothing answers: both say so, and no failure box comes from the engine.
    host.device.failing = {PT_PLV1_DISABLED};
    host.boxes.boxes.clear();
    host.OnPLVInformation();
    EXPECT_EQ(host.shownPLV1, "Bad Communication");
    // Failing the read of the PLV 1 flag is enough for both texts: PLV 2 reports bad communication
    // too, although nothing is set to fail for it.
    EXPECT_EQ(host.shownPLV2, "Bad Communication");
    EXPECT_TRUE(host.boxes.boxes.empty());
}

TEST_F(OperationsTest, PlvInformationCountsAsBusyWhileItsReadsRun)
{
    host.device.points[PT_PLV_IDENTITY + 1] = {26, 1, 0, 1, 2, 9, 0x28};
    // The two flags collect over the reads. idleDuringReads ends false once one read saw the
    // engine busy, and it starts true so that a run without reads fails the test. startable turns
    // true if a start were allowed during even one read.
    bool idleDuringReads = true;
    bool startable = false;
    host.device.during = [&](std::uint16_t) {
        idleDuringReads = idleDuringReads && host.IsIdle();
        // A command arriving while the link waits is refused.
        startable = startable || host.MayRun(COperationEngine::Request::Start);
    };
    host.OnPLVInformation();
    EXPECT_FALSE(idleDuringReads);
    EXPECT_TRUE(host.IsIdle());
    EXPECT_EQ(host.m_nOperation, OP_IDLE);
    EXPECT_EQ(host.armed, -1);
    EXPECT_FALSE(startable);
    EXPECT_THAT(host.busy, ElementsAre(true, false));
}

}  // namespace
