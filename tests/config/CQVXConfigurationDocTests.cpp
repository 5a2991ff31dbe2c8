/*
 * Checks that a configuration record takes its defaults, goes to disk and comes back unchanged,
 * and that a failed load or save shows one box and leaves the right things behind. Apart from the
 * last test, a fixture swaps two process-wide hooks, the message box handler and the clock, before
 * each body and restores them after it. Files come from literal byte tables or are blocked on
 * purpose in a private folder. The stored layout is 14 single bytes, a four-byte float and eight
 * tag characters, 26 bytes in all; a 48-byte file widens the single bytes and tag characters to
 * words.
 */
#include "config/CQVXConfigurationDoc.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "config/Archive.h"
#include "platform/MessageBox.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

struct Box {
    std::string text;
    std::string caption;
    unsigned type;
};

// Takes a calendar date as people write it and shifts it to what std::tm counts: years from 1900,
// months from 0. Date(2012, 3, 7) gives tm_year 112, tm_mon 2 and tm_mday 7; the time of day stays
// zero.
std::tm Date(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return t;
}

// A private folder, a recorder for message boxes and a fixed "today".
class configDocFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/qvx_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The handler captures this, so it must be gone before the fixture is destroyed; TearDown
        // sees to that. Answering IDOK at once keeps a test from waiting for a user.
        m_previousHandler = SetMessageBoxHandler([this](const std::string& text, const std::string& caption,
                                                        unsigned type) {
            m_boxes.push_back({text, caption, type});
            return IDOK;
        });
        m_previousClock = CQVXConfigurationDoc::SetClock([] { return Date(2012, 3, 7); });
    }

    void TearDown() override
    {
        SetMessageBoxHandler(std::move(m_previousHandler));
        CQVXConfigurationDoc::SetClock(std::move(m_previousClock));
        std::error_code ec;
        // One test takes the write permission from the folder, and entries cannot be removed from
        // such a folder, so the owner's rights come back first. The error_code forms keep a failed
        // cleanup from throwing.
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_dir, ec);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    std::string WriteFile(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = PathOf(name);
        // The stream is a temporary that dies at the end of this statement, which flushes and
        // closes it; the file is complete before its path is handed on.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static Bytes ReadFile(const std::string& path)
    {
        // A file that cannot be opened yields an empty result, the same as an empty file, so
        // compare against non-empty bytes when the file must exist.
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void ExpectOneBox(const std::string& text)
    {
        // A failed ASSERT leaves just this helper, not the calling test, and keeps m_boxes[0] from
        // being read when there is no box. Tests that call this in a loop clear m_boxes each
        // round, or the count would grow past one.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, text);
        EXPECT_EQ(m_boxes[0].caption, "QVX Configuration");
        EXPECT_EQ(m_boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    }

    fs::path m_dir;
    std::vector<Box> m_boxes;
    MessageBoxHandler m_previousHandler;
    CQVXConfigurationDoc::Clock m_previousClock;
};

// Every stored field off its default and distinct from its neighbours, so a
// swapped pair shows.
void SetDistinctStoredFields(CQVXConfigurationDoc& doc)
{
    doc.m_nHartRetries = 0x11;
    doc.m_bPLV1Disabled = 0x12;
    doc.m_bPLV2Disabled = 0x13;
    doc.m_nAlarm1Mode = 0x14;
    doc.m_nAlarm1Delay = 0x15;
    doc.m_nAlarm1Conditions = 0x16;
    doc.m_nAlarm2Mode = 0x17;
    doc.m_nAlarm2Delay = 0x18;
    doc.m_nAlarm2Conditions = 0x19;
    doc.m_nModbusAddress = 0x1A;
    doc.m_nBaudRate = 0x1B;
    doc.m_nWordOrder = 0x1C;
    doc.m_nParity = 0x1D;
    doc.m_nFailResponse = 0xFF;
    doc.m_fPresetValue = 1.5f;
    std::memcpy(doc.m_szTag, "TAG-0001", 9);
}

// The fields no layout holds, off their defaults.
void SetUnstoredFields(CQVXConfigurationDoc& doc)
{
    doc.m_dwDeviceId = 0x01020304;
    std::strcpy(doc.m_szModel, "QVX-2");
    doc.m_wHwRevision = 7;
    doc.m_wSwRevision = 8;
    doc.m_dwFwRevision = 9;
    doc.m_nProgDay = 31;
    doc.m_nProgMonth = 12;
    doc.m_nProgYear = 99;
}

void ExpectUnstoredFieldsKept(const CQVXConfigurationDoc& doc)
{
    EXPECT_EQ(doc.m_dwDeviceId, 0x01020304u);
    EXPECT_STREQ(doc.m_szModel, "QVX-2");
    EXPECT_EQ(doc.m_wHwRevision, 7);
    EXPECT_EQ(doc.m_wSwRevision, 8);
    EXPECT_EQ(doc.m_dwFwRevision, 9u);
    EXPECT_EQ(doc.m_nProgDay, 31);
    EXPECT_EQ(doc.m_nProgMonth, 12);
    EXPECT_EQ(doc.m_nProgYear, 99);
}

// The 14 one-byte fields in file order.
std::vector<std::uint8_t> ByteFields(const CQVXConfigurationDoc& d)
{
    // Keep this in file order: tests compare element i with byte i of a file, or with the low byte
    // of word i in the 48-byte layout. A field moved here would make correct records fail.
    return {d.m_nHartRetries, d.m_bPLV1Disabled, d.m_bPLV2Disabled, d.m_nAlarm1Mode,
            d.m_nAlarm1Delay, d.m_nAlarm1Conditions, d.m_nAlarm2Mode, d.m_nAlarm2Delay,
            d.m_nAlarm2Conditions, d.m_nModbusAddress, d.m_nBaudRate, d.m_nWordOrder,
            d.m_nParity, d.m_nFailResponse};
}

// Bytes 0 to 13 are the single-byte fields, 14 to 17 the preset 0.0f and 18 to 25 the blank tag,
// which is stored as eight spaces without a terminator.
const Bytes kDefaultFile = {0x03, 0x00, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x80, 0x01, 0x05, 0x01, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' '};

// What SetDistinctStoredFields must produce. The preset 1.5f is 0x3FC00000 and lies low byte
// first, hence 00 00 C0 3F at offsets 14 to 17.
const Bytes kDistinctFile = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
                             0xFF, 0x00, 0x00, 0xC0, 0x3F, 'T',  'A',  'G',  '-',  '0',  '0',  '0',  '1'};

}  // namespace

