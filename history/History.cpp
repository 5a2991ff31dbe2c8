/*
 * Keeps one history database for the process, opened on first need, and records operations in it.
 * Settings and database share one locked State, which Configure must fill before the first
 * operation. A recorder's Begin obtains a row id, Device, Config and AcceptIncomplete add to that
 * row, and Finish gives it up. While the id is 0 those calls do nothing, so callers need no check
 * of their own.
 */
#include "history/History.h"

#include "config/CQVXConfigurationRecord.h"
#include "platform/MessageBox.h"
#include "platform/UserFolders.h"
#include "ports/PortsFolder.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <wx/config.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <utility>

namespace history {
namespace {

// The mutex guards every other member. `tried` with a null `db` means there was no path or the
// open failed; Database() then answers null without trying again.
struct State {
    std::mutex mutex;
    Settings settings;
    std::unique_ptr<CHistoryDatabase> db;
    bool tried = false;   // an open was tried since the last Close
    std::string path;     // of that open
    bool told = false;    // a failure was told to the user
};

State& TheState()
{
    static State state;
    return state;
}

std::atomic<bool> g_incompleteFound{false};

void Tell(const wxString& text)
{
    ShowMessageBox(text.utf8_string(), QVX_APP_NAME, MB_OK | MB_ICONEXCLAMATION);
}

// Told once per process: later failures of the same history say nothing.
void TellFailureOnce(const wxString& text)
{
    State& s = TheState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.told)
            return;
        s.told = true;
    }
    Tell(text);
}

}  // namespace

std::string UserName()
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also answers 0 when the user has no entry, leaving the result null, so both are
    // checked; the numeric id then stands in for the name.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return found->pw_name;
    return std::to_string(getuid());
}

std::string HostName()
{
    // Zeroed, and passed one byte short, so a name that fills the buffer still ends in a null.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

void TellWriteFailure(const std::string& error)
{
    TellFailureOnce(FormatResString(IDS_HISTORY_WRITE_FAILED, wxString::FromUTF8(error)));
}

void Configure(const Settings& settings)
{
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().settings = settings;
}

Settings Current()
{
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().settings;
}

void ReadSettings(wxConfigBase& config, Settings& into)
{
    into.record = config.ReadBool("History/Record", true);
    const long days = config.ReadLong("History/Keep Days", 0);
    // Only 1 to 99999 days count: -5 and 100000 both become 0, which keeps everything. The bound
    // also makes the cast to int lossless.
    into.keepDays = days > 0 && days < 100000 ? static_cast<int>(days) : 0;
}

void WriteSettings(wxConfigBase& config, const Settings& settings)
{
    config.Write("History/Record", settings.record);
    config.Write("History/Keep Days", static_cast<long>(settings.keepDays));
}

std::string DatabasePath()
{
    return folders::Below(folders::DataHome(), "qvx-configuration/history.sqlite3");
}

CHistoryDatabase* Database()
{
    State& s = TheState();
    wxString notice;
    wxString failure;
    CHistoryDatabase* db = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        const std::string path = DatabasePath();
        // The user's folders changed (a test's fresh home): the file there.
        if (s.tried && path != s.path) {
            s.db.reset();
            s.tried = false;
            s.told = false;
        }
        if (!s.tried) {
            // Set before the outcome is known, so a failed open is not repeated at every
            // operation.
            s.tried = true;
            s.path = path;
            if (path.empty()) {
                failure = ResString(IDS_HISTORY_NO_HOME);
            } else {
                std::string keptAs;
                std::string error;
                s.db = CHistoryDatabase::Open(path, keptAs, error);
                if (!keptAs.empty())
                    notice = FormatResString(IDS_HISTORY_KEPT, wxString::FromUTF8(keptAs), wxString::FromUTF8(path));
                // Pruning follows a successful open, not each call. The day count is widened
                // before multiplying: 30 days are already 2592000000 ms, more than a 32-bit int
                // holds.
                if (!s.db)
                    failure = FormatResString(IDS_HISTORY_UNAVAILABLE, wxString::FromUTF8(path), wxString::FromUTF8(error));
                else if (s.settings.keepDays > 0)
                    s.db->Prune(NowMs() - std::int64_t(s.settings.keepDays) * 86400000);
            }
        }
        db = s.db.get();
    }
    // Told outside the lock: a box runs the event loop, which may record.
    if (!notice.empty())
        Tell(notice);
    // TellFailureOnce takes the same mutex, which is not recursive: called inside the block above,
    // it would lock against itself.
    if (!failure.empty())
        TellFailureOnce(failure);
    return db;
}

