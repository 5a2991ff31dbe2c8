// Members of COperationEngine: the device identity and PLV information
// commands, and the status texts of the panel and the channel fields.
#include "engine/COperationEngine.h"

#include "config/CQVXConfigurationRecord.h"
#include "config/HartCodes.h"
#include "engine/StatusTexts.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cstring>

namespace {

// The text of a fixed-size character field: it ends at its first zero byte.
wxString FieldText(const char* field, size_t size)
{
    // A field filled to its last byte holds no zero; the search then ends at field + size, so an
    // 8-character tag comes back whole without reading past it.
    const size_t length = std::find(field, field + size, '\0') - field;
    return wxString::From8BitData(field, length);
}

// Copies text padded with blanks into count characters of field.
void PutPadded(char* field, const wxString& text, size_t count)
{
    const wxCharBuffer bytes = text.To8BitData();
    // Longer text is cut at count. Shorter text keeps the blanks set below: "AB" in an 8-byte
    // field is followed by six blanks, and no terminating zero is written.
    const size_t length = std::min(count, std::strlen(bytes.data()));
    std::memset(field, ' ', count);
    std::memcpy(field, bytes.data(), length);
}

}  // namespace

// Edits a copy of the record's identity, so a cancelled dialog leaves the record untouched. An
// accepted one changes the record first, because the operation started at the end takes its values
// from there.
void COperationEngine::OnSetIdentity()
{
    CQVXConfigurationRecord& record = Record();
    CDeviceIdentity identity;
    identity.deviceId = static_cast<std::int32_t>(record.m_dwDeviceId);
    identity.tag = FieldText(record.m_szTag, 8);
    // The high byte is the major part and the low byte the minor: 0x0203 shows as 2 and 3.
    identity.hwMajor = static_cast<std::int16_t>(record.m_wHwRevision >> 8);
    identity.hwMinor = static_cast<std::int16_t>(record.m_wHwRevision & 0xFF);
    identity.model = FieldText(record.m_szModel, 23);
    if (!EditIdentity(identity))
        return;

    record.m_dwDeviceId = static_cast<std::uint32_t>(identity.deviceId);
    PutPadded(record.m_szTag, identity.tag, 8);
    // A minor part above 255 carries into the major byte.
    record.m_wHwRevision = static_cast<std::uint16_t>(identity.hwMajor * 256 + identity.hwMinor);
    // 23 characters of the model area; its 24th byte stays as it is.
    PutPadded(record.m_szModel, identity.model, 23);

    SetBusyIndication(true);
    StartOperation(OP_SET_IDENTITY, IDS_SETTING_IDENTITY);
}

// Runs its reads directly instead of as timer steps, so m_nOperation stays as it is and
// m_bReadingPLVInformation alone makes IsIdle false.
void COperationEngine::OnPLVInformation()
{
    // Busy while the reads run: no command may start transfers of its own
    // on the link meanwhile.
    m_bReadingPLVInformation = true;
    // Cleared before the reads, so a module skipped or failing this time does not pass for one
    // just read.
    m_bModuleIdentityRead[0] = m_bModuleIdentityRead[1] = false;
    SetBusyIndication(true);
    HistoryIdentityRead(true, false);
    wxString plv1, plv2;
    // PLVInformationText needs both results: the enables and the status bits. If the enables fail,
    // the status is not requested.
    const bool read = ReadPLVEnables() && ReadDeviceStatus();
    if (!read) {
        plv1 = plv2 = ResString(IDS_COMM_BAD);
    } else {
        plv1 = PLVInformationText(1);
        plv2 = PLVInformationText(2);
    }
    // Lowered before the history message and the result are shown, since the link reads are over
    // by then.
    m_bReadingPLVInformation = false;
    SetBusyIndication(false);
    HistoryIdentityRead(false, read);
    ShowPLVInformation(plv1, plv2);
}

wxString COperationEngine::PLVInformationText(int plv)
{
    // The cheap checks come first: a module that is disabled, or that the status reports as not
    // communicating, is never asked for its identity.
    if (PLVDisabled(plv) != 0)
        return ResString(IDS_PLV_DISABLED);
    const std::uint32_t noHart = plv == 1 ? 0x20000 : 0x80000;
    if (m_dwDeviceStatus & noHart)
        return wxString::Format(ResString(IDS_NO_PLV_COMMUNICATION), plv);
    if (!ReadPLVIdentity(plv))
        return ResString(IDS_COMM_BAD);
    // m_abPLVIdentity is one buffer for both modules, so the block is kept per module here and
    // must be formatted before the other module is read.
    std::copy(std::begin(m_abPLVIdentity), std::end(m_abPLVIdentity), m_abModuleIdentity[plv - 1]);
    m_bModuleIdentityRead[plv - 1] = true;
    return FormatPLVIdentity();
}

wxString COperationEngine::FormatPLVIdentity() const
{
    const std::uint8_t* b = m_abPLVIdentity;
    wxString text;
    text += wxString::Format("Manufacturer:\t\t%s\r\n", wxString::FromUTF8(ManufacturerName(b[0])));
    text += wxString::Format("Device:\t\t\t%s\r\n", wxString::FromUTF8(DeviceTypeName(b[0], b[1])));
    // Three bytes, highest first: 1, 2, 3 gives 65536 + 512 + 3 = 66051.
    text += wxString::Format("Device ID: \t\t%i\r\n", b[2] * 65536 + b[3] * 256 + b[4]);
    text += wxString::Format("Software Revision:\t\t%i\r\n", b[5]);
    // Only the upper five bits count: 0x2B gives 5.
    text += wxString::Format("Hardware Revision:\t\t%i\r\n", b[6] >> 3);
    return text;
}

void COperationEngine::ComposeStatusTexts()
{
    // The texts below are appended, so whatever the panel strings already hold stays in front of
    // them, and without a valid status they remain unchanged.
    if (!m_bStatusValid)
        return;
    const CQVXConfigurationRecord& record = Record();
    m_strDeviceStatus += DeviceStatusText(m_dwDeviceStatus);
    m_strPLV1Status += PLVStatusText(m_dwDeviceStatus, 1, record.m_bPLV1Disabled != 0);
    m_strPLV2Status += PLVStatusText(m_dwDeviceStatus, 2, record.m_bPLV2Disabled != 0);
}

wxString COperationEngine::ChannelText(int plv, int channel) const
{
    if (channel < 0 || channel >= 16)
        return wxString();
    const bool first = plv == 1;
    const CQVXConfigurationRecord& record = Record();
    const bool valid = first ? m_bPLV1ValuesValid : m_bPLV2ValuesValid;
    const bool disabled = (first ? record.m_bPLV1Disabled : record.m_bPLV2Disabled) != 0;
    // Blank rather than stale: the arrays may still hold values of an earlier read.
    if (!valid || disabled)
        return wxString();
    return ChannelFieldText((first ? m_wPLV1Status : m_wPLV2Status)[channel],
                            (first ? m_fPLV1Values : m_fPLV2Values)[channel]);
}
