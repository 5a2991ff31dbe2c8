/*
 * Records operations run on devices in an SQLite file and reads them back, together with a table
 * of the devices seen. Open makes or replaces the file, Connect sets up and checks the connection,
 * and Migrate brings the schema up to date. A writer calls Begin for a row id, passes that id to
 * SetDevice and SetConfig, and ends with Finish; between Begin and Finish a lock on one byte of a
 * side file marks the row as live. Readers use that lock to tell running rows from abandoned ones.
 * One mutex guards the connection and the last error text.
 */
#include "history/CHistoryDatabase.h"

#include "platform/UserFolders.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Long enough for another process's few-statement transaction, even on a
// slow disk; short enough that a stuck writer is told, not waited on forever.
constexpr int kBusyTimeoutMs = 10000;

// Each migration takes the schema from the version before it to its own.
// The first makes the first version's tables from nothing, so every file,
// however old, goes through the same steps.
constexpr const char* kMigrations[] = {
    // 1: devices and their operations.
    "CREATE TABLE devices(id INTEGER PRIMARY KEY, device_id INTEGER NOT NULL UNIQUE,"
    " tag TEXT NOT NULL DEFAULT '', last_seen INTEGER NOT NULL);"
    "CREATE TABLE operations(id INTEGER PRIMARY KEY, device INTEGER REFERENCES devices(id),"
    " operation TEXT NOT NULL, started INTEGER NOT NULL, ended INTEGER, outcome TEXT,"
    " user TEXT NOT NULL DEFAULT '', config BLOB);",
    // 2: who ran it where, why it failed, the device's revisions, and the
    // indexes that keep a device's history fast.
    "ALTER TABLE devices ADD COLUMN hw_revision INTEGER;"
    "ALTER TABLE devices ADD COLUMN sw_revision INTEGER;"
    "ALTER TABLE devices ADD COLUMN model TEXT;"
    "ALTER TABLE devices ADD COLUMN programmed TEXT;"
    "ALTER TABLE devices ADD COLUMN first_seen INTEGER NOT NULL DEFAULT 0;"
    "UPDATE devices SET first_seen = COALESCE((SELECT MIN(started) FROM operations"
    " WHERE operations.device = devices.id), last_seen);"
    "ALTER TABLE operations ADD COLUMN reason TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE operations ADD COLUMN host TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE operations ADD COLUMN pid INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE operations ADD COLUMN program TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE operations ADD COLUMN version TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE operations ADD COLUMN com_port INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE operations ADD COLUMN port_device TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE operations ADD COLUMN device_written INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE operations ADD COLUMN accepted_incomplete INTEGER NOT NULL DEFAULT 0;"
    "CREATE INDEX operations_by_device ON operations(device, started);"
    "CREATE INDEX operations_by_time ON operations(started);",
};
// Entry n of the array lifts version n to n + 1, so a new migration goes at the end and the
// constant rises with it; a shipped entry must keep its meaning, since files already past it never
// run it again.
static_assert(std::size(kMigrations) == kHistorySchemaVersion);

// One prepared statement, finalized when it goes.
class Statement {
public:
    // A statement that does not compile leaves m_stmt null. Step then answers SQLITE_ERROR, so
    // callers may bind and run without a test of their own and still see the failure. Only the
    // first statement of sql is compiled; scripts of several go through Exec.
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    // Two copies would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }

