// The history database on files of the test's own: what a recorded
// operation reads back as, a row whose writer is gone, the download that
// leaves a device incomplete, a damaged file moved aside, a first-version
// file migrated, and many writers at once.
#include "history/CHistoryDatabase.h"
#include "history/HistoryCsv.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

// Drives CHistoryDatabase through its public calls against a real SQLite file in a temporary
// folder that each test gets for itself. Data mostly takes one path: Begin opens a row, SetDevice
// and SetConfig attach what was seen, Finish closes it, and Entry, Entries, Devices and
// IncompleteDownload then show what was kept. SetUp has to fill in folder and path before a helper
// can open a database. Several tests hold two connections, or close and reopen one, because the
// outcome read for a row without an end depends on whether its writer still holds it.
class HistoryDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/qvx-history-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Neither folder below the temporary one exists yet, so opening the database has to create
        // both.
        path = folder + "/data/qvx-configuration/history.sqlite3";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Opens the test's file and expects nothing to have been moved aside. It returns a value, so
    // gtest's ASSERT macros cannot be used here; a failed open comes back as null and callers
    // check for it before use.
    std::unique_ptr<CHistoryDatabase> OpenDb()
    {
        std::string kept, error;
        auto db = CHistoryDatabase::Open(path, kept, error);
        EXPECT_TRUE(db) << error;
        EXPECT_EQ(kept, "");
        return db;
    }

    // Describes an operation begun by this very process. The host has to be the real one, because
    // a row naming another host reads back as unfinished even while its writer lives.
    static HistoryStart Start(HistoryOperation operation, std::int64_t at = 1000)
    {
        HistoryStart s;
        s.operation = operation;
        s.started = at;
        s.user = "tech";
        s.host = HostName();
        s.pid = getpid();
        s.program = "qvx";
        s.version = "1.0.0";
        s.comPort = 3;
        s.portDevice = "/dev/pts/7";
        return s;
    }

    static std::string HostName()
    {
        // gethostname need not terminate a name it cuts short; the zeroed buffer and the length of
        // one less keep a final null in place.
        char name[256] = {};
        gethostname(name, sizeof name - 1);
        return name;
    }

    // A finished operation on `deviceId`; answers its row.
    static std::int64_t Record(CHistoryDatabase& db, HistoryOperation operation, std::uint32_t deviceId,
                               HistoryOutcome outcome, bool written = false, std::int64_t at = 1000)
    {
        // Runs the whole life of a row: begin, name the device, finish ten after the start with no
        // reason. The expectations do not stop the helper, so the row id is returned even when a
        // step fails.
        const std::int64_t row = db.Begin(Start(operation, at));
        HistoryDeviceSeen seen;
        seen.deviceId = deviceId;
        EXPECT_TRUE(db.SetDevice(row, seen, at));
        EXPECT_TRUE(db.Finish(row, outcome, "", at + 10, written));
        return row;
    }

    std::string folder;
    std::string path;
};

HistoryFilter ForDevice(std::uint32_t deviceId, bool withConfig = false)
{
    HistoryFilter filter;
    filter.deviceId = deviceId;
    filter.withConfig = withConfig;
    return filter;
}

HistoryDeviceSeen Seen(std::uint32_t deviceId)
{
    HistoryDeviceSeen seen;
    seen.deviceId = deviceId;
    return seen;
}

