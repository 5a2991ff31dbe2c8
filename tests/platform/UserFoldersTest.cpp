// The user's folders: HOME, else the account's home, else none; the XDG
// folders with relative values ignored; never a guess such as /tmp or /.
#include "platform/UserFolders.h"
#include "tests/ChildProcess.h"
#include "tests/ScopedEnv.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks which folders come out of the environment and the password database, and that no path is
// made up when neither gives one. The table tests set variables through ScopedEnv, call one folder
// function and compare, with the account's home looked up here as the reference. The last test has
// to change its user id, so it works in a forked child that sends its answers back through a pipe.
std::string AccountHome()
{
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

struct FolderCase {
    const char* what;
    const char* home;        // nullptr: unset
    const char* xdg;         // the XDG variable of the folder asked; nullptr: unset
    std::string (*folder)();
    const char* variable;
    std::string expected;    // "@" stands for the account's home
};

TEST(UserFolders, HomeThenTheAccountThenXdgValuesOnlyWhenAbsolute)
{
    const FolderCase cases[] = {
        {"HOME as set", "/home/tech", nullptr, folders::Home, "HOME", "/home/tech"},
        {"HOME trailing slash", "/home/tech/", nullptr, folders::Home, "HOME", "/home/tech"},
        {"HOME unset", nullptr, nullptr, folders::Home, "HOME", "@"},
        {"HOME empty", "", nullptr, folders::Home, "HOME", "@"},
        {"HOME relative", "tech", nullptr, folders::Home, "HOME", "@"},
        {"config default", "/home/tech", nullptr, folders::ConfigHome, "XDG_CONFIG_HOME", "/home/tech/.config"},
        {"config absolute", "/home/tech", "/cfg/", folders::ConfigHome, "XDG_CONFIG_HOME", "/cfg"},
        {"config relative", "/home/tech", "cfg", folders::ConfigHome, "XDG_CONFIG_HOME", "/home/tech/.config"},
        {"config empty", "/home/tech", "", folders::ConfigHome, "XDG_CONFIG_HOME", "/home/tech/.config"},
        {"config, HOME unset", nullptr, nullptr, folders::ConfigHome, "XDG_CONFIG_HOME", "@/.config"},
        {"data default", "/home/tech", nullptr, folders::DataHome, "XDG_DATA_HOME", "/home/tech/.local/share"},
        {"data relative", "/home/tech", "./share", folders::DataHome, "XDG_DATA_HOME", "/home/tech/.local/share"},
        {"data absolute", "/home/tech", "/data", folders::DataHome, "XDG_DATA_HOME", "/data"},
        {"cache default", "/home/tech", nullptr, folders::CacheHome, "XDG_CACHE_HOME", "/home/tech/.cache"},
        {"cache relative", "/home/tech", "cache", folders::CacheHome, "XDG_CACHE_HOME", "/home/tech/.cache"},
        {"runtime absolute", "/home/tech", "/run/user/1000", folders::RuntimeDir, "XDG_RUNTIME_DIR", "/run/user/1000"},
        {"runtime unset: no default", "/home/tech", nullptr, folders::RuntimeDir, "XDG_RUNTIME_DIR", ""},
        {"runtime relative", "/home/tech", "run", folders::RuntimeDir, "XDG_RUNTIME_DIR", ""},
        {"ports below config", "/home/tech", "/cfg", folders::PortsFolder, "XDG_CONFIG_HOME", "/cfg/vesk_com/ports"},
    };
    const std::string account = AccountHome();
    // Unset for the whole loop, as this variable names the ports folder directly and would
    // override the config folder that the last row expects.
    const ScopedEnv ports("VESK_PORTS_DIR", nullptr);
    for (const FolderCase& c : cases) {
        const ScopedEnv home("HOME", c.home);
        // In the HOME rows the second variable is switched to XDG_CONFIG_HOME. Using c.variable
        // there would apply the null xdg value to HOME and undo the line above.
        const ScopedEnv xdg(c.variable == std::string("HOME") ? "XDG_CONFIG_HOME" : c.variable, c.xdg);
        std::string expected = c.expected;
        // With an account home of /home/tech, "@" becomes "/home/tech" and "@/.config" becomes
        // "/home/tech/.config".
        if (expected.rfind('@', 0) == 0)
            expected = account + expected.substr(1);
        EXPECT_EQ(c.folder(), expected) << c.what;
    }
}

TEST(UserFolders, DataDirsDropRelativeEntries)
{
    // Unset and empty both give the two standard folders. "/opt/share/:share::/srv" splits into
    // four entries, of which the relative one and the empty one are dropped and the first loses
    // its trailing slash. A value with only relative entries gives an empty list, not the
    // defaults.
    const struct {
        const char* value;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, {"/usr/local/share", "/usr/share"}},
        {"", {"/usr/local/share", "/usr/share"}},
        {"/opt/share/:share::/srv", {"/opt/share", "/srv"}},
        {"relative", {}},
    };
    for (const auto& c : cases) {
        const ScopedEnv dirs("XDG_DATA_DIRS", c.value);
        EXPECT_EQ(folders::DataDirs(), c.expected) << (c.value ? c.value : "unset");
    }
}

