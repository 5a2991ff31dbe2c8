// The single-copy lock: where its file goes, a second taker that is refused,
// and a lock that cannot be made told apart from one that is held.
#include "platform/InstanceLock.h"
#include "tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder tree of its own, so a lock file or blocking folder from one test
// cannot change where the lock of another goes.
class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvx-lock-test-XXXXXX";
        // mkdtemp fills in the X's in place and returns the same pointer, so the template has to
        // be a writable local array, and the name is copied out before that array goes away.
        m_root = mkdtemp(tmpl);
        fs::create_directories(m_root + "/runtime");
        fs::create_directories(m_root + "/tmp");
        m_name = "QVXLockTest";
        m_tempLock = m_root + "/tmp/" + m_name + "-" + std::to_string(getuid());
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string m_root;
    std::string m_name;
    std::string m_tempLock;   // the last place: in TMPDIR, named with the uid
};

struct PlaceCase {
    const char* what;
    bool runtimeSet;          // XDG_RUNTIME_DIR names <root>/runtime
    bool runtimeLockIsFolder; // <root>/runtime/<name> is a folder
    bool cacheExists;         // XDG_CACHE_HOME names <root>/cache, made beforehand
    bool cacheLockIsFolder;
    const char* expected;     // below <root>
};

TEST_F(InstanceLockTest, TakesTheFirstPlaceWhereAPlainFileCanBeMade)
{
    const PlaceCase cases[] = {
        {"runtime folder", true, false, true, false, "/runtime/QVXLockTest"},
        {"no runtime folder", false, false, true, false, "/cache/QVXLockTest"},
        {"runtime lock path is a folder", true, true, true, false, "/cache/QVXLockTest"},
        {"cache folder is made when missing", false, false, false, false, "/cache/QVXLockTest"},
        {"both lock paths are folders", true, true, true, true, "/tmp/QVXLockTest-"},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one root, so what the case before left is cleared first. Case one leaves
        // a plain file at the runtime lock path, and making a folder there for case three would
        // fail on it.
        fs::remove_all(m_root + "/runtime/" + m_name);
        fs::remove_all(m_root + "/cache");
        if (c.runtimeLockIsFolder)
            fs::create_directories(m_root + "/runtime/" + m_name);
        if (c.cacheExists)
            fs::create_directories(m_root + "/cache");
        if (c.cacheLockIsFolder)
            fs::create_directories(m_root + "/cache/" + m_name);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeSet ? std::optional(m_root + "/runtime") : std::nullopt);
        ScopedEnv cache("XDG_CACHE_HOME", m_root + "/cache");
        ScopedEnv tmp("TMPDIR", m_root + "/tmp");

        // Built after the three variables are set and destroyed before them, so the lock sees the
        // same places for its whole life.
        CInstanceLock lock(m_name);
        ASSERT_TRUE(lock.Lock(0));
        // rfind with position 0 can match only at the start, which makes this a prefix test. The
        // last case needs it, as its file name goes on with the uid.
        EXPECT_EQ(lock.Path().rfind(m_root + c.expected, 0), 0u) << lock.Path();
        EXPECT_TRUE(fs::is_regular_file(lock.Path()));
        EXPECT_EQ(lock.Error(), 0);
    }
}

TEST_F(InstanceLockTest, SecondTakerIsRefusedAsBusyUntilTheFirstLetsGo)
{
    ScopedEnv runtime("XDG_RUNTIME_DIR", m_root + "/runtime");
    CInstanceLock first(m_name);
    ASSERT_TRUE(first.Lock(0));
    // Both takers live in one process, so the refusal has to work between two objects too. A lock
    // owned by the process as a whole would let the second one through.
    CInstanceLock second(m_name);
    EXPECT_FALSE(second.Lock(100));
    // A failed Lock with Error() still 0 means that somebody else holds the lock; a lock that
    // cannot be made leaves an errno value instead.
    EXPECT_EQ(second.Error(), 0);
    first.Unlock();
    EXPECT_TRUE(second.Lock(0));
}

TEST_F(InstanceLockTest, LockThatCannotBeMadeAnywhereSaysWhy)
{
    fs::create_directories(m_root + "/runtime/" + m_name);
    fs::create_directories(m_root + "/cache/" + m_name);
    // This name has to match the one the lock builds for itself, uid included, or the lock would
    // find the last place free and succeed.
    fs::create_directories(m_tempLock);
    ScopedEnv runtime("XDG_RUNTIME_DIR", m_root + "/runtime");
    ScopedEnv cache("XDG_CACHE_HOME", m_root + "/cache");
    ScopedEnv tmp("TMPDIR", m_root + "/tmp");

    CInstanceLock lock(m_name);
    EXPECT_FALSE(lock.Lock(0));
    EXPECT_EQ(lock.Error(), EISDIR);
    // After failing everywhere, the path reported is the first place tried, not the last.
    EXPECT_EQ(lock.Path(), m_root + "/runtime/" + m_name);
}

}  // namespace
