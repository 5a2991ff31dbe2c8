// Opening the manual without a shell, and the warning sound's wave.
#include "tests/ui/UiTestSupport.h"

#include "tests/ScopedEnv.h"

#include "res/Resource.h"
#include "ui/kit/ResourceImages.h"
#include "ui/kit/ShellOpen.h"

#include <wx/stdpaths.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using ManualTest = RunningProgram;

TEST(ManualCommand, ArgumentVectorForEachAction)
{
    // The action "open" stands for xdg-open. wxJoin puts a bar between the words, so each expected
    // string shows exactly where one argument ends and the next begins.
    EXPECT_EQ(wxJoin(ShellCommandLine("open", "rdl_man.pdf", ""), '|'), "xdg-open|rdl_man.pdf");
    // The action is matched without regard to case, the blank leaves the file name one word, and
    // the parameter -x is dropped, because xdg-open gets the file alone.
    EXPECT_EQ(wxJoin(ShellCommandLine("OPEN", "a b.pdf", "-x"), '|'), "xdg-open|a b.pdf");
    // Any other action is itself the program. Its parameters are split at blanks, with a quoted
    // part kept as one word and its quotes removed, and the file comes last.
    EXPECT_EQ(wxJoin(ShellCommandLine("evince", "m.pdf", "--page-label=3 \"two words\""), '|'),
              "evince|--page-label=3|two words|m.pdf");
}

TEST_F(ManualTest, FailingProgramGivesMessage257AndNoShellSeesTheFileName)
{
    ASSERT_TRUE(Start());
    // A shell would run the command inside the name; the argument vector
    // hands it over as one word.
    const std::string marker = m_home + "/ran";
    // These globals are set after Start, which fills them from the settings and would overwrite
    // earlier values. The program "true" ignores its arguments and exits with 0, so no box is due.
    g_strManualAction = "true";
    g_strManualFile = "x; touch " + marker + " $(touch " + marker + ")";
    g_strManualDirectory = m_home;
    OpenUserManual();
    // A failure is told later, from the event loop, so the events run for half a second before the
    // absence of a box and of the marker means anything.
    RunEventsFor(500);
    EXPECT_TRUE(m_boxes.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(marker));

    // "false" starts but exits with a nonzero status, which counts as a failure to open the
    // manual.
    g_strManualAction = "false";
    OpenUserManual();
    ASSERT_TRUE(RunEventsUntil([this] { return !m_boxes.boxes.empty(); }));
    EXPECT_EQ(m_boxes.boxes[0].text, "The QVX User Manual could not be opened.");
    EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);

    // The old box has to go first, or the wait below would end at once on it. This time the
    // program cannot be started at all, and the message is the same.
    m_boxes.boxes.clear();
    g_strManualAction = m_home + "/no-such-program";
    OpenUserManual();
    ASSERT_TRUE(RunEventsUntil([this] { return !m_boxes.boxes.empty(); }));
    EXPECT_EQ(m_boxes.boxes[0].text, "The QVX User Manual could not be opened.");
}

// xdg-open fails on a desktop that has no program for PDF files: the box
// then says which package to install; with a viewer, it is the plain message.
TEST_F(ManualTest, WithoutAPdfViewerTheBoxSaysWhatToInstall)
{
    const std::string bin = m_home + "/bin";
    std::filesystem::create_directories(bin);
    // Writes an executable shell script. A second call with the same name replaces the file, which
    // is how xdg-mime changes its answer from case to case.
    auto script = [&](const std::string& name, const std::string& body) {
        const std::string path = bin + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    };
    script("xdg-open", "exit 3");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // The script directory stands in front of the old path, so its xdg-open and xdg-mime are found
    // before installed ones, while other programs are still found behind it.
    ScopedEnv searchPath("PATH", bin + ":" + path);
    ASSERT_TRUE(Start());
    g_strManualAction = "open";
    g_strManualFile = m_home + "/qvx-manual.pdf";
    struct Case {
        const char* viewer;  // what xdg-mime names for PDF files
        bool hint;
    };
    for (const Case& c : {Case{"", true}, Case{"echo org.gnome.Evince.desktop", false}}) {
        script("xdg-mime", c.viewer);
        m_boxes.boxes.clear();
        OpenUserManual();
        ASSERT_TRUE(RunEventsUntil([this] { return !m_boxes.boxes.empty(); }));
        const std::string text = m_boxes.boxes[0].text;
        // Searching backwards from position 0 tests that the text starts with the message; the
        // hint may follow it.
        EXPECT_EQ(text.rfind("The QVX User Manual could not be opened.", 0), 0u) << text;
        EXPECT_EQ(text.find("sudo apt install evince") != std::string::npos, c.hint) << text;
    }
}

TEST_F(ManualTest, WithoutStoredSettingsTheInstalledManualBesideTheProgramIsOpened)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_strManualAction, "open");
    const std::filesystem::path file(g_strManualFile.utf8_string());
    EXPECT_TRUE(file.is_absolute()) << file;
    // PREFIX/bin/PROGRAM and PREFIX/share/qvx-configuration/qvx-manual.pdf, in the build tree as installed.
    const std::filesystem::path prefix =
        std::filesystem::path(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path().parent_path();
    EXPECT_EQ(file, prefix / "share" / "qvx-configuration" / "qvx-manual.pdf");
    EXPECT_TRUE(g_strManualParameters.empty());
    EXPECT_TRUE(g_strManualDirectory.empty());
}

TEST_F(ManualTest, StoredManualSettingsAreReadAtStart)
{
    // The file has to be written before Start, which reads it. The parameters stay one unsplit
    // string here; they become words when the command line is built.
    WriteSettings("[User Manual]\nAction=okular\nFile=/opt/qvx/manual.pdf\nParameters=-p 2\nDirectory=/opt/qvx\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_strManualAction, "okular");
    EXPECT_EQ(g_strManualFile, "/opt/qvx/manual.pdf");
    EXPECT_EQ(g_strManualParameters, "-p 2");
    EXPECT_EQ(g_strManualDirectory, "/opt/qvx");
}

TEST(WarningSound, WaveIsEightyFourMillisecondsOfSixteenBitMono)
{
    const auto wave = LoadResWave(IDR_WAVE_WARNING);
    // The header fields read below reach up to byte 43, so a shorter wave has to end the test
    // here.
    ASSERT_GE(wave.size(), 44u);
    // Wave headers store their numbers with the lowest byte first.
    const auto u32 = [&](size_t at) { return wave[at] | wave[at + 1] << 8 | wave[at + 2] << 16 | wave[at + 3] << 24; };
    const unsigned rate = u32(24);
    const unsigned dataBytes = u32(40);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(wave[22], 1);    // mono
    EXPECT_EQ(wave[34], 16);   // bits per sample
    // Two bytes make one mono sample: 3704 data bytes would be 1852 samples, and 1852 / 22050 s is
    // 83.99 ms. The tolerance of 0.1 ms is about two samples.
    EXPECT_NEAR(dataBytes / 2.0 / rate * 1000.0, 84.0, 0.1);
}

}  // namespace
