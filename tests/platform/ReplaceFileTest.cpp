// Replacing a file whole or not at all.
#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/qvx-replace-test-XXXXXX";
        m_dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look alike here.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before the next step.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // Counts links as well as files, which is how the tests notice a working file left behind.
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }

    std::string m_dir;
};

TEST_F(ReplaceFileTest, WritesTheWholeFileAndReplacesWhatALinkPointsTo)
{
    const std::string file = m_dir + "/report.pdf";
    const std::string link = m_dir + "/latest.pdf";
    Write(file, "old");
    fs::create_symlink(file, link);

    // The callback returns 0 or an errno value, and ReplaceFile passes a failure on. Putting the
    // new file at the link's own path would destroy the link, so the target has to be replaced.
    EXPECT_EQ(ReplaceFile(link, [](int fd) { return WriteAll(fd, "new text", 8); }), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Read(file), "new text");
    EXPECT_EQ(Entries(), 2u);

    EXPECT_EQ(ReplaceFile(m_dir + "/fresh.pdf", [](int fd) { return WriteAll(fd, "x", 1); }), 0);
    EXPECT_EQ(Read(m_dir + "/fresh.pdf"), "x");
}

TEST_F(ReplaceFileTest, FailedWriteLeavesTheOldFileAndNothingElse)
{
    const std::string file = m_dir + "/report.pdf";
    Write(file, "old");
    // Part of the bytes went out before the disk was full.
    EXPECT_EQ(ReplaceFile(file, [](int fd) { return WriteAll(fd, "ne", 2) == 0 ? ENOSPC : -1; }), ENOSPC);
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);

    // The callback reports success, so ENOENT can only come from ReplaceFile itself: a missing
    // parent folder is not made.
    EXPECT_EQ(ReplaceFile(m_dir + "/missing/report.pdf", [](int) { return 0; }), ENOENT);
    EXPECT_EQ(Entries(), 1u);
}

TEST(WriteAll, ReportsTheErrorOfAFullDevice)
{
    // On Linux each write to this device fails with ENOSPC, so no disk has to be filled.
    const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "x", 1), ENOSPC);
    close(fd);
}

}  // namespace