    Statement& Bind(int index, std::int64_t value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& Bind(int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so temporaries such as the string
        // built around OperationName may die before the statement runs.
        sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindBlob(int index, const std::vector<std::uint8_t>& value)
    {
        // Empty is stored as NULL, and Blob turns NULL back into an empty vector, so "no
        // configuration" and "a configuration of no bytes" are the same thing here.
        if (value.empty())
            sqlite3_bind_null(m_stmt, index);
        else
            sqlite3_bind_blob(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindOptional(int index, const std::optional<std::string>& value)
    {
        // An absent value becomes NULL, which COALESCE(?n, column) in SetDevice reads as "keep
        // what is stored". An empty string that is present does overwrite.
        if (value)
            return Bind(index, *value);
        sqlite3_bind_null(m_stmt, index);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    // True only for a statement that yields no rows. One with RETURNING stops at SQLITE_ROW first
    // and would count as failed, which is why DeviceRow uses Step.
    bool Run() { return Step() == SQLITE_DONE; }

    // Columns count from 0, while Bind's parameters count from 1. NULL reads as 0 here, so where
    // the difference matters IsNull has to be asked first.
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const
    {
        // The text is fetched before its byte count because fetching may convert the value, and
        // the count has to be that of the converted text. Building from the count also keeps any
        // zero bytes inside it.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column))) : std::string();
    }
    std::vector<std::uint8_t> Blob(int column) const
    {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_stmt, column));
        return data ? std::vector<std::uint8_t>(data, data + sqlite3_column_bytes(m_stmt, column))
                    : std::vector<std::uint8_t>();
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::string HostName()
{
    // The zeroed buffer and the size less one keep the name terminated even when it is cut short,
    // which gethostname does not promise by itself.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

std::string Folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    // A bare file name lies in the current directory: "data/h.db" gives "data", "h.db" gives ".".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A name beside path that says when it was put aside and is not taken yet.
std::string AsideName(const std::string& path)
{
    // UTC, so the names sort by time whatever the time zone of the user.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".damaged-" + stamp;
    struct stat st {};
    // A second file put aside within the same second gets "-2" after the stamp, the next "-3".
    // lstat rather than stat, so a dangling symbolic link also counts as a name taken.
    for (int n = 2; lstat(aside.c_str(), &st) == 0; ++n)
        aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    return aside;
}

// Makes the file with mode 0600 when missing, and takes any wider mode away
// from one that is there: the history names users, hosts and devices.
int PrepareFile(const std::string& path)
{
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps the
    // open from hanging on something that is not a plain file. The checks and the mode change
    // below work on this descriptor, not on the path, so they concern the very file that was
    // opened.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return errno;
    struct stat st {};
    int err = 0;
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
        err = errno;
    ::close(fd);
    // The error was saved before close, which may change errno.
    return err;
}

// Connect turns extended result codes on, which carry the primary code in their low byte: 267, a
// kind of SQLITE_CORRUPT, is 0x10B, and its low byte is 11, SQLITE_CORRUPT itself. Busy,
// permission or disk errors are not damage and must not get a good file put aside.
bool IsDamage(int code)
{
    code &= 0xFF;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

}  // namespace

// Returns null with error set when no database can be had. If a damaged file was put aside and
// replaced, the result is a new, empty history, keptAs names the old file, and error still tells
// what was wrong with it; so success is judged by the pointer, not by an empty error.
std::unique_ptr<CHistoryDatabase> CHistoryDatabase::Open(const std::string& path, std::string& keptAs,
                                                         std::string& error)
{
    keptAs.clear();
    error.clear();
    if (const int err = folders::MakeFolders(Folder(path)); err != 0) {
        error = std::strerror(err);
        return nullptr;
    }
    // The second round exists only for the new file made after a damaged one was moved away; if
    // that fails too, nothing more is moved.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int err = PrepareFile(path); err != 0) {
            error = std::strerror(err);
            return nullptr;
        }
        std::unique_ptr<CHistoryDatabase> db(new CHistoryDatabase);
        db->m_path = path;
        db->m_host = HostName();
        bool damaged = false;
        const int code = db->Connect(damaged);
        if (code == SQLITE_OK)
            return db;
        // Connect can fail before it has written m_error, as when sqlite3_open_v2 refuses; the
        // code's general text serves then. The message has to be copied before the reset below
        // destroys its owner.
        error = db->m_error.empty() ? sqlite3_errstr(code) : db->m_error;
        // Closes the connection before the file is renamed, so SQLite no longer works on the file
        // or its journal while they move.
        db.reset();
        if (!damaged || attempt > 0)
            return nullptr;
        // Kept beside itself for whoever wants to look at it, with its
        // journal, and a new file made in its place.
        const std::string aside = AsideName(path);
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            error = std::strerror(errno);
            return nullptr;
        }
        // Results are ignored because these files often do not exist. One that does belongs to the
        // old database and must not stay beside the new one.
        for (const char* suffix : {"-wal", "-shm"})
            std::rename((path + suffix).c_str(), (aside + suffix).c_str());
        keptAs = aside;
    }
    return nullptr;
}

// Sets damaged only when the content of the file is at fault, which is what lets Open replace it.
// On any failure the half-built object is simply destroyed, and the destructor closes what was
// opened.
int CHistoryDatabase::Connect(bool& damaged)
{
    damaged = false;
    // No SQLITE_OPEN_CREATE: PrepareFile has already made the file with its mode, and SQLite takes
    // an empty file as a new database. NOMUTEX turns off SQLite's own locking of the connection,
    // so every method that touches m_db from outside must hold m_mutex.
    int code = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        damaged = IsDamage(code);
        return code;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    {
        // WAL lets readers and one writer at a time go on side by side.
        Statement mode(m_db, "PRAGMA journal_mode=WAL");
        // Opening does not yet read the file, so this is where one that is no database at all
        // usually shows.
        code = mode.Step();
        if (code != SQLITE_ROW) {
            damaged = IsDamage(sqlite3_extended_errcode(m_db));
            return Fail("opening"), code == SQLITE_DONE ? SQLITE_ERROR : code;
        }
        // SQLite does not report an error when it cannot switch to WAL; it answers with the mode
        // still in force.
        if (mode.Text(0) != "wal") {
            m_error = "the file cannot be used in WAL mode";
            return SQLITE_ERROR;
        }
    }
    // FULL syncs each commit, so a download's row is on disk before the
    // first write to the device, even across a power cut.
    if (!Exec("PRAGMA synchronous=FULL") || !Exec("PRAGMA foreign_keys=ON"))
        return SQLITE_ERROR;
    {
        Statement check(m_db, "PRAGMA quick_check");
        code = check.Step();
        if (code != SQLITE_ROW) {
            damaged = IsDamage(sqlite3_extended_errcode(m_db));
            return Fail("checking"), SQLITE_ERROR;
        }
        // A sound file gives the single row "ok"; otherwise each row names a problem, and the
        // first is enough for the message.
        if (check.Text(0) != "ok") {
            damaged = true;
            m_error = "damaged: " + check.Text(0);
            return SQLITE_CORRUPT;
        }
    }
    if (!Migrate()) {
        damaged = IsDamage(sqlite3_extended_errcode(m_db));
        return SQLITE_ERROR;
    }
    const std::string locks = m_path + ".locks";
    // A file apart from the database, so that a byte offset can simply be a row id and SQLite's
    // own locks stay out of it. Failing to open it does not fail the connection: the history still
    // works, but Begin then takes no lock and its rows read as unfinished until they end.
    m_lockFd = ::open(locks.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    return SQLITE_OK;
}

CHistoryDatabase::~CHistoryDatabase()
{
    // Statements live only inside methods, so none is left to keep the connection from closing.
    // Closing the lock file lets go of the rows this object never finished, which from then on
    // read as Unfinished.
    sqlite3_close(m_db);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::string CHistoryDatabase::LastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

// Always returns false, so a method can end in "Run() || Fail(...)". It takes the message of the
// latest SQLite call, so it has to come before another call replaces it, and the caller already
// holds m_mutex.
bool CHistoryDatabase::Fail(const char* what)
{
    m_error = std::string(what) + ": " + sqlite3_errmsg(m_db);
    return false;
}

bool CHistoryDatabase::BeginWrite()
{
    // Autocommit is off while a transaction opened through Transaction is running. SQLite does not
    // nest BEGIN, so the write then joins that one, and EndWrite leaves its commit to whoever
    // opened it. IMMEDIATE takes the write lock at the start, where the busy timeout applies,
    // rather than midway at the first write.
    m_ownTransaction = sqlite3_get_autocommit(m_db) != 0;
    return !m_ownTransaction || Exec("BEGIN IMMEDIATE");
}

bool CHistoryDatabase::EndWrite(bool ok)
{
    if (!m_ownTransaction)
        return ok;
    if (ok)
        return Exec("COMMIT");
    // A ROLLBACK that fails would put its own message over the one that explains the trouble.
    const std::string why = m_error;
    Exec("ROLLBACK");
    m_error = why;
    return false;
}

bool CHistoryDatabase::Exec(const char* sql)
{
    char* message = nullptr;
    // Runs every statement in the string, which the migrations depend on, and stops at the first
    // that fails.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    m_error = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    return false;
}

int CHistoryDatabase::SchemaVersion()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement version(m_db, "PRAGMA user_version");
    // -1 means the version could not be read; a file not yet migrated has 0.
    return version.Step() == SQLITE_ROW ? static_cast<int>(version.Int(0)) : -1;
}

bool CHistoryDatabase::Migrate()
{
    // Another process may be making the same file: the version is read and
    // raised inside one write transaction.
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    int version = -1;
    {
        Statement read(m_db, "PRAGMA user_version");
        if (read.Step() == SQLITE_ROW)
            version = static_cast<int>(read.Int(0));
    }
    // A schema this program does not know is refused without being marked as damage, so Open
    // leaves the file where it is.
    if (version > kHistorySchemaVersion) {
        Exec("ROLLBACK");
        m_error = "made by a newer version of the program (schema " + std::to_string(version) + ")";
        return false;
    }
    // The version is also the index of the next step: a new file at 0 runs both migrations, one at
    // 1 runs only kMigrations[1]. All steps share the transaction, so a failure leaves the old
    // schema whole.
    for (int step = std::max(version, 0); step < kHistorySchemaVersion; ++step) {
        if (!Exec(kMigrations[step])) {
            const std::string why = m_error;
            Exec("ROLLBACK");
            m_error = why;
            return false;
        }
    }
    if (version != kHistorySchemaVersion &&
        !Exec(("PRAGMA user_version=" + std::to_string(kHistorySchemaVersion)).c_str())) {
        Exec("ROLLBACK");
        return false;
    }
    return Exec("COMMIT");
}

// The mutex is held only for the BEGIN or COMMIT itself, not between them, so writes made on this
// object by other threads in the meantime become part of the same transaction.
bool CHistoryDatabase::Transaction(bool begin)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Exec(begin ? "BEGIN IMMEDIATE" : "COMMIT");
}

// Returns the new row's id, or 0 on failure. Device, end and outcome stay NULL until SetDevice and
// Finish fill them. start.host should be the name gethostname gives, since Settle compares it with
// m_host before it trusts the row's lock.
std::int64_t CHistoryDatabase::Begin(const HistoryStart& start)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement insert(m_db,
                     "INSERT INTO operations(operation, started, user, host, pid, program, version, com_port,"
                     " port_device) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.Bind(1, std::string(OperationName(start.operation)))
        .Bind(2, start.started)
        .Bind(3, start.user)
        .Bind(4, start.host)
        .Bind(5, start.pid)
        .Bind(6, start.program)
        .Bind(7, start.version)
        .Bind(8, static_cast<std::int64_t>(start.comPort))
        .Bind(9, start.portDevice);
    if (!insert.Run())
        return Fail("recording the start"), 0;
    // The id is that of the connection's last insert; holding m_mutex keeps another thread's
    // insert from coming between.
    const std::int64_t row = sqlite3_last_insert_rowid(m_db);
    // Held until the row is finished, or the process ends: a row with no
    // end and no lock was left by a writer that is gone.
    if (m_lockFd >= 0) {
        // The braces also zero l_pid, which the F_OFD commands require.
        struct flock hold {};
        hold.l_type = F_WRLCK;
        hold.l_whence = SEEK_SET;
        // Row 7 locks byte 7. A lock may lie beyond the end of the file, so nothing ever has to be
        // written to it.
        hold.l_start = row;
        hold.l_len = 1;
        fcntl(m_lockFd, F_OFD_SETLK, &hold);
    }
    return row;
}

// Finds or makes the device's row and returns its id, or 0 on failure. MAX keeps last_seen from
// going back: with 200 stored, a sighting at 150 leaves 200. first_seen is set on insert only.
// SQLite makes the change before it hands out the RETURNING row, so one step is enough.
std::int64_t CHistoryDatabase::DeviceRow(std::uint32_t deviceId, std::int64_t seen)
{
    Statement upsert(m_db,
                     "INSERT INTO devices(device_id, tag, first_seen, last_seen) VALUES(?1, '', ?2, ?2)"
                     " ON CONFLICT(device_id) DO UPDATE SET last_seen = MAX(last_seen, excluded.last_seen)"
                     " RETURNING id");
    upsert.Bind(1, static_cast<std::int64_t>(deviceId)).Bind(2, seen);
    return upsert.Step() == SQLITE_ROW ? upsert.Int(0) : 0;
}

// Stores what was learned of the device and ties the operation to it, all or nothing when no outer
// transaction is open. Only known values overwrite: a revision below 0 or an absent text keeps
// what is there, so a stored revision 3 survives a call with -1.
bool CHistoryDatabase::SetDevice(std::int64_t row, const HistoryDeviceSeen& device, std::int64_t seen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginWrite())
        return false;
    const std::int64_t deviceRow = DeviceRow(device.deviceId, seen);
    bool ok = deviceRow != 0;
    if (ok) {
        Statement update(m_db,
                         "UPDATE devices SET tag = COALESCE(?2, tag),"
                         " hw_revision = CASE WHEN ?3 >= 0 THEN ?3 ELSE hw_revision END,"
                         " sw_revision = CASE WHEN ?4 >= 0 THEN ?4 ELSE sw_revision END,"
                         " model = COALESCE(?5, model), programmed = COALESCE(?6, programmed) WHERE id = ?1");
        update.Bind(1, deviceRow)
            .BindOptional(2, device.tag)
            .Bind(3, static_cast<std::int64_t>(device.hwRevision))
            .Bind(4, static_cast<std::int64_t>(device.swRevision))
            .BindOptional(5, device.model)
            .BindOptional(6, device.programmed);
        Statement link(m_db, "UPDATE operations SET device = ?1 WHERE id = ?2");
        link.Bind(1, deviceRow).Bind(2, row);
        ok = update.Run() && link.Run();
    }
    if (!ok)
        Fail("recording the device");
    return EndWrite(ok);
}

bool CHistoryDatabase::SetConfig(std::int64_t row, const std::vector<std::uint8_t>& config)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE operations SET config = ?1 WHERE id = ?2");
    update.BindBlob(1, config).Bind(2, row);
    return update.Run() || Fail("recording the configuration");
}

bool CHistoryDatabase::Finish(std::int64_t row, HistoryOutcome outcome, const std::string& reason,
                              std::int64_t ended, bool deviceWritten)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db,
                     "UPDATE operations SET ended = ?1, outcome = ?2, reason = ?3, device_written = ?4 WHERE id = ?5");
    update.Bind(1, ended)
        .Bind(2, std::string(OutcomeName(outcome)))
        .Bind(3, reason)
        .Bind(4, deviceWritten ? 1 : 0)
        .Bind(5, row);
    // The end is written before the lock is released; the other way round, a reader in between
    // would find neither and take the row for abandoned. The lock goes even when the update
    // failed, since the operation is no longer running.
    const bool ok = update.Run() || Fail("recording the end");
    if (m_lockFd >= 0) {
        struct flock release {};
        release.l_type = F_UNLCK;
        release.l_whence = SEEK_SET;
        release.l_start = row;
        release.l_len = 1;
        fcntl(m_lockFd, F_OFD_SETLK, &release);
    }
    return ok;
}