TEST_F(configDocFile, NewRecordHoldsTheDefaults)
{
    CQVXConfigurationDoc doc;
    EXPECT_EQ(ByteFields(doc), (std::vector<std::uint8_t>{3, 0, 0, ALARM_FAIL_SAFE, 0, ALARM_COND_NO_HART,
                                                          ALARM_FAIL_SAFE, 0, ALARM_COND_NO_HART, 1, 5, 1, 0, 0}));
    EXPECT_EQ(doc.m_fPresetValue, 0.0f);
    EXPECT_EQ(doc.m_dwDeviceId, 0u);
    // Building the strings from the array sizes compares whole arrays, nine and 24 bytes, so
    // leftovers behind a terminator would show too.
    EXPECT_EQ(std::string(doc.m_szTag, sizeof doc.m_szTag), std::string(8, ' ') + '\0');
    EXPECT_EQ(std::string(doc.m_szModel, sizeof doc.m_szModel), std::string(24, '\0'));
    EXPECT_EQ(doc.m_wHwRevision, 0);
    EXPECT_EQ(doc.m_wSwRevision, 0);
    EXPECT_EQ(doc.m_dwFwRevision, 0u);
    EXPECT_EQ(doc.m_nProgDay, 7);
    EXPECT_EQ(doc.m_nProgMonth, 3);
    EXPECT_EQ(doc.m_nProgYear, 112);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(configDocFile, SetDefaultsResetsEveryField)
{
    CQVXConfigurationDoc doc;
    SetDistinctStoredFields(doc);
    SetUnstoredFields(doc);
    std::memset(doc.m_szModel, 'x', sizeof doc.m_szModel);  // no terminator left
    doc.SetDefaults();

    CQVXConfigurationDoc fresh;
    EXPECT_EQ(ByteFields(doc), ByteFields(fresh));
    EXPECT_EQ(doc.m_fPresetValue, 0.0f);
    EXPECT_EQ(doc.m_dwDeviceId, 0u);
    EXPECT_EQ(std::memcmp(doc.m_szTag, fresh.m_szTag, sizeof doc.m_szTag), 0);
    // All 24 bytes have to be zero again; a reset that cleared just the first one would leave x
    // characters behind it and fail here.
    EXPECT_EQ(std::string(doc.m_szModel, sizeof doc.m_szModel), std::string(24, '\0'));
    EXPECT_EQ(doc.m_wHwRevision + doc.m_wSwRevision + doc.m_dwFwRevision, 0u);
    EXPECT_EQ(doc.m_nProgDay, 7);
    EXPECT_EQ(doc.m_nProgMonth, 3);
    EXPECT_EQ(doc.m_nProgYear, 112);
}

TEST_F(configDocFile, ProgrammingDateComesFromTheClock)
{
    struct Case {
        std::tm today;
        int day, month, year;
    };
    const Case cases[] = {
        {Date(2012, 3, 7), 7, 3, 112},
        {Date(1999, 12, 31), 31, 12, 99},
        {Date(2025, 1, 1), 1, 1, 125},
        {Date(2156, 6, 15), 15, 6, 0},  // years since 1900 wrap at 8 bits
    };
    for (const Case& c : cases) {
        // The clock is read when a record is constructed, so it has to be set before doc is
        // declared. For 2156 tm_year is 256, which leaves 0 in an eight-bit field.
        CQVXConfigurationDoc::SetClock([&] { return c.today; });
        CQVXConfigurationDoc doc;
        EXPECT_EQ(doc.m_nProgDay, c.day) << c.today.tm_year;
        EXPECT_EQ(doc.m_nProgMonth, c.month) << c.today.tm_year;
        EXPECT_EQ(doc.m_nProgYear, c.year) << c.today.tm_year;
    }
}

TEST_F(configDocFile, EmptyClockMeansLocalTimeNow)
{
    CQVXConfigurationDoc::SetClock({});
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    CQVXConfigurationDoc doc;
    // Could straddle midnight; the year check alone would miss a wrong field.
    EXPECT_EQ(doc.m_nProgYear, static_cast<std::uint8_t>(local.tm_year));
    EXPECT_EQ(doc.m_nProgMonth, local.tm_mon + 1);
    EXPECT_NEAR(doc.m_nProgDay, local.tm_mday, 1);
}

TEST_F(configDocFile, DefaultRecordStoresItsTwentySixBytes)
{
    CQVXConfigurationDoc doc;
    const std::string path = PathOf("default.cfg");
    ASSERT_TRUE(doc.DoSaveDocument(path));
    EXPECT_EQ(ReadFile(path), kDefaultFile);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(configDocFile, StoredBytesFollowTheFieldOrder)
{
    CQVXConfigurationDoc doc;
    SetDistinctStoredFields(doc);
    // These values have no place in the file: kDistinctFile ends after the 26 stored bytes, so one
    // of them written by mistake would change the length or the contents.
    SetUnstoredFields(doc);
    const std::string path = PathOf("distinct.cfg");
    ASSERT_TRUE(doc.DoSaveDocument(path));
    EXPECT_EQ(ReadFile(path), kDistinctFile);
}

TEST_F(configDocFile, RoundTripThroughTheFrameworkHooks)
{
    CQVXConfigurationDoc saved;
    SetDistinctStoredFields(saved);
    saved.m_fPresetValue = -1234.5678f;
    saved.Modify(true);
    const std::string path = PathOf("round.cfg");
    ASSERT_TRUE(saved.OnSaveDocument(path));
    EXPECT_FALSE(saved.IsModified());

    CQVXConfigurationDoc loaded;
    // Set before loading, so that the check after it shows the load leaves alone what the file
    // does not carry, instead of resetting it.
    SetUnstoredFields(loaded);
    ASSERT_TRUE(loaded.OnOpenDocument(path));
    EXPECT_EQ(ByteFields(loaded), ByteFields(saved));
    EXPECT_EQ(loaded.m_fPresetValue, -1234.5678f);
    EXPECT_STREQ(loaded.m_szTag, "TAG-0001");
    ExpectUnstoredFieldsKept(loaded);
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetFilename(), path);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(configDocFile, LoadTerminatesTheTag)
{
    CQVXConfigurationDoc doc;
    // Spoils the terminator on purpose. The file holds eight tag characters and no zero, so the
    // load itself has to write m_szTag[8]; otherwise reading the tag as a C string would run past
    // the array.
    doc.m_szTag[8] = 'x';
    ASSERT_TRUE(doc.DoOpenDocument(WriteFile("a.cfg", kDistinctFile)));
    EXPECT_EQ(doc.m_szTag[8], 0);
}

// The old layout is recognised by its length alone: 48 bytes. One file image
// read both ways: as words it holds different values than as bytes.
TEST_F(configDocFile, LayoutIsChosenByFileLength)
{
    Bytes image;
    // The high bytes are non-zero so that a reader taking the wrong half of a word gives other
    // values: the first word is 0xE021 and must load as 0x21.
    for (int i = 0; i < 14; ++i) {  // one-byte fields as words, high byte noise
        image.push_back(static_cast<unsigned char>(0x21 + i));
        image.push_back(static_cast<unsigned char>(0xE0 + i));
    }
    for (unsigned char b : {0x00, 0x00, 0x20, 0x41})  // 10.0f
        image.push_back(b);
    for (char c : std::string("OLDTAG42")) {
        image.push_back(static_cast<unsigned char>(c));
        image.push_back(0x7F);
    }
    ASSERT_EQ(image.size(), 48u);
    image.push_back(0x99);  // only in the 49-byte file

    // The sizes on both sides of 48 load as the byte layout: the first 26 bytes count and the rest
    // is ignored without a box. Being longer than 26 is no error.
    for (std::size_t length : {47u, 48u, 49u}) {
        SCOPED_TRACE(length);
        m_boxes.clear();
        CQVXConfigurationDoc doc;
        SetUnstoredFields(doc);
        const Bytes file(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_TRUE(doc.DoOpenDocument(WriteFile("layout.cfg", file)));
        EXPECT_TRUE(m_boxes.empty());
        ExpectUnstoredFieldsKept(doc);
        if (length == 48) {
            std::vector<std::uint8_t> expected;
            for (int i = 0; i < 14; ++i)
                expected.push_back(static_cast<std::uint8_t>(0x21 + i));
            EXPECT_EQ(ByteFields(doc), expected);
            EXPECT_EQ(doc.m_fPresetValue, 10.0f);
            EXPECT_STREQ(doc.m_szTag, "OLDTAG42");
        } else {
            EXPECT_EQ(ByteFields(doc), std::vector<std::uint8_t>(image.begin(), image.begin() + 14));
            float preset;
            // Offsets 14 to 17 hold 28 E7 29 E8, an ordinary finite number and not a NaN, so the
            // equality check below can succeed.
            std::memcpy(&preset, &image[14], 4);
            EXPECT_EQ(doc.m_fPresetValue, preset);
            EXPECT_EQ(std::string(doc.m_szTag), std::string(image.begin() + 18, image.begin() + 26));
        }
    }
}

TEST_F(configDocFile, WordLayoutFirstWordSetsRetries)
{
    Bytes file(48, 0);
    file[0] = 0x05;
    file[1] = 0x01;
    CQVXConfigurationDoc doc;
    ASSERT_TRUE(doc.DoOpenDocument(WriteFile("old.cfg", file)));
    EXPECT_EQ(doc.m_nHartRetries, 5);
}

// A file that ends early keeps every field read before the end and leaves the
// others as they were, not at their defaults.
TEST_F(configDocFile, ShortFileKeepsWhatWasRead)
{
    // The lengths sit at the edges of the layout: 13 and 14 around the last single byte, 16 and 17
    // inside the preset, 18 just behind it, 20 and 25 inside the tag.
    for (std::size_t length : {1u, 10u, 13u, 14u, 16u, 17u, 18u, 20u, 25u}) {
        SCOPED_TRACE(length);
        m_boxes.clear();
        CQVXConfigurationDoc doc;
        SetUnstoredFields(doc);
        const std::vector<std::uint8_t> before = ByteFields(doc);
        const Bytes file(kDistinctFile.begin(), kDistinctFile.begin() + static_cast<std::ptrdiff_t>(length));

        EXPECT_FALSE(doc.DoOpenDocument(WriteFile("short.cfg", file)));
        ExpectOneBox("Unexpected file format.");
        // The record was unmodified before, so the mark comes from the failed load: it now holds a
        // mixture of file values and earlier ones.
        EXPECT_TRUE(doc.IsModified());

        const std::vector<std::uint8_t> fields = ByteFields(doc);
        for (std::size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i], i < length ? kDistinctFile[i] : before[i]) << "field " << i;
        // The preset is taken whole or not at all. With 16 or 17 bytes the part that is there is
        // dropped and 0.0f stays. The tag below is kept character by character, so 20 bytes give
        // TA and six spaces.
        EXPECT_EQ(doc.m_fPresetValue, length >= 18 ? 1.5f : 0.0f);
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_EQ(doc.m_szTag[i], 18 + i < length ? static_cast<char>(kDistinctFile[18 + i]) : ' ')
                << "tag " << i;
        ExpectUnstoredFieldsKept(doc);
    }
}

TEST_F(configDocFile, TenByteFileStoresTheFirstTenFields)
{
    CQVXConfigurationDoc doc;
    const Bytes file = {9, 1, 1, 0, 60, 0x3E, 0, 30, 0x02, 247};
    EXPECT_FALSE(doc.DoOpenDocument(WriteFile("ten.cfg", file)));
    ExpectOneBox("Unexpected file format.");
    EXPECT_EQ(ByteFields(doc), (std::vector<std::uint8_t>{9, 1, 1, 0, 60, 0x3E, 0, 30, 0x02, 247, 5, 1, 0, 0}));
    EXPECT_STREQ(doc.m_szTag, "        ");
}

TEST_F(configDocFile, EmptyFileChangesNothing)
{
    CQVXConfigurationDoc doc;
    SetDistinctStoredFields(doc);
    SetUnstoredFields(doc);
    doc.Modify(true);
    // No bytes at all counts as success, unlike a single byte, which is reported as a bad format.
    // The fields keep their values, but the modified mark is cleared.
    EXPECT_TRUE(doc.DoOpenDocument(WriteFile("empty.cfg", {})));
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(doc.IsModified());
    CQVXConfigurationDoc expected;
    SetDistinctStoredFields(expected);
    EXPECT_EQ(ByteFields(doc), ByteFields(expected));
    EXPECT_STREQ(doc.m_szTag, "TAG-0001");
    ExpectUnstoredFieldsKept(doc);
}

TEST_F(configDocFile, FileThatCannotBeOpenedIsReported)
{
    fs::create_directory(m_dir / "folder.cfg");
    // Opening a FIFO for reading would wait for a writer that never comes.
    ASSERT_EQ(mkfifo(PathOf("fifo.cfg").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", PathOf("socket.cfg").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(PathOf("loop.cfg"), PathOf("loop.cfg"));
    struct Case {
        std::string path;
        std::string text;
    };
    // The first two differ in what is missing: the file itself, or the folder it would be in. For
    // the others a second line says what stands at the path, since the first line alone would not
    // tell a folder from a FIFO.
    const Case cases[] = {
        {PathOf("missing.cfg"), PathOf("missing.cfg") + " was not found."},
        {PathOf("nowhere/missing.cfg"), PathOf("nowhere/missing.cfg") + " contains an incorrect path."},
        {PathOf("folder.cfg"), "Access to " + PathOf("folder.cfg") + " was denied.\n" + PathOf("folder.cfg") +
                                   ": it is a folder, not a regular file."},
        {PathOf("fifo.cfg"),
         "Access to " + PathOf("fifo.cfg") + " was denied.\n" + PathOf("fifo.cfg") + ": it is a FIFO, not a regular file."},
        {PathOf("socket.cfg"), "Failed to open document.\n" + PathOf("socket.cfg") + ": it is a socket, not a regular file."},
        {PathOf("loop.cfg"), PathOf("loop.cfg") + " contains an incorrect path.\n" + PathOf("loop.cfg") +
                                 ": its symbolic links loop (Too many levels of symbolic links)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_boxes.clear();
        CQVXConfigurationDoc doc;
        SetDistinctStoredFields(doc);
        EXPECT_FALSE(doc.DoOpenDocument(c.path));
        ExpectOneBox(c.text);
        // Nothing was read, so unlike after a short file the record stays unmodified and keeps its
        // values.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(ByteFields(doc)[0], 0x11);
    }
    close(sock);
}

// The file size limit makes the write of the new contents fail half way,
// for root too; the old file must come through whole and no temporary stay.
TEST_F(configDocFile, FailedSaveLeavesTheOldFile)
{
    const Bytes old(40, 0xAB);
    const std::string path = WriteFile("keep.cfg", old);
    CQVXConfigurationDoc doc;
    doc.Modify(true);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error code instead, so this has to come before the limit.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Just the soft limit goes down, to 10 of the 26 bytes needed; the hard limit stays, so an
    // ordinary user may raise the soft one again.
    small.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = doc.DoSaveDocument(path);
    // The limit holds for the whole process, including a log file the test runner may write, so it
    // is lifted before the first check.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(ok);
    ExpectOneBox("Failed to save document.\n" + path + ": File too large.");
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(configDocFile, SaveIntoReadOnlyFolderIsDenied)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const Bytes old(26, 0x55);
    const std::string path = WriteFile("keep.cfg", old);
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);

    CQVXConfigurationDoc doc;
    EXPECT_FALSE(doc.DoSaveDocument(path));
    // The folder is named as the one at fault, not the file.
    ExpectOneBox(path + ": the folder " + m_dir.string() + " may not be written (Permission denied).");
    EXPECT_EQ(ReadFile(path), old);
}

// Renaming over a file needs only the folder's permission; a file the user may
// not write is still kept, named directly or through a symbolic link. With
// no write permission for anyone it is refused to root too.
TEST_F(configDocFile, SaveOverAReadOnlyFileIsDenied)
{
    const Bytes old(26, 0x55);
    const std::string path = WriteFile("keep.cfg", old);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(path, readOnly);
    fs::create_symlink(path, m_dir / "link.cfg");

    for (const std::string& name : {path, PathOf("link.cfg")}) {
        SCOPED_TRACE(name);
        m_boxes.clear();
        CQVXConfigurationDoc doc;
        doc.Modify(true);
        EXPECT_FALSE(doc.DoSaveDocument(name));
        ExpectOneBox("Access to " + name + " was denied.");
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(fs::status(path).permissions(), readOnly);
        EXPECT_TRUE(fs::is_symlink(m_dir / "link.cfg"));
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
    }
}

// Only a regular file is replaced: whatever else is there stays, and the box
// names the file and what it is.
TEST_F(configDocFile, SaveOntoWhatIsNotARegularFileIsRefusedAndSaysWhy)
{
    fs::create_directory(m_dir / "folder.cfg");
    ASSERT_EQ(mkfifo(PathOf("fifo.cfg").c_str(), 0600), 0);
    // Reached through a link, the FIFO has to be recognised behind it; the box still names the
    // path that was given, to-fifo.cfg.
    fs::create_symlink(PathOf("fifo.cfg"), m_dir / "to-fifo.cfg");
    fs::create_symlink("loop.cfg", m_dir / "loop.cfg");
    const std::pair<std::string, std::string> cases[] = {
        {PathOf("folder.cfg"), PathOf("folder.cfg") + ": it is a folder, not a regular file."},
        {PathOf("fifo.cfg"), PathOf("fifo.cfg") + ": it is a FIFO, not a regular file."},
        {PathOf("to-fifo.cfg"), PathOf("to-fifo.cfg") + ": it is a FIFO, not a regular file."},
        {PathOf("loop.cfg"), PathOf("loop.cfg") + ": its symbolic links loop (Too many levels of symbolic links)."},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        m_boxes.clear();
        CQVXConfigurationDoc doc;
        doc.Modify(true);
        EXPECT_FALSE(doc.DoSaveDocument(path));
        ExpectOneBox(text);
        EXPECT_TRUE(doc.IsModified());
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "folder.cfg"));
    EXPECT_TRUE(fs::is_fifo(m_dir / "fifo.cfg"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "to-fifo.cfg"));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 4);
}

TEST_F(configDocFile, SaveIntoMissingFolderIsReported)
{
    CQVXConfigurationDoc doc;
    const std::string path = PathOf("nowhere/new.cfg");
    EXPECT_FALSE(doc.DoSaveDocument(path));
    ExpectOneBox(path + " contains an incorrect path.");
}

TEST_F(configDocFile, SaveReplacesAnExistingFileAndKeepsItsPermissions)
{
    const std::string path = WriteFile("over.cfg", Bytes(100, 0xEE));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    CQVXConfigurationDoc doc;
    ASSERT_TRUE(doc.DoSaveDocument(path));
    EXPECT_EQ(ReadFile(path), kDefaultFile);
    // A file renamed into place brings its own permissions, so the old file's 0640 has to be put
    // on the new one for this to hold.
    EXPECT_EQ(fs::status(path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST(configDocClass, DocTemplateCanCreateItByName)
{
    // Finds the class by its name in the wxWidgets run-time class table and creates it with its
    // default constructor; an unregistered name gives null. The caller owns the object and deletes
    // it.
    wxObject* object = wxCreateDynamicObject("CQVXConfigurationDoc");
    ASSERT_NE(object, nullptr);
    EXPECT_NE(wxDynamicCast(object, CQVXConfigurationDoc), nullptr);
    EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxDocument)));
    delete object;
}
