// The monitoring log's columns and file, and the engine's member that takes
// a sample of the cycle just read.
#include "engine/MonitorLog.h"

#include "config/CQVXConfigurationRecord.h"
#include "engine/COperationEngine.h"
#include "engine/StatusTexts.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <cerrno>
#include <string>
#include <string_view>

#include <wx/tokenzr.h>

namespace {

// Quotes a field that holds a separator, a quote or a line end.
wxString CsvField(const wxString& text)
{
    if (text.find_first_of(",\"\r\n") == wxString::npos)
        return text;
    wxString quoted = text;
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

}  // namespace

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
    if (written.size() < 5)
        return wxString::FromUTF8(text);
    const size_t minutes = written.size() - 2;
    return wxString::FromUTF8(std::string(written.substr(0, minutes)) + ":" + std::string(written.substr(minutes)));
}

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
            if (!sample.read[m]) {
                row += ",,";
                continue;
            }
            row += "," + wxString::FromCDouble(static_cast<double>(sample.values[m][k]), 3);
            row += "," + CsvField(ChannelStatusWords(sample.status[m][k]));
        }
    return row + "," + CsvField(sample.error);
}

bool CMonitorCsvLog::Open(const std::string& path)
{
    Close();
    m_file = std::fopen(path.c_str(), "we");
    if (!m_file)
        return false;
    m_path = path;
    m_failed = false;
    if (WriteLine(MonitorCsvHeader()))
        return true;
    const int err = errno;
    std::fclose(m_file);
    m_file = nullptr;
    errno = err;
    return false;
}

bool CMonitorCsvLog::Append(const MonitorSample& sample)
{
    return m_file && WriteLine(MonitorCsvRow(sample));
}

bool CMonitorCsvLog::Close()
{
    if (!m_file)
        return !m_failed;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed && !m_failed;
}

bool CMonitorCsvLog::WriteLine(const wxString& line)
{
    const wxScopedCharBuffer utf8 = line.utf8_str();
    const bool written = std::fwrite(utf8.data(), 1, utf8.length(), m_file) == utf8.length() &&
                         std::fputs("\r\n", m_file) >= 0 && std::fflush(m_file) == 0;
    m_failed = m_failed || !written;
    return written;
}

MonitorSample COperationEngine::TakeMonitorSample(int shownPLV, const wxString& error) const
{
    MonitorSample sample;
    sample.time = std::time(nullptr);
    sample.error = OneLineText(error);
    const CQVXConfigurationRecord& record = Record();
    // A failed cycle's row says nothing of the status: what was read before
    // the failure is the last good cycle's, not this one's.
    sample.statusValid = m_bStatusValid && error.empty();
    if (sample.statusValid) {
        sample.deviceStatus = OneLineText(DeviceStatusText(m_dwDeviceStatus));
        sample.plvStatus[0] = OneLineText(PLVStatusText(m_dwDeviceStatus, 1, record.m_bPLV1Disabled != 0));
        sample.plvStatus[1] = OneLineText(PLVStatusText(m_dwDeviceStatus, 2, record.m_bPLV2Disabled != 0));
    }
    const bool valid[2] = {m_bPLV1ValuesValid && record.m_bPLV1Disabled == 0,
                           m_bPLV2ValuesValid && record.m_bPLV2Disabled == 0};
    for (int m = 0; m < 2; ++m) {
        // 3 stands for both modules.
        sample.read[m] = valid[m] && (shownPLV == m + 1 || shownPLV == 3) && error.empty();
        for (int k = 0; k < 16; ++k) {
            sample.values[m][k] = (m == 0 ? m_fPLV1Values : m_fPLV2Values)[k];
            sample.status[m][k] = (m == 0 ? m_wPLV1Status : m_wPLV2Status)[k];
        }
    }
    return sample;
}