// The mark counts for IncompleteDownload only on a row of the same device with a higher id than
// the download it excuses.
bool CHistoryDatabase::AcceptIncomplete(std::int64_t row)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement update(m_db, "UPDATE operations SET accepted_incomplete = 1 WHERE id = ?1");
    update.Bind(1, row);
    return update.Run() || Fail("recording the acceptance");
}

std::vector<HistoryDevice> CHistoryDatabase::Devices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<HistoryDevice> devices;
    Statement select(m_db,
                     "SELECT id, device_id, tag, hw_revision, sw_revision, model, programmed, first_seen, last_seen"
                     " FROM devices ORDER BY last_seen DESC, id DESC");
    while (select.Step() == SQLITE_ROW) {
        HistoryDevice d;
        d.row = select.Int(0);
        d.deviceId = static_cast<std::uint32_t>(select.Int(1));
        d.tag = select.Text(2);
        // -1 stands for a revision never learned, the same sign SetDevice takes as "unknown".
        d.hwRevision = select.IsNull(3) ? -1 : static_cast<int>(select.Int(3));
        d.swRevision = select.IsNull(4) ? -1 : static_cast<int>(select.Int(4));
        d.model = select.Text(5);
        d.programmed = select.Text(6);
        d.firstSeen = select.Int(7);
        d.lastSeen = select.Int(8);
        devices.push_back(std::move(d));
    }
    return devices;
}

