// Members of COperationEngine: the transfer steps, each moving one group of
// points between the device and the record or the engine's fields.
#include "engine/COperationEngine.h"

#include "client/IVesk.h"
#include "client/VeskXferBatch.h"
#include "config/CQVXConfigurationRecord.h"
#include "engine/Globals.h"
#include "engine/PointMap.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <cstring>

// Passes on just the low byte of g_nCommPort, so 0x0103 selects port 3. Nearly every step calls
// this before it touches the link, so a new port can take effect between two steps of one
// operation but not inside a step.
void COperationEngine::UsePort()
{
    // A port chosen from the menu takes effect at the next transfer.
    Link().SetPort(static_cast<std::uint8_t>(g_nCommPort & 0xFF));
}

// False covers two outcomes: the transfer failed and ReportFailure ran, or a device answered with
// a foreign type and only the message box appeared. A caller cannot tell them apart from the
// result.
bool COperationEngine::CheckDevice()
{
    UsePort();
    std::uint16_t type = 0;
    if (!ReportTransfer(Link().ReadU16(PT_DEVICE_TYPE, &type))) {
        ReportFailure();
        return false;
    }
    // Type 255 passes as well as 58, so a device whose type is still unset is accepted. An answer
    // of 57 would fall through to the message box.
    if (type == QVX_DEVICE_TYPE || type == QVX_DEVICE_TYPE_UNSET)
        return true;
    // The read itself went well: the indicator stays on "Communication OK".
    ShowMessageBox(ResString(IDS_NOT_A_QVX).utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The numbers go straight into the record, while the date passes through a local buffer. The three
// date fields therefore change only once the whole batch has succeeded.
bool COperationEngine::ReadIdentity()
{
    UsePort();
    CQVXConfigurationRecord& record = Record();
    std::uint8_t date[3] = {};
    VeskXferBatch batch(&Link());
    batch.AddReadU24(PT_DEVICE_ID, &record.m_dwDeviceId);
    batch.AddReadU16(PT_HARDWARE_REV, &record.m_wHwRevision);
    batch.AddReadU16(PT_SOFTWARE_REV, &record.m_wSwRevision);
    batch.AddReadU24(PT_SOFTWARE_VERSION, &record.m_dwFwRevision);
    batch.AddReadBytes(PT_PROGRAM_DATE, 3, date);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    // The bytes arrive as day, month and year less 1900: 7, 3, 112 is 7 March 2012.
    record.m_nProgDay = date[0];
    record.m_nProgMonth = date[1];
    record.m_nProgYear = date[2];
    // The version shown is the software revision with build 0, whatever
    // the version point said.
    record.m_dwFwRevision = static_cast<std::uint32_t>(record.m_wSwRevision) << 8;
    // Called last, when the record holds the complete identity with its version already rebuilt:
    // revision 0x0203 has become 0x020300, which DeviceInfoText splits into 2, 3 and 0.
    HistoryDeviceIdentified();
    return true;
}

// Fills the first eight characters of the nine-byte m_szTag and leaves the ninth, the terminator,
// alone.
bool COperationEngine::ReadTag()
{
    UsePort();
    if (!ReportTransfer(Link().ReadBytes(PT_TAG, 8, reinterpret_cast<std::uint8_t*>(Record().m_szTag)))) {
        ReportFailure();
        return false;
    }
    return true;
}

// Sends all eight characters, including those after an early zero byte; the terminator is not
// sent.
bool COperationEngine::WriteTag()
{
    UsePort();
    if (!ReportTransfer(Link().WriteBytes(PT_TAG, 8, reinterpret_cast<const std::uint8_t*>(Record().m_szTag)))) {
        ReportFailure();
        return false;
    }
    return true;
}

// One word carries the state of the device and of both modules: DeviceStatusText reads the low
// byte, PLVStatusText bits 16 to 19. With 0x020000 the device itself is OK while PLV 1 has no HART
// communications.
bool COperationEngine::ReadDeviceStatus()
{
    UsePort();
    if (!ReportTransfer(Link().ReadU24(PT_DEVICE_STATUS, &m_dwDeviceStatus))) {
        ReportFailure();
        return false;
    }
    // Set only after a good read. A failed read leaves the flag as it was, so it does not prove
    // that the latest attempt succeeded.
    m_bStatusValid = true;
    return true;
}

// The points hold the opposite of the method's name: zero means the module is enabled. The values
// are stored without inversion, and WritePLVEnables sends them back the same way.
bool COperationEngine::ReadPLVEnables()
{
    UsePort();
    VeskXferBatch batch(&Link());
    batch.AddReadU8(PT_PLV1_DISABLED, &Record().m_bPLV1Disabled);
    batch.AddReadU8(PT_PLV2_DISABLED, &Record().m_bPLV2Disabled);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

bool COperationEngine::WritePLVEnables()
{
    UsePort();
    VeskXferBatch batch(&Link());
    batch.AddWriteU8(PT_PLV1_DISABLED, Record().m_bPLV1Disabled);
    batch.AddWriteU8(PT_PLV2_DISABLED, Record().m_bPLV2Disabled);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

// Needs an earlier step to have called UsePort. Run on its own, it would use whatever port the
// link was last given.
bool COperationEngine::ReadHartRetries()
{
    // The one step that keeps the port the step before it set.
    if (!ReportTransfer(Link().ReadU8(PT_HART_RETRIES, &Record().m_nHartRetries))) {
        ReportFailure();
        return false;
    }
    return true;
}

bool COperationEngine::WriteHartRetries()
{
    UsePort();
    if (!ReportTransfer(Link().WriteU8(PT_HART_RETRIES, Record().m_nHartRetries))) {
        ReportFailure();
        return false;
    }
    return true;
}

// Any plv other than 1 selects module 2. The channel must be 0 to 15, because it is both the
// offset from the base point and the array index: module 2, channel 3 reads points 0x0A13 and
// 0x0913, while channel 16 of module 1 would address module 2's points.
bool COperationEngine::ReadPLVChannel(int plv, int channel)
{
    UsePort();
    const bool first = plv == 1;
    VeskXferBatch batch(&Link());
    batch.AddReadU16(static_cast<Point>((first ? PT_PLV1_STATUS : PT_PLV2_STATUS) + channel),
                     &(first ? m_wPLV1Status : m_wPLV2Status)[channel]);
    // Status and value share a batch because ChannelFieldText needs both: the status decides
    // whether the value is shown at all.
    batch.AddReadFloat(static_cast<Point>((first ? PT_PLV1_VALUE : PT_PLV2_VALUE) + channel),
                       &(first ? m_fPLV1Values : m_fPLV2Values)[channel]);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

// Stores the bytes as they come. A delay of 200 enters the record as 200, although kMaxAlarmDelay
// is 120.
bool COperationEngine::ReadAlarms()
{
    UsePort();
    CQVXConfigurationRecord& record = Record();
    VeskXferBatch batch(&Link());
    batch.AddReadU8(PT_ALARM1_MODE, &record.m_nAlarm1Mode);
    batch.AddReadU8(PT_ALARM1_DELAY, &record.m_nAlarm1Delay);
    batch.AddReadU8(PT_ALARM1_CONDITIONS, &record.m_nAlarm1Conditions);
    batch.AddReadU8(PT_ALARM2_MODE, &record.m_nAlarm2Mode);
    batch.AddReadU8(PT_ALARM2_DELAY, &record.m_nAlarm2Delay);
    batch.AddReadU8(PT_ALARM2_CONDITIONS, &record.m_nAlarm2Conditions);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

// Sends the record as it stands, so its delays must be brought into range before this step.
bool COperationEngine::WriteAlarms()
{
    UsePort();
    const CQVXConfigurationRecord& record = Record();
    VeskXferBatch batch(&Link());
    batch.AddWriteU8(PT_ALARM1_MODE, record.m_nAlarm1Mode);
    batch.AddWriteU8(PT_ALARM1_DELAY, record.m_nAlarm1Delay);
    batch.AddWriteU8(PT_ALARM1_CONDITIONS, record.m_nAlarm1Conditions);
    batch.AddWriteU8(PT_ALARM2_MODE, record.m_nAlarm2Mode);
    batch.AddWriteU8(PT_ALARM2_DELAY, record.m_nAlarm2Delay);
    batch.AddWriteU8(PT_ALARM2_CONDITIONS, record.m_nAlarm2Conditions);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

// m_nBaudRate receives an index, not a rate: 5 stands for 9600 and 6 for 19200.
bool COperationEngine::ReadModbus()
{
    UsePort();
    CQVXConfigurationRecord& record = Record();
    // Word order comes before parity on the device.
    VeskXferBatch batch(&Link());
    batch.AddReadU8(PT_MODBUS_ADDRESS, &record.m_nModbusAddress);
    batch.AddReadU8(PT_MODBUS_BAUD, &record.m_nBaudRate);
    batch.AddReadU8(PT_MODBUS_WORD_ORDER, &record.m_nWordOrder);
    batch.AddReadU8(PT_MODBUS_PARITY, &record.m_nParity);
    batch.AddReadU8(PT_MODBUS_FAIL_MODE, &record.m_nFailResponse);
    batch.AddReadFloat(PT_MODBUS_PRESET, &record.m_fPresetValue);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

bool COperationEngine::WriteModbus()
{
    UsePort();
    const CQVXConfigurationRecord& record = Record();
    VeskXferBatch batch(&Link());
    batch.AddWriteU8(PT_MODBUS_ADDRESS, record.m_nModbusAddress);
    batch.AddWriteU8(PT_MODBUS_BAUD, record.m_nBaudRate);
    batch.AddWriteU8(PT_MODBUS_WORD_ORDER, record.m_nWordOrder);
    batch.AddWriteU8(PT_MODBUS_PARITY, record.m_nParity);
    batch.AddWriteU8(PT_MODBUS_FAIL_MODE, record.m_nFailResponse);
    batch.AddWriteFloat(PT_MODBUS_PRESET, record.m_fPresetValue);
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

// Sends one half of the bracket around a configuration write. The caller pairs the 1 with the 0,
// also when a step in between fails.
bool COperationEngine::WriteConfigUpdate(std::uint8_t value)
{
    UsePort();
    if (!ReportTransfer(Link().WriteU8(PT_CONFIG_UPDATE, value))) {
        ReportFailure();
        return false;
    }
    return true;
}

// Leaves out the software revision and version, which are read-only points, and the date, which
// WriteProgramDate sends. The model number goes out here but ReadIdentity does not fetch it, as
// its point is write-only.
bool COperationEngine::WriteIdentity()
{
    UsePort();
    const CQVXConfigurationRecord& record = Record();
    VeskXferBatch batch(&Link());
    batch.AddWriteU24(PT_DEVICE_ID, record.m_dwDeviceId);
    batch.AddWriteBytes(PT_TAG, 8, reinterpret_cast<const std::uint8_t*>(record.m_szTag));
    batch.AddWriteU16(PT_HARDWARE_REV, record.m_wHwRevision);
    batch.AddWriteBytes(PT_MODEL_NUMBER, 24, reinterpret_cast<const std::uint8_t*>(record.m_szModel));
    if (!RunBatch(batch)) {
        ReportFailure();
        return false;
    }
    return true;
}

bool COperationEngine::WriteProgramDate()
{
    UsePort();
    // The record takes today's date whether or not the device does.
    CQVXConfigurationRecord& record = Record();
    const std::tm today = CQVXConfigurationRecord::Today();
    // tm_mon counts from 0 and needs the 1 added; tm_year already counts from 1900, as the device
    // does, so 2012 is stored as 112.
    record.m_nProgDay = static_cast<std::uint8_t>(today.tm_mday);
    record.m_nProgMonth = static_cast<std::uint8_t>(today.tm_mon + 1);
    record.m_nProgYear = static_cast<std::uint8_t>(today.tm_year);
    const std::uint8_t date[3] = {record.m_nProgDay, record.m_nProgMonth, record.m_nProgYear};
    if (!ReportTransfer(Link().WriteBytes(PT_PROGRAM_DATE, 3, date))) {
        ReportFailure();
        return false;
    }
    return true;
}

// PLV 1 is at 0x0515, one past the base, unlike the channel points, whose base belongs to PLV 1.
// Both modules share m_abPLVIdentity, so use one identity before reading the other.
bool COperationEngine::ReadPLVIdentity(int plv)
{
    UsePort();
    if (!ReportTransfer(Link().ReadBytes(static_cast<Point>(PT_PLV_IDENTITY + plv), 7, m_abPLVIdentity))) {
        ReportFailure();
        return false;
    }
    m_bStatusValid = true;
    return true;
}
