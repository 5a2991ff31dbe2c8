// The monitoring log's columns and file, and the engine's member that takes
// a sample of the cycle just read.
#include "engine/MonitorLog.h"

#include "config/CQVXConfigurationRecord.h"
#include "engine/COperationEngine.h"
#include "engine/StatusTexts.h"
#include "platform/ReplaceFile.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <wx/tokenzr.h>

#include <unistd.h>

namespace {

// Quotes a field that holds a separator, a quote or a line end.
wxString CsvField(const wxString& text)
{
    // Inner quotes are doubled before the outer pair is added: a "b" becomes "a ""b""". Other text
    // goes out unquoted.
    if (text.find_first_of(",\"\r\n") == wxString::npos)
        return text;
    wxString quoted = text;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

}  // namespace

// The mask 0xBE covers bits 1 to 5 and 7, so a status of 0x41 still counts as OK.
wxString ChannelStatusWords(std::uint16_t channelStatus)
{
    // The channel field's texts without the value the field shows when good.
    if ((channelStatus & 0xBE) == 0)
        return ResString(IDS_CLI_CHANNEL_OK);
    return OneLineText(ChannelFieldText(channelStatus, 0.0f));
}

wxString OneLineText(const wxString& text)
{
    wxString line;
    // This mode treats a run of delimiters as one, so "\r\n" yields no empty token. Lines of
    // blanks alone are dropped after trimming: "A\r\n \r\nB" becomes "A; B".
    wxStringTokenizer lines(text, "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        wxString part = lines.GetNextToken();
        part.Trim(true).Trim(false);
        if (part.empty())
            continue;
        if (!line.empty())
            line += "; ";
        line += part;
    }
    return line;
}

wxString IsoLocalTime(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[40] = {};
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // +0200 becomes +02:00.
    const std::string_view written(text);
    // Keeps the subtraction below from wrapping around when strftime returned nothing.
    if (written.size() < 5)
        return wxString::FromUTF8(text);
    const size_t minutes = written.size() - 2;
    return wxString::FromUTF8(std::string(written.substr(0, minutes)) + ":" + std::string(written.substr(minutes)));
}

// The order must match MonitorCsvRow: 4 leading columns, 2 x 16 x 2 for the channels and the
// error, 69 in all.
wxString MonitorCsvHeader()
{
    wxString header = "time,device status,PLV 1 status,PLV 2 status";
    for (int plv = 1; plv <= 2; ++plv)
        for (int k = 0; k < 16; ++k)
            header += wxString::Format(",PLV %d Ch %d,PLV %d Ch %d status", plv, k, plv, k);
    return header + ",error";
}

wxString MonitorCsvRow(const MonitorSample& sample)
{
    wxString row = IsoLocalTime(sample.time);
    row += "," + CsvField(sample.deviceStatus);
    row += "," + CsvField(sample.plvStatus[0]);
    row += "," + CsvField(sample.plvStatus[1]);
    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < 16; ++k) {
            // An unread module still gets two empty fields per channel, so the later columns stay
            // under their headings.
            if (!sample.read[m]) {
                row += ",,";
                continue;
            }
            // Formats with a decimal point in every locale; a decimal comma would split the
            // column. 1.5 is written as 1.500.
            row += "," + wxString::FromCDouble(static_cast<double>(sample.values[m][k]), 3);
            row += "," + CsvField(ChannelStatusWords(sample.status[m][k]));
        }
    return row + "," + CsvField(sample.error);
}

bool CMonitorCsvLog::Open(const std::string& path)
{
    // Ends a log still open, so one object can serve several files; the error is reset only
    // afterwards.
    Close();
    m_path = path;
    m_error = 0;
    m_fd = OpenStream(path, false, 0666);
    if (m_fd < 0) {
        m_error = errno;
        return false;
    }
    if (WriteLine(MonitorCsvHeader()))
        return true;
    // WriteLine has already stored the reason in m_error, and m_path is kept, so ErrorText can
    // still explain the failure.
    close(m_fd);
    m_fd = -1;
    return false;
}

bool CMonitorCsvLog::Append(const MonitorSample& sample)
{
    return m_fd >= 0 && WriteLine(MonitorCsvRow(sample));
}

bool CMonitorCsvLog::Close()
{
    // Closing twice does no harm: the second call repeats the result, as m_error lasts until the
    // next Open.
    if (m_fd < 0)
        return m_error == 0;
    // close can report a write error that surfaced late; an earlier error takes precedence.
    if (close(m_fd) != 0 && m_error == 0)
        m_error = errno;
    m_fd = -1;
    return m_error == 0;
}

std::string CMonitorCsvLog::ErrorText() const
{
    return WriteFailureReason(m_path, m_error);
}

bool CMonitorCsvLog::WriteLine(const wxString& line)
{
    // One write per row: the file is complete after every row.
    const wxScopedCharBuffer utf8 = line.utf8_str();
    std::string bytes(utf8.data(), utf8.length());
    bytes += "\r\n";
    const int err = WriteAll(m_fd, bytes.data(), bytes.size());
    // Only the first failure is kept. The file stays open, so a later row may succeed while Close
    // still returns false.
    if (err != 0 && m_error == 0)
        m_error = err;
    return err == 0;
}

// Builds the sample from the engine's members alone, without link traffic, so it must be called
// before the next cycle changes them.
MonitorSample COperationEngine::TakeMonitorSample(int shownPLV, const wxString& error) const
{
    MonitorSample sample;
    sample.time = std::time(nullptr);
    sample.error = OneLineText(error);
    const CQVXConfigurationRecord& record = Record();
    sample.statusValid = m_bStatusValid;
    // Without a valid status the three texts stay empty.
    if (m_bStatusValid) {
        sample.deviceStatus = OneLineText(DeviceStatusText(m_dwDeviceStatus));
        sample.plvStatus[0] = OneLineText(PLVStatusText(m_dwDeviceStatus, 1, record.m_bPLV1Disabled != 0));
        sample.plvStatus[1] = OneLineText(PLVStatusText(m_dwDeviceStatus, 2, record.m_bPLV2Disabled != 0));
    }
    // A module disabled in the record counts as unread even if its arrays still hold values.
    const bool valid[2] = {m_bPLV1ValuesValid && record.m_bPLV1Disabled == 0,
                           m_bPLV2ValuesValid && record.m_bPLV2Disabled == 0};
    for (int m = 0; m < 2; ++m) {
        // 3 stands for both modules.
        sample.read[m] = valid[m] && (shownPLV == m + 1 || shownPLV == 3) && error.empty();
        // Values are copied whether or not the module was read, so a user of the sample must check
        // read[m] first. With shownPLV 2, only read[1] can be true.
        for (int k = 0; k < 16; ++k) {
            sample.values[m][k] = (m == 0 ? m_fPLV1Values : m_fPLV2Values)[k];
            sample.status[m][k] = (m == 0 ? m_wPLV1Status : m_wPLV2Status)[k];
        }
    }
    return sample;
}