bool CHistoryDatabase::HasUnidentified()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A row has no device until SetDevice succeeds, so these are operations that never got as far
    // as identifying one.
    Statement select(m_db, "SELECT 1 FROM operations WHERE device IS NULL LIMIT 1");
    return select.Step() == SQLITE_ROW;
}

// Decides what a reader is told about a row: the stored outcome if it ended, otherwise InProgress
// or Unfinished depending on the writer's lock. Whatever cannot be determined counts as
// Unfinished.
HistoryOutcome CHistoryDatabase::Settle(std::int64_t id, const std::string& host, bool ended, HistoryOutcome stored)
{
    if (ended)
        return stored;
    // No end: in progress while its writer, on this host, still holds the
    // row's lock; a lock of another host cannot be seen from here.
    if (host != m_host)
        return HistoryOutcome::Unfinished;
    // A fresh descriptor is needed, because m_lockFd never conflicts with its own locks and would
    // miss rows begun by this very object. Closing it again does no harm: open file description
    // locks belong to the descriptor they were taken through, while ordinary POSIX locks of the
    // process would all be dropped by this close.
    const int fd = ::open((m_path + ".locks").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return HistoryOutcome::Unfinished;
    struct flock probe {};
    // A read lock conflicts with the writer's exclusive one but not with other readers. GETLK only
    // asks: it sets l_type to F_UNLCK when nothing stands in the way, and otherwise describes the
    // lock that does.
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = id;
    probe.l_len = 1;
    const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held ? HistoryOutcome::InProgress : HistoryOutcome::Unfinished;
}

// The statement is passed as void* because its class is local to this file; it must point to a
// Statement. Column numbers follow kEntryColumns, 0 to 16, with the configuration or NULL as 17,
// so a change to one has to be made in the other.
void CHistoryDatabase::ReadEntries(void* statement, bool withConfig, std::vector<HistoryEntry>& into)
{
    auto& select = *static_cast<Statement*>(statement);
    while (select.Step() == SQLITE_ROW) {
        HistoryEntry e;
        e.id = select.Int(0);
        // An operation name that is not recognised reads as Upload; an unknown outcome stays
        // Unfinished.
        e.operation = OperationFromName(select.Text(1)).value_or(HistoryOperation::Upload);
        const std::string outcome = select.Text(2);
        HistoryOutcome stored = HistoryOutcome::Unfinished;
        for (HistoryOutcome o : {HistoryOutcome::Done, HistoryOutcome::Failed, HistoryOutcome::Stopped})
            if (outcome == OutcomeName(o))
                stored = o;
        e.reason = select.Text(3);
        e.started = select.Int(4);
        e.ended = select.IsNull(5) ? 0 : select.Int(5);
        // The outer join gives NULL for an operation without a device: deviceId stays unset and
        // the tag is empty.
        if (!select.IsNull(6))
            e.deviceId = static_cast<std::uint32_t>(select.Int(6));
        e.tag = select.Text(7);
        e.user = select.Text(8);
        e.host = select.Text(9);
        e.pid = select.Int(10);
        e.program = select.Text(11);
        e.version = select.Text(12);
        e.comPort = static_cast<unsigned>(select.Int(13));
        e.portDevice = select.Text(14);
        e.deviceWritten = select.Int(15) != 0;
        e.acceptedIncomplete = select.Int(16) != 0;
        if (withConfig)
            e.config = select.Blob(17);
        // A row counts as ended when it has an outcome; Finish writes outcome and end time in one
        // update.
        e.outcome = Settle(e.id, e.host, !select.IsNull(2), stored);
        into.push_back(std::move(e));
    }
}

namespace {

// Ends in a comma: the query that uses it must add one more column, the configuration or NULL,
// before its FROM.
constexpr char kEntryColumns[] =
    "SELECT o.id, o.operation, o.outcome, o.reason, o.started, o.ended, d.device_id, d.tag, o.user, o.host,"
    " o.pid, o.program, o.version, o.com_port, o.port_device, o.device_written, o.accepted_incomplete, ";

}  // namespace

std::vector<HistoryEntry> CHistoryDatabase::Entries(const HistoryFilter& filter)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The clauses present differ; their values are always bound.
    std::string sql = std::string(kEntryColumns) + (filter.withConfig ? "o.config" : "NULL") +
                      " FROM operations o LEFT JOIN devices d ON d.id = o.device WHERE o.started >= ?1";
    // For a device that is not in the table the subquery is NULL, and comparing with NULL matches
    // no row.
    if (filter.deviceId)
        sql += " AND o.device = (SELECT id FROM devices WHERE device_id = ?2)";
    if (filter.unidentified)
        sql += " AND o.device IS NULL";
    // Trailing spaces do not count on either side, so "AB" finds a tag stored as "AB  ".
    if (filter.tag)
        sql += " AND o.device IN (SELECT id FROM devices WHERE rtrim(tag) = rtrim(?3))";
    // The id settles the order of operations started at the same time.
    sql += filter.newestFirst ? " ORDER BY o.started DESC, o.id DESC" : " ORDER BY o.started, o.id";
    Statement select(m_db, sql.c_str());
    select.Bind(1, filter.since);
    // The numbers in the SQL are fixed, so the tag is always parameter 3, even when the clause
    // with ?2 is left out.
    if (filter.deviceId)
        select.Bind(2, static_cast<std::int64_t>(*filter.deviceId));
    if (filter.tag)
        select.Bind(3, *filter.tag);
    std::vector<HistoryEntry> entries;
    if (!select)
        return Fail("reading the history"), entries;
    ReadEntries(&select, filter.withConfig, entries);
    return entries;
}