// A pattern in which neighbouring bytes differ: 1, 8, 15, 22, 29 and so on, wrapping past 255
// (index 37 gives 260, stored as 4). Bytes that were shifted, cut or zeroed in storage would not
// compare equal.
std::vector<std::uint8_t> Bytes()
{
    std::vector<std::uint8_t> bytes(kConfigBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

TEST_F(HistoryDatabaseTest, AnOperationReadsBackWithItsDeviceBytesAndOutcome)
{
    auto db = OpenDb();
    ASSERT_TRUE(db);
    // A newly made file already carries the current schema version, with no migration needed
    // first.
    EXPECT_EQ(db->SchemaVersion(), kHistorySchemaVersion);
    const std::int64_t row = db->Begin(Start(HistoryOperation::Download, 5000));
    ASSERT_GT(row, 0);
    HistoryDeviceSeen seen;
    seen.deviceId = 117;
    seen.tag = "QVX-0117";
    seen.hwRevision = 0x0205;
    seen.programmed = "2026-03-05";
    ASSERT_TRUE(db->SetDevice(row, seen, 5000));
    ASSERT_TRUE(db->SetConfig(row, Bytes()));
    ASSERT_TRUE(db->Finish(row, HistoryOutcome::Failed, "writing the alarms", 6000, true));

    const std::optional<HistoryEntry> e = db->Entry(row);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->operation, HistoryOperation::Download);
    EXPECT_EQ(e->outcome, HistoryOutcome::Failed);
    EXPECT_EQ(e->reason, "writing the alarms");
    EXPECT_EQ(e->started, 5000);
    EXPECT_EQ(e->ended, 6000);
    EXPECT_EQ(e->deviceId, 117u);
    EXPECT_EQ(e->tag, "QVX-0117");
    EXPECT_EQ(e->user, "tech");
    EXPECT_EQ(e->program, "qvx");
    EXPECT_EQ(e->comPort, 3u);
    EXPECT_EQ(e->portDevice, "/dev/pts/7");
    EXPECT_EQ(e->config, Bytes());
    EXPECT_TRUE(e->deviceWritten);

    // The hardware revision and programming date given to SetDevice are read back from the device
    // list, not from the operation's entry.
    const std::vector<HistoryDevice> devices = db->Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].deviceId, 117u);
    EXPECT_EQ(devices[0].hwRevision, 0x0205);
    EXPECT_EQ(devices[0].programmed, "2026-03-05");

    // Only the user may read it: it names users, hosts and devices.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder + "/data/qvx-configuration").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The export quotes what needs it and keeps the bytes.
    const std::string csv = HistoryCsv(db->Entries(ForDevice(117, true)));
    EXPECT_THAT(csv, HasSubstr(",download,failed,writing the alarms,117,QVX-0117,tech,"));
    // The bytes are exported as upper-case hex without separators: 1, 8, 15, 22, 29 become
    // 01080F161D.
    EXPECT_THAT(csv, HasSubstr(",01080F161D"));
}

TEST_F(HistoryDatabaseTest, ARowWithNoEndIsInProgressWhileItsWriterLivesAndUnfinishedOnceItIsGone)
{
    auto reader = OpenDb();
    ASSERT_TRUE(reader);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Another process, killed in the middle of its operation.
        std::string kept, error;
        // The child opens a connection of its own, since an SQLite connection must not be carried
        // across a fork. It leaves by _exit, so the inherited reader is never destroyed in the
        // child.
        auto db = CHistoryDatabase::Open(path, kept, error);
        const std::int64_t row = db ? db->Begin(Start(HistoryOperation::Download)) : 0;
        if (write(ready[1], &row, sizeof row) != sizeof row)
            _exit(1);
        // Keeps the child alive with its database open, so the row stays held until the parent
        // kills it.
        pause();
        _exit(0);
    }
    std::int64_t row = 0;
    // Blocks until the child has sent its row id, so the row exists before the parent looks at it.
    // An id of 0 means the child could not open the database.
    ASSERT_EQ(read(ready[0], &row, sizeof row), static_cast<ssize_t>(sizeof row));
    ASSERT_GT(row, 0);
    EXPECT_EQ(reader->Entry(row)->outcome, HistoryOutcome::InProgress);
    // SIGKILL cannot be caught, so the child gets no chance to finish its row or close the
    // database.
    kill(writer, SIGKILL);
    // Waiting makes sure the process is really gone, and its locks with it, before the next read.
    // Nothing writes to the row in between: the change from in progress to unfinished is worked
    // out on reading.
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(reader->Entry(row)->outcome, HistoryOutcome::Unfinished);
    close(ready[0]);
    close(ready[1]);

    // A row written on another host cannot be seen held from here.
    HistoryStart elsewhere = Start(HistoryOperation::Download);
    elsewhere.host = "another-host";
    // This process began the row and is still running, yet it reads as unfinished because of the
    // host name alone.
    const std::int64_t remote = reader->Begin(elsewhere);
    EXPECT_EQ(reader->Entry(remote)->outcome, HistoryOutcome::Unfinished);
}