TEST(UserFolders, BelowAndMakeFoldersNeverStartAtTheRoot)
{
    // An empty base means there is no such folder. Joining it anyway would give "/vesk_com/ports",
    // a path at the root.
    EXPECT_EQ(folders::Below("", "vesk_com/ports"), "");
    EXPECT_EQ(folders::Below("/cfg", "vesk_com/ports"), "/cfg/vesk_com/ports");
    EXPECT_EQ(folders::MakeFolders(""), ENOENT);
    EXPECT_EQ(folders::MakeFolders("relative/path"), ENOENT);

    char pattern[] = "/tmp/qvx-folders-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    // Neither "a" nor "b" exists yet, so both levels have to be made. The mode 0700 keeps the new
    // folder to its owner.
    EXPECT_EQ(folders::MakeFolders(root + "/a/b"), 0);
    struct stat st {};
    ASSERT_EQ(stat((root + "/a/b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    { FILE* f = std::fopen((root + "/plain").c_str(), "w"); if (f) std::fclose(f); }
    // A plain file already holds the name, so existing is not enough to count as success.
    EXPECT_EQ(folders::MakeFolders(root + "/plain"), ENOTDIR);
    std::filesystem::remove_all(root);
}

// An account the password database does not know, with HOME unset: no home,
// and so no folder below it, and no port folder; never /tmp, never /.
TEST(UserFolders, NoHomeMeansNoFolderAtAll)
{
    const std::optional<uid_t> homeless = UidWithoutAccount();
    if (!homeless)
        GTEST_SKIP() << "needs root to become an account with no home";
    // Cleared before the fork, so the child inherits an environment with nothing to find a home
    // by.
    const ScopedEnv home("HOME", nullptr);
    const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const ScopedEnv data("XDG_DATA_HOME", nullptr);
    const ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    const ScopedEnv ports("VESK_PORTS_DIR", nullptr);
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    // Root cannot take its rights back after setuid, so the change is made in a child and the test
    // process keeps its own id.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(answer[0]);
        if (setuid(*homeless) != 0)
            _exit(2);
        // Five answers joined by four bars: if all are empty the text is exactly "||||", and a
        // folder that does turn up shows by its position.
        const std::string all = folders::Home() + "|" + folders::ConfigHome() + "|" + folders::DataHome() + "|" +
                                folders::CacheHome() + "|" + folders::PortsFolder();
        const ssize_t n = write(answer[1], all.data(), all.size());
        // The status tells the failures apart: 2 for a refused setuid, 3 for a write that fell
        // short.
        _exit(n == static_cast<ssize_t>(all.size()) ? 0 : 3);
    }
    // The read loop ends at end of file, which comes only when no write end is left open, this
    // process's copy included.
    close(answer[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<size_t>(n));
    close(answer[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(got, "||||");
}

}  // namespace