std::optional<HistoryEntry> CHistoryDatabase::Entry(std::int64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string sql =
        std::string(kEntryColumns) + "o.config FROM operations o LEFT JOIN devices d ON d.id = o.device WHERE o.id = ?1";
    Statement select(m_db, sql.c_str());
    select.Bind(1, id);
    std::vector<HistoryEntry> entries;
    ReadEntries(&select, true, entries);
    if (entries.empty())
        return std::nullopt;
    return entries.front();
}

// Gives the device's newest download if it left the device incomplete and nobody has accepted that
// since. With download 10 incomplete, an accepted row 12 silences it; a later incomplete download
// 15 is reported again, because 12 is not above 15.
std::optional<HistoryEntry> CHistoryDatabase::IncompleteDownload(std::uint32_t deviceId)
{
    std::int64_t last = 0;
    std::int64_t deviceRow = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Statement select(m_db,
                         "SELECT o.id, o.device FROM operations o JOIN devices d ON d.id = o.device"
                         " WHERE d.device_id = ?1 AND o.operation = 'download' ORDER BY o.id DESC LIMIT 1");
        select.Bind(1, static_cast<std::int64_t>(deviceId));
        if (select.Step() != SQLITE_ROW)
            return std::nullopt;
        last = select.Int(0);
        deviceRow = select.Int(1);
    }
    // Entry takes m_mutex itself, and a std::mutex must not be locked twice by one thread, so the
    // block above has to release it first and it is taken anew below.
    std::optional<HistoryEntry> entry = Entry(last);
    if (!entry || !LeavesIncomplete(*entry))
        return std::nullopt;
    std::lock_guard<std::mutex> lock(m_mutex);
    Statement accepted(m_db, "SELECT 1 FROM operations WHERE device = ?1 AND accepted_incomplete = 1 AND id > ?2");
    accepted.Bind(1, deviceRow).Bind(2, last);
    if (accepted.Step() == SQLITE_ROW)
        return std::nullopt;
    return entry;
}

// Returns the number of operations removed, or -1. Devices left without any operation go too, in
// the same transaction.
long CHistoryDatabase::Prune(std::int64_t before)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!BeginWrite())
        return -1;
    Statement remove(m_db, "DELETE FROM operations WHERE started < ?1");
    remove.Bind(1, before);
    const bool removed = remove.Run();
    // Read at once, since the next DELETE replaces the count with its own.
    const long count = removed ? static_cast<long>(sqlite3_changes(m_db)) : -1;
    // Without the IS NOT NULL, a single operation that has no device would make NOT IN yield NULL
    // for every unmatched device, and none would be deleted. Operations go first, so this sees
    // only those that remain.
    Statement orphans(m_db,
                      "DELETE FROM devices WHERE id NOT IN (SELECT device FROM operations WHERE device IS NOT NULL)");
    const bool ok = removed && orphans.Run();
    if (!ok)
        Fail("pruning the history");
    return EndWrite(ok) ? count : -1;
}