TEST_F(HistoryDatabaseTest, TheLastDownloadTellsWhetherTheDeviceMayHoldAnIncompleteConfiguration)
{
    struct Case {
        const char* name;
        HistoryOutcome outcome;
        bool written;
        bool incomplete;
    };
    const Case cases[] = {
        {"done", HistoryOutcome::Done, false, false},
        {"stopped after the flag", HistoryOutcome::Stopped, true, true},
        {"stopped before any write", HistoryOutcome::Stopped, false, false},
        {"failed after the flag", HistoryOutcome::Failed, true, true},
        {"failed at the device check", HistoryOutcome::Failed, false, false},
    };
    auto db = OpenDb();
    ASSERT_TRUE(db);
    // Raised before each case, so the cases use devices 101 to 105 and no download can affect
    // another case's answer. The later steps use 200, outside that range.
    std::uint32_t device = 100;
    for (const Case& c : cases) {
        ++device;
        // Uploads stand before and after the download, so the search has to look past a newer
        // upload to find the last download.
        Record(*db, HistoryOperation::Upload, device, HistoryOutcome::Done);
        const std::int64_t download = Record(*db, HistoryOperation::Download, device, c.outcome, c.written);
        Record(*db, HistoryOperation::Upload, device, HistoryOutcome::Done);
        const std::optional<HistoryEntry> found = db->IncompleteDownload(device);
        EXPECT_EQ(found.has_value(), c.incomplete) << c.name;
        if (found) {
            EXPECT_EQ(found->id, download) << c.name;
        }
    }

    // Killed part-way (no end, no writer): incomplete until a later
    // complete download, or an operation that accepted it.
    const std::int64_t killed = db->Begin(Start(HistoryOperation::Download));
    ASSERT_TRUE(db->SetDevice(killed, Seen(200), 1000));
    // This process still holds the row: in progress, not incomplete.
    EXPECT_FALSE(db->IncompleteDownload(200));
    // The lock goes with its holder, as a killed writer's does.
    db.reset();
    // The old connection was reset first on purpose. Assigning directly would open the new one
    // while the old still held the row.
    db = OpenDb();
    ASSERT_TRUE(db->IncompleteDownload(200));
    EXPECT_EQ(db->IncompleteDownload(200)->outcome, HistoryOutcome::Unfinished);
    EXPECT_FALSE(db->IncompleteDownload(201));   // a device with no download
    const std::int64_t accepting = Record(*db, HistoryOperation::Upload, 200, HistoryOutcome::Done);
    // Acceptance is recorded on the later operation's row, not on the download it accepts.
    ASSERT_TRUE(db->AcceptIncomplete(accepting));
    EXPECT_FALSE(db->IncompleteDownload(200));
    // An acceptance covers what came before it. A newer download that stops after writing makes
    // the device incomplete again, and the complete one below clears it.
    Record(*db, HistoryOperation::Download, 200, HistoryOutcome::Stopped, true);
    EXPECT_TRUE(db->IncompleteDownload(200));
    Record(*db, HistoryOperation::Download, 200, HistoryOutcome::Done);
    EXPECT_FALSE(db->IncompleteDownload(200));
}

TEST_F(HistoryDatabaseTest, ADamagedFileIsKeptBesideItselfAndANewOneMade)
{
    struct Damage {
        const char* name;
        std::function<void(const std::string&)> apply;
    };
    const Damage damages[] = {
        {"random bytes",
         [](const std::string& file) {
             // A fixed seed gives the same damage on every run.
             std::mt19937 random(27);
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             for (int i = 0; i < 64 * 1024; ++i)
                 out.put(static_cast<char>(random()));
         }},
        {"truncated", [](const std::string& file) {
             // Keeps the first third, so the file still begins as a database but has lost its
             // later pages.
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 3);
         }},
    };
    for (const Damage& d : damages) {
        // Each case starts without the files of the one before, including the copy that was kept
        // aside.
        std::filesystem::remove_all(folder + "/data");
        {
            auto db = OpenDb();
            ASSERT_TRUE(db);
            // Enough rows for several pages, so a cut loses some of them.
            db->Transaction(true);
            for (int i = 0; i < 3000; ++i)
                Record(*db, HistoryOperation::Upload, static_cast<std::uint32_t>(i % 50), HistoryOutcome::Done);
            // Ends the transaction that groups the 3000 rows. The scope closes the connection
            // right after, so the damage is done to a file nobody has open.
            db->Transaction(false);
        }
        d.apply(path);
        // Measured before opening, because Open moves the damaged file away and puts a new one at
        // the same path.
        const auto damagedSize = std::filesystem::file_size(path);
        std::string kept, error;
        // Called directly and not through OpenDb, which expects that nothing was moved aside.
        auto db = CHistoryDatabase::Open(path, kept, error);
        ASSERT_TRUE(db) << d.name << ": " << error;
        ASSERT_THAT(kept, HasSubstr(path + ".damaged-")) << d.name;
        EXPECT_EQ(std::filesystem::file_size(kept), damagedSize) << d.name;
        EXPECT_TRUE(db->Devices().empty()) << d.name;
        EXPECT_GT(Record(*db, HistoryOperation::Upload, 1, HistoryOutcome::Done), 0) << d.name;
    }
}

