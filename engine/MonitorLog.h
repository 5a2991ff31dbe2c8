// One monitoring cycle as a row of a log: local time, device and module
// status in words, the 16 values and status of each module read, and the
// error of a failed cycle. The command line's `monitor --csv` and the
// window's "Log to CSV..." write the same columns through CMonitorCsvLog.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

struct MonitorSample {
    std::time_t time = 0;
    bool statusValid = false;
    wxString deviceStatus;            // lines joined by "; "
    wxString plvStatus[2];
    bool read[2] = {false, false};    // whether this cycle read the module's channels
    float values[2][16] = {};
    std::uint16_t status[2][16] = {};
    wxString error;                   // empty for a cycle that succeeded
};

// The status texts of one channel in words: "OK" when no shown bit is set.
wxString ChannelStatusWords(std::uint16_t channelStatus);
// A multi-line panel text on one line, its lines joined by "; ".
wxString OneLineText(const wxString& text);
// Local time in ISO 8601 with the offset from UTC: 2026-05-04T13:02:01+02:00.
wxString IsoLocalTime(std::time_t time);

// The header row and one row, each without the line end.
wxString MonitorCsvHeader();
wxString MonitorCsvRow(const MonitorSample& sample);

// A CSV file of monitoring cycles: the header when it opens, one row per
// cycle flushed at once, so the file is complete after every row.
class CMonitorCsvLog {
public:
    CMonitorCsvLog() = default;
    ~CMonitorCsvLog() { Close(); }
    CMonitorCsvLog(const CMonitorCsvLog&) = delete;
    CMonitorCsvLog& operator=(const CMonitorCsvLog&) = delete;

    // Creates the file or empties it and writes the header; false when that
    // fails. Only a regular file is written: a FIFO, a device or a symbolic
    // link is refused at once, without waiting for a reader.
    bool Open(const std::string& path);
    bool IsOpen() const { return m_fd >= 0; }
    bool Append(const MonitorSample& sample);
    // False when a row could not be written completely.
    bool Close();
    const std::string& Path() const { return m_path; }
    // Why the first failure happened, in words (errno taken at the failing call).
    std::string ErrorText() const;

private:
    bool WriteLine(const wxString& line);

    int m_fd = -1;
    std::string m_path;
    int m_error = 0;
};
