// The process's history: where the database lives, whether this program
// keeps one (the window and qvx switch it on; a process that never does
// records nothing), the one open database shared by every thread, and
// COperationRecorder, through which the engine records each operation. The
// history never makes an operation fail: a failure is told once per process
// and the operation goes on without it.
#pragma once

#include "history/CHistoryDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class wxConfigBase;

namespace history {

struct Settings {
    bool record = false;          // off until a program switches it on
    int keepDays = 0;             // 0: forever
    bool acceptIncomplete = false;   // qvx --accept-incomplete
    std::string program;          // "qvx-configuration" or "qvx"
    std::string version;
};

// Before the first operation; the database is opened (and pruned) when the
// first operation is recorded or the history is read.
void Configure(const Settings& settings);
Settings Current();

// [History] "Record" (1/0) and "Keep Days" of the program's settings file,
// over the values in `into`; and back.
void ReadSettings(wxConfigBase& config, Settings& into);
void WriteSettings(wxConfigBase& config, const Settings& settings);

// $XDG_DATA_HOME/qvx-configuration/history.sqlite3; "" with no home.
std::string DatabasePath();
// The open database, or null when there is none (told once). Opened at the
// first call; reading works whether or not recording is on.
CHistoryDatabase* Database();
// Closes it; the next call opens it again (tests, and a changed path).
void Close();

// A device reached whose last download never finished was found; qvx ends
// with status 4 when it was.
bool IncompleteFound();
void NoteIncompleteFound();

// The message for a download that did not finish, in the window's words.
std::string IncompleteText(const HistoryEntry& download);

// Milliseconds since the epoch, UTC, now.
std::int64_t NowMs();

// Who and where, as a row records them.
std::string UserName();
std::string HostName();
// Tells a failed write once per process.
void TellWriteFailure(const std::string& error);

}  // namespace history

// One engine's recording: at most one operation at a time. Every call does
// nothing when the history is off or cannot be had.
class COperationRecorder {
public:
    // Starts a row for an operation on COM `comPort`.
    void Begin(HistoryOperation operation, unsigned comPort);
    bool Active() const { return m_row != 0; }
    HistoryOperation Operation() const { return m_operation; }
    void Device(const HistoryDeviceSeen& device);
    void Config(const std::vector<std::uint8_t>& bytes);
    void Finish(HistoryOutcome outcome, const std::string& reason, bool deviceWritten);
    // The device's last download, when it left the device incomplete and
    // nothing since accepted it.
    std::optional<HistoryEntry> IncompleteDownload(std::uint32_t deviceId);
    // Records that this operation accepted the device as it is.
    void AcceptIncomplete();

private:
    std::int64_t m_row = 0;
    HistoryOperation m_operation = HistoryOperation::Upload;
};
