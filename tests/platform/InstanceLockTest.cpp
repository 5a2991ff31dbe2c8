// The single-copy lock: one file for the user whatever the environment, a
// second taker that is refused, a lock file that is not the user's refused,
// and a lock that cannot be made told apart from one that is held.
#include "platform/InstanceLock.h"
#include "tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class InstanceLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvx-lock-test-XXXXXX";
        m_root = mkdtemp(tmpl);
        m_locks = m_root + "/locks";
        fs::create_directories(m_locks);
        chmod(m_locks.c_str(), 0700);
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string m_root, m_locks;
    const char* m_name = "QVXLockTest";
};

// Two copies of one user whose environments differ (a desktop session and a
// copy started from cron or a remote shell) name the same lock file. Only
// the path is asked: no lock is taken in the user's real folder.
TEST_F(InstanceLockTest, EveryEnvironmentOfTheUserNamesTheSameFile)
{
    const ScopedEnv over("QVX_LOCK_DIR", nullptr);
    std::optional<std::string> first;
    for (const bool set : {true, false}) {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", set ? std::optional(m_root + "/runtime") : std::nullopt);
        const ScopedEnv cache("XDG_CACHE_HOME", set ? std::optional(m_root + "/cache") : std::nullopt);
        const ScopedEnv home("HOME", set ? std::optional(m_root) : std::nullopt);
        const ScopedEnv tmp("TMPDIR", set ? std::optional(m_root + "/tmp") : std::nullopt);
        const CInstanceLock lock(m_name);
        EXPECT_EQ(lock.Path().rfind(m_root, 0), std::string::npos) << lock.Path();
        if (!first)
            first = lock.Path();
        EXPECT_EQ(lock.Path(), *first) << "XDG_RUNTIME_DIR " << (set ? "set" : "unset");
    }
    const std::string uid = std::to_string(geteuid());
    EXPECT_TRUE(*first == "/run/user/" + uid + "/" + m_name || *first == "/tmp/qvx-" + uid + "/" + m_name) << *first;
}

// The copy that has XDG_RUNTIME_DIR holds the lock; one started without it
// meets that lock and is told another copy holds it.
TEST_F(InstanceLockTest, CopyWithoutARuntimeFolderMeetsTheRunningCopysLock)
{
    const ScopedEnv over("QVX_LOCK_DIR", m_locks);
    std::optional<ScopedEnv> runtime;
    runtime.emplace("XDG_RUNTIME_DIR", m_root + "/runtime");
    fs::create_directories(m_root + "/runtime");
    CInstanceLock running(m_name);
    ASSERT_TRUE(running.Lock(0)) << running.Reason();

    runtime.emplace("XDG_RUNTIME_DIR", nullptr);
    CInstanceLock second(m_name);
    EXPECT_FALSE(second.Lock(100));
    EXPECT_EQ(second.Error(), 0);
    EXPECT_EQ(second.Reason(), "");
    running.Unlock();
    EXPECT_TRUE(second.Lock(0));
}

TEST_F(InstanceLockTest, LockFileThatIsNotAPlainFileOfTheUsersIsRefusedWithTheReason)
{
    const ScopedEnv over("QVX_LOCK_DIR", m_locks);
    const std::string path = m_locks + "/" + m_name;
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        void (*plant)(const std::string& path, const std::string& folder);
        bool needsRoot;
        const char* reason;
    } cases[] = {
        {"a folder", [](const std::string& p, const std::string&) { fs::create_directories(p); }, false,
         "Is a directory"},
        {"a link to a file",
         [](const std::string& p, const std::string& f) {
             fs::remove(f + "/../target");
             std::FILE* file = std::fopen((f + "/../target").c_str(), "w");
             if (file)
                 std::fclose(file);
             fs::create_symlink(f + "/../target", p);
         },
         false, "Too many levels of symbolic links"},
        {"another user's file",
         [](const std::string& p, const std::string&) {
             std::FILE* file = std::fopen(p.c_str(), "w");
             if (file)
                 std::fclose(file);
             (void)chown(p.c_str(), 54321, 54321);
         },
         true, "it or its folder belongs to another user, or others may write to the folder"},
        {"a folder others may write to",
         [](const std::string&, const std::string& f) { chmod(f.c_str(), 0777); }, false,
         "it or its folder belongs to another user, or others may write to the folder"},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !root)
            continue;
        fs::remove_all(path);
        chmod(m_locks.c_str(), 0700);
        c.plant(path, m_locks);
        CInstanceLock lock(m_name);
        EXPECT_FALSE(lock.Lock(0)) << c.what;
        EXPECT_NE(lock.Error(), 0) << c.what;
        EXPECT_EQ(lock.Reason(), c.reason) << c.what;
        EXPECT_EQ(lock.Path(), path) << c.what;
    }
}

}  // namespace