TEST_F(HistoryDatabaseTest, AFirstVersionFileIsMigratedWithItsRows)
{
    // SQLite creates a missing file but not missing folders, so they are made by hand here.
    std::filesystem::create_directories(folder + "/data/qvx-configuration");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // The first version's tables, as the program of that version made them.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE devices(id INTEGER PRIMARY KEY, device_id INTEGER NOT NULL UNIQUE,"
                           " tag TEXT NOT NULL DEFAULT '', last_seen INTEGER NOT NULL);"
                           "CREATE TABLE operations(id INTEGER PRIMARY KEY, device INTEGER REFERENCES devices(id),"
                           " operation TEXT NOT NULL, started INTEGER NOT NULL, ended INTEGER, outcome TEXT,"
                           " user TEXT NOT NULL DEFAULT '', config BLOB);"
                           "INSERT INTO devices VALUES(1, 117, 'QVX-0117', 9000);"
                           "INSERT INTO operations VALUES(1, 1, 'upload', 8000, 8500, 'done', 'anna', NULL);"
                           "INSERT INTO operations VALUES(2, 1, 'download', 9000, NULL, NULL, 'anna', NULL);"
                           "PRAGMA user_version=1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    // OpenDb also checks that nothing was moved aside, so an old schema must be migrated in place
    // and not be taken for damage.
    auto db = OpenDb();
    ASSERT_TRUE(db);
    EXPECT_EQ(db->SchemaVersion(), kHistorySchemaVersion);
    const std::vector<HistoryEntry> entries = db->Entries({});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].user, "anna");
    EXPECT_EQ(entries[0].outcome, HistoryOutcome::Done);
    EXPECT_EQ(entries[0].deviceId, 117u);
    // A first-version download with no end was left by a writer long gone.
    EXPECT_EQ(entries[1].outcome, HistoryOutcome::Unfinished);
    // The old table had no column telling whether the device was written, yet a download without
    // an end still counts as incomplete.
    EXPECT_TRUE(db->IncompleteDownload(117));
    // The old devices table held just the last time seen, 9000. The first time is taken from the
    // device's earliest operation, started at 8000.
    EXPECT_EQ(db->Devices().at(0).firstSeen, 8000);
    // And it takes the new columns.
    const std::int64_t row = Record(*db, HistoryOperation::Upload, 117, HistoryOutcome::Done);
    EXPECT_EQ(db->Entry(row)->portDevice, "/dev/pts/7");
}

TEST_F(HistoryDatabaseTest, ManyWritersAtOnceLoseNoRow)
{
    // Threads sharing one connection, and connections of their own as other
    // processes have, all at once.
    auto shared = OpenDb();
    ASSERT_TRUE(shared);
    constexpr int kThreads = 4;
    constexpr int kEach = 40;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads * 2; ++t)
        writers.emplace_back([&, t] {
            // Threads 0 to 3 leave this empty and use the shared connection; threads 4 to 7 open
            // their own on the same file.
            std::unique_ptr<CHistoryDatabase> own;
            if (t >= kThreads) {
                std::string kept, error;
                own = CHistoryDatabase::Open(path, kept, error);
            }
            CHistoryDatabase& db = own ? *own : *shared;
            for (int i = 0; i < kEach; ++i)
                Record(db, HistoryOperation::Upload, static_cast<std::uint32_t>(t), HistoryOutcome::Done);
        });
    for (std::thread& w : writers)
        w.join();
    // Read after every thread is joined, so the count is final: 8 threads with 40 rows each make
    // 320.
    const std::vector<HistoryEntry> all = shared->Entries({});
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * 2 * kEach));
    for (const HistoryEntry& e : all)
        EXPECT_EQ(e.outcome, HistoryOutcome::Done);
    // Each thread uses its number as device id and records it 40 times, so repeated sightings have
    // to end as one device each, 8 in all.
    EXPECT_EQ(shared->Devices().size(), static_cast<size_t>(kThreads * 2));
}

TEST_F(HistoryDatabaseTest, PruningRemovesOldOperationsAndTheDevicesLeftWithNone)
{
    auto db = OpenDb();
    ASSERT_TRUE(db);
    Record(*db, HistoryOperation::Upload, 1, HistoryOutcome::Done, false, 1000);
    Record(*db, HistoryOperation::Upload, 2, HistoryOutcome::Done, false, 1000);
    Record(*db, HistoryOperation::Upload, 2, HistoryOutcome::Done, false, 5000);
    // The result counts removed operations, not devices: both rows from 1000 go and the one from
    // 5000 stays. Device 1 loses its only row and disappears, while device 2 keeps one.
    EXPECT_EQ(db->Prune(2000), 2);
    ASSERT_EQ(db->Devices().size(), 1u);
    EXPECT_EQ(db->Devices()[0].deviceId, 2u);
    EXPECT_EQ(db->Entries(ForDevice(2)).size(), 1u);
    EXPECT_TRUE(db->Entries(ForDevice(1)).empty());
}

TEST_F(HistoryDatabaseTest, NoDatabaseWhereTheFolderCannotBeMade)
{
    // A file where the folder would be: no history, and no damage done.
    std::ofstream(folder + "/data") << "a file";
    std::string kept, error;
    // A folder that cannot be made gives a null result with the error filled in. Nothing is
    // reported as kept, and the file in the way is left where it is.
    EXPECT_FALSE(CHistoryDatabase::Open(path, kept, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(kept, "");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/data"));
}

}  // namespace
