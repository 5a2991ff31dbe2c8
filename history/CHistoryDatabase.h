// The history database: one SQLite file per user in WAL mode with a busy
// time-out, so the window and several qvx processes (and several threads of
// one) write side by side; its schema and the migrations from the first
// version on; the statements that record an operation and those that read
// the history back. Every statement is prepared with bound values. A method
// that fails answers false (or nothing) and leaves its reason in LastError();
// telling the user is the caller's affair.
#pragma once

#include "history/HistoryEntry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The schema this program writes.
constexpr int kHistorySchemaVersion = 2;

// What an operation's row says when it starts.
struct HistoryStart {
    HistoryOperation operation = HistoryOperation::Upload;
    std::int64_t started = 0;   // ms since the epoch, UTC
    std::string user;
    std::string host;
    std::int64_t pid = 0;
    std::string program;
    std::string version;
    unsigned comPort = 0;
    std::string portDevice;
};

// The device as an operation identified it; unknown parts stay as they are.
struct HistoryDeviceSeen {
    std::uint32_t deviceId = 0;
    std::optional<std::string> tag;
    int hwRevision = -1;
    int swRevision = -1;
    std::optional<std::string> model;
    std::optional<std::string> programmed;
};

struct HistoryFilter {
    std::optional<std::uint32_t> deviceId;
    std::optional<std::string> tag;   // the device's tag as last seen, trailing blanks ignored
    bool unidentified = false;        // only the operations that reached no device
    std::int64_t since = 0;           // ms since the epoch; 0: from the first
    bool withConfig = false;          // read the 26 bytes too
    bool newestFirst = false;
};

class CHistoryDatabase {
public:
    // Opens the file, making it (mode 0600) and its folder when missing, and
    // brings its schema up to date. A file that cannot be opened or fails
    // SQLite's quick check is moved aside beside itself, with the time in its
    // name, and a new one is made; `keptAs` then names the file kept. Null
    // when no database can be had (`error` says why); a file made by a newer
    // program is left alone.
    static std::unique_ptr<CHistoryDatabase> Open(const std::string& path, std::string& keptAs, std::string& error);
    ~CHistoryDatabase();
    CHistoryDatabase(const CHistoryDatabase&) = delete;
    CHistoryDatabase& operator=(const CHistoryDatabase&) = delete;

    const std::string& Path() const { return m_path; }
    int SchemaVersion();
    std::string LastError() const;

    // Recording. Begin answers the new row's id (0 on failure) and holds the
    // row's lock until Finish, so another process sees it in progress.
    std::int64_t Begin(const HistoryStart& start);
    bool SetDevice(std::int64_t row, const HistoryDeviceSeen& device, std::int64_t seen);
    bool SetConfig(std::int64_t row, const std::vector<std::uint8_t>& config);
    bool Finish(std::int64_t row, HistoryOutcome outcome, const std::string& reason, std::int64_t ended,
                bool deviceWritten);
    bool AcceptIncomplete(std::int64_t row);

    // Reading.
    std::vector<HistoryDevice> Devices();
    // Whether some operations reached no device (no reply, not a QVX).
    bool HasUnidentified();
    std::vector<HistoryEntry> Entries(const HistoryFilter& filter);
    std::optional<HistoryEntry> Entry(std::int64_t id);
    // The device's last download when it left the device incomplete and no
    // later entry accepted that; nothing otherwise.
    std::optional<HistoryEntry> IncompleteDownload(std::uint32_t deviceId);
    // Removes the operations started before `before` and the devices left
    // with none. Answers the operations removed, -1 on failure.
    long Prune(std::int64_t before);
    // Many rows in one transaction (the bench and the tests fill a database).
    bool Transaction(bool begin);

private:
    CHistoryDatabase() = default;
    // SQLITE_OK, or the failure with `damaged` set when the file is no database.
    int Connect(bool& damaged);
    bool Exec(const char* sql);
    // A write transaction of its own, unless one is open already.
    bool BeginWrite();
    bool EndWrite(bool ok);
    bool Migrate();
    std::int64_t DeviceRow(std::uint32_t deviceId, std::int64_t seen);
    void ReadEntries(void* statement, bool withConfig, std::vector<HistoryEntry>& into);
    HistoryOutcome Settle(std::int64_t id, const std::string& host, bool ended, HistoryOutcome stored);
    bool Fail(const char* what);

    sqlite3* m_db = nullptr;
    std::string m_path;
    std::string m_host;
    bool m_ownTransaction = false;
    int m_lockFd = -1;       // the rows' locks: one byte per row id
    mutable std::mutex m_mutex;
    std::string m_error;
};
