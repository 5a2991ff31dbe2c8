// The record's file state: its path made absolute with the title following
// it, the new-document step, the question before a modified record goes,
// and the data folder in the home folder. (The recent-file list needs the
// program's document manager: tests/ui.)
#include "config/CQVXConfigurationDoc.h"
#include "config/DataFolder.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DocumentPath : public ::testing::Test {
protected:
    CQVXConfigurationDoc m_doc;
};

TEST_F(DocumentPath, PathIsMadeAbsoluteAndNamesTheRecord)
{
    const wxString cwd = wxFileName::GetCwd();
    const std::pair<const char*, wxString> cases[] = {
        {"/tmp/first.cfg", "/tmp/first.cfg"},
        {"sub/../second.cfg", cwd + "/second.cfg"},
        {"./My Config.cfg", cwd + "/My Config.cfg"},
        {"/tmp//a/./b.cfg", "/tmp/a/b.cfg"},
    };
    for (const auto& [given, absolute] : cases) {
        m_doc.SetPathName(given);
        EXPECT_EQ(m_doc.GetPathName(), absolute) << given;
        EXPECT_EQ(m_doc.GetTitle(), wxFileName(absolute).GetFullName()) << given;
    }
}

TEST_F(DocumentPath, NewDocumentStepEmptiesThePathAndTheModifiedMark)
{
    m_doc.SetPathName("/tmp/x.cfg");
    m_doc.Modify(true);
    EXPECT_TRUE(m_doc.OnNewDocument());
    EXPECT_EQ(m_doc.GetPathName(), "");
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.GetTitle(), "Untitled");
}

TEST_F(DocumentPath, OnlyAModifiedRecordIsAskedAboutAndTheAnswerDecides)
{
    int asked = 0;
    bool answer = false;
    EXPECT_TRUE(m_doc.OnSaveModified());   // no question installed
    m_doc.SetSaveModifiedPrompt([&] {
        ++asked;
        return answer;
    });
    EXPECT_TRUE(m_doc.OnSaveModified());
    EXPECT_EQ(asked, 0);
    m_doc.Modify(true);
    EXPECT_FALSE(m_doc.OnSaveModified());
    answer = true;
    EXPECT_TRUE(m_doc.OnSaveModified());
    EXPECT_EQ(asked, 2);
}

TEST(DataFolder, LivesInTheHomeFolderAndIsMadeParentFirst)
{
    char pattern[] = "/tmp/qvx_home_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    const char* previous = std::getenv("HOME");
    const std::string saved = previous ? previous : "";
    setenv("HOME", home.c_str(), 1);

    EXPECT_EQ(DataFolder(), home + "/My Tarnwell Data/QVX");
    EXPECT_EQ(DefaultConfigFile(), home + "/My Tarnwell Data/QVX/Untitled.cfg");
    CreateDataFolders();
    EXPECT_TRUE(fs::is_directory(home + "/My Tarnwell Data/QVX"));
    CreateDataFolders();   // already there: nothing happens
    EXPECT_TRUE(fs::is_directory(home + "/My Tarnwell Data/QVX"));

    // A file in the way is passed over.
    fs::remove_all(home + "/My Tarnwell Data");
    std::FILE* blocker = std::fopen((home + "/My Tarnwell Data").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    CreateDataFolders();
    EXPECT_FALSE(fs::is_directory(home + "/My Tarnwell Data"));

    if (previous)
        setenv("HOME", saved.c_str(), 1);
    else
        unsetenv("HOME");
    fs::remove_all(home);
}

}  // namespace