// State owns the database, so pointers that Database() handed out earlier are dead after this.
void Close()
{
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.db.reset();
    s.tried = false;
    s.told = false;
}

bool IncompleteFound()
{
    return g_incompleteFound;
}

void NoteIncompleteFound()
{
    g_incompleteFound = true;
}

std::string IncompleteText(const HistoryEntry& download)
{
    wxString from = wxString::FromUTF8(download.host);
    // Host "lab1", program "qvx" and user "ann" give "lab1 (qvx, ann)"; with both names empty the
    // host stands alone.
    if (!download.program.empty() || !download.user.empty())
        from += wxString::Format(" (%s, %s)", wxString::FromUTF8(download.program), wxString::FromUTF8(download.user));
    return FormatResString(IDS_HISTORY_INCOMPLETE, wxString::FromUTF8(LocalTimeText(download.started)), from)
        .utf8_string();
}

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace history

namespace {

// The setting is looked at first, so with recording off this opens or makes no database.
CHistoryDatabase* Recording()
{
    return history::Current().record ? history::Database() : nullptr;
}

}  // namespace

void COperationRecorder::Begin(HistoryOperation operation, unsigned comPort)
{
    m_row = 0;
    m_operation = operation;
    CHistoryDatabase* db = Recording();
    if (!db)
        return;
    const history::Settings settings = history::Current();
    HistoryStart start;
    start.operation = operation;
    start.started = history::NowMs();
    start.user = history::UserName();
    start.host = history::HostName();
    start.pid = getpid();
    start.program = settings.program;
    start.version = settings.version;
    start.comPort = comPort;
    start.portDevice = NameOfCom(PortsDirectory(), comPort);
    m_row = db->Begin(start);
    if (m_row == 0)
        history::TellWriteFailure(db->LastError());
}

void COperationRecorder::Device(const HistoryDeviceSeen& device)
{
    // The row decides here, not the setting: an operation begun while recording was on is still
    // completed after it is switched off.
    CHistoryDatabase* db = m_row ? history::Database() : nullptr;
    if (db && !db->SetDevice(m_row, device, history::NowMs()))
        history::TellWriteFailure(db->LastError());
}

void COperationRecorder::Config(const std::vector<std::uint8_t>& bytes)
{
    CHistoryDatabase* db = m_row ? history::Database() : nullptr;
    if (db && !db->SetConfig(m_row, bytes))
        history::TellWriteFailure(db->LastError());
}

void COperationRecorder::Finish(HistoryOutcome outcome, const std::string& reason, bool deviceWritten)
{
    CHistoryDatabase* db = m_row ? history::Database() : nullptr;
    // Given up even when the write fails, so a second Finish does nothing and the recorder is
    // ready for the next Begin.
    const std::int64_t row = std::exchange(m_row, 0);
    if (db && !db->Finish(row, outcome, reason, history::NowMs(), deviceWritten))
        history::TellWriteFailure(db->LastError());
}

std::optional<HistoryEntry> COperationRecorder::IncompleteDownload(std::uint32_t deviceId)
{
    // Needs no row, but answers nothing while recording is off, even if the database holds such a
    // download.
    CHistoryDatabase* db = Recording();
    return db ? db->IncompleteDownload(deviceId) : std::nullopt;
}

void COperationRecorder::AcceptIncomplete()
{
    CHistoryDatabase* db = m_row ? history::Database() : nullptr;
    if (db && !db->AcceptIncomplete(m_row))
        history::TellWriteFailure(db->LastError());
}
