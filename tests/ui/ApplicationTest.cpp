// The application's start and end: the single-copy lock, the stored port
// and its check marks, the COM X dialog, and the command line.
#include "tests/ScopedEnv.h"
#include "tests/ui/UiTestSupport.h"

#include "engine/Globals.h"
#include "engine/OperationCodes.h"
#include "platform/InstanceLock.h"
#include "res/Resource.h"
#include "ui/dialogs/DialogCOMPort.h"
#include "ui/kit/CSpinField.h"
#include "ui/kit/CommandLineInfo.h"

#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ApplicationTest = RunningProgram;

// The test itself holds the lock under the name the program uses, so `Start` finds it taken. The
// port 7 planted beforehand shows afterwards whether the refused start wrote any settings.
TEST_F(ApplicationTest, SecondCopyIsRefusedAfterHalfASecondAndLeavesTheStoredPort)
{
    WriteSettings("[Communications]\nComm Port=7\n");
    CInstanceLock firstCopy("QVXConfig");
    ASSERT_TRUE(firstCopy.Lock(0));

    wxStopWatch watch;
    EXPECT_FALSE(Start());
    // Only a lower bound is checked, a little under the half second, so that timer rounding or a
    // slow machine does not fail the test.
    EXPECT_GE(watch.Time(), 450);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, "Cannot execute, there is a copy already running.");
    EXPECT_EQ(m_boxes.boxes[0].caption, "QVX Configuration");
    EXPECT_EQ(m_boxes.boxes[0].type, MB_OK);
    EXPECT_EQ(Frame(), nullptr);

    // Settings are written during the exit steps, so the file is compared only after `Stop`.
    Stop();
    EXPECT_EQ(ReadSettings(), "[Communications]\nComm Port=7\n");
}

TEST_F(ApplicationTest, FailedOpenOfTheNamedFileEndsWithoutTouchingTheStoredPort)
{
    WriteSettings("[Communications]\nComm Port=7\n");
    // The port is a global that outlives a single start. Setting it to 0, which differs from the
    // stored 7, lets the last check show that the stored value was never loaded.
    g_nCommPort = 0;
    EXPECT_FALSE(Start({m_home + "/missing.cfg"}));
    EXPECT_EQ(Frame(), nullptr);
    Stop();
    // The framework still saves its recent-file list, which the record's
    // creation entered the default file into.
    EXPECT_EQ(ReadSettings().rfind("[Communications]\nComm Port=7\n", 0), 0u) << ReadSettings();
    EXPECT_EQ(g_nCommPort, 0u);
    // The lock went with the exit steps: the next start succeeds.
    CInstanceLock next("QVXConfig");
    EXPECT_TRUE(next.Lock(0));
}

TEST_F(ApplicationTest, LockThatCannotBeMadeIsReportedAsSuchNotAsASecondCopy)
{
    // The lock file's place holds a folder of its name.
    std::filesystem::create_directories(m_home + "/run/QVXConfig");

    EXPECT_FALSE(Start());
    // Comparing the whole list also proves that no second message, such as the one about a running
    // copy, was shown.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Cannot execute, the lock file " + m_home +
                                                        "/run/QVXConfig could not be made: Is a directory."});
    EXPECT_EQ(Frame(), nullptr);
}

TEST_F(ApplicationTest, UnreadableSettingsAreSaidOnceAndAGoodFileIsWrittenAtExit)
{
    // A fixed seed gives the same 600 bytes on each run, so a failure can be repeated.
    std::mt19937 random(15);
    std::string bytes(600, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    WriteSettings(bytes);

    ASSERT_TRUE(Start());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"The settings file " +
                                                        CQVXConfigurationApp::SettingsPath().utf8_string() +
                                                        " could not be read.\r\nThe program starts with its default "
                                                        "settings and writes a new settings file at exit."});
    // With nothing readable in the file, the port falls back to 1.
    EXPECT_EQ(g_nCommPort, 1u);
    Stop();
    // The program writes the space in the key with a backslash, while the files planted by these
    // tests use a plain space; both forms are read.
    EXPECT_EQ(ReadSettings().rfind("[Communications]\nComm\\ Port=1\n", 0), 0u) << ReadSettings();

    // Messages pile up over several starts. Clearing them lets the second start, which reads the
    // file written by the first, be judged alone.
    m_boxes.boxes.clear();
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{});
}

// The settings are written through a symbolic link (a dotfiles set-up keeps
// the link), and never onto a FIFO at their name.
TEST_F(ApplicationTest, SettingsAreWrittenThroughALinkAndNeverOntoAFifo)
{
    const std::string path = CQVXConfigurationApp::SettingsPath().utf8_string();
    const std::string real = m_home + "/dotfiles.conf";
    // The link is placed at the settings path by hand, so its folder has to be made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(real) << "[Communications]\nComm Port=4\n";
    std::filesystem::create_symlink(real, path);
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_nCommPort, 4u);
    Stop();
    // A save that renamed a new file over this path would have turned the link into a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Searching from `Port=` on matches whether the space in the key name is escaped or not.
    EXPECT_NE(ReadSettings().find("Port=4\n"), std::string::npos) << ReadSettings();

    // This removes only the link and frees the name for the FIFO; the file it pointed to stays.
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // An ordinary open of a FIFO for reading waits for a writer, and there is none here. That
    // `Start` returns at all shows the program does not wait at the settings path.
    ASSERT_TRUE(Start());
    Stop();
    EXPECT_TRUE(std::filesystem::is_fifo(path));
}

TEST_F(ApplicationTest, FifoNamedOnTheCommandLineIsRefusedWithoutWaitingForAWriter)
{
    const std::string fifo = m_home + "/pipe.cfg";
    // Mode 0600 lets the test's own user read and write the FIFO, so the refusal comes from the
    // kind of file and not from its permissions.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Start({fifo}));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Access to " + fifo + " was denied.\n" + fifo + ": it is a FIFO, not a regular file."});
}

// One stored text with the port the program must make of it and the single menu item that must
// carry the mark.
struct StoredPortCase {
    const char* stored;       // nullptr: no value stored
    std::uint32_t port;
    int checked;              // command with the check mark
};

// GoogleTest picks this function up by its name and argument type, so a failing case is shown as
// its settings line and not as raw bytes.
void PrintTo(const StoredPortCase& c, std::ostream* os)
{
    *os << "Comm Port=" << (c.stored ? c.stored : "(none)");
}

class StoredPortTest : public RunningProgram, public testing::WithParamInterface<StoredPortCase> {};

// Follows one value through its whole life: from the file to the global at start, from there to
// the menu marks, and back to the file at exit.
TEST_P(StoredPortTest, IsReadAtStartCheckedInTheMenuAndWrittenBackAtExit)
{
    const StoredPortCase& c = GetParam();
    if (c.stored)
        WriteSettings(std::string("[Communications]\nComm Port=") + c.stored + "\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(g_nCommPort, c.port);

    Frame()->UpdateCommunicationsChecks();
    wxMenuBar* bar = Frame()->GetMenuBar();
    // Comparing all five items proves that exactly one is marked. For port 300 that is COM X, with
    // COM 1 to COM 4 clear.
    for (int command : {ID_COMM_COM1, ID_COMM_COM2, ID_COMM_COM3, ID_COMM_COM4, ID_COMM_COMX}) {
        EXPECT_EQ(bar->IsChecked(command), command == c.checked) << command;
        EXPECT_EQ(bar->FindItem(command)->GetKind(), wxITEM_RADIO) << command;
    }

    BecomeIdle();
    Stop();
    // The file is read back through `wxFileConfig` and not as text, so the escaped space in the
    // key does not matter.
    wxFileConfig stored(wxString(), wxString(), CQVXConfigurationApp::SettingsPath(), wxString(),
                        wxCONFIG_USE_LOCAL_FILE);
    // The default of -1 equals no expected port, so a missing value fails. A stored 0 must come
    // back as 1, and 300 must come back whole, not cut to one byte.
    EXPECT_EQ(stored.ReadLong("/Communications/Comm Port", -1), static_cast<long>(c.port)) << ReadSettings();
}

// A missing value and 0 both lead to port 1. Port 4 is the last with an item of its own; 7 and 300
// share COM X, and 300 does not fit in a byte.
INSTANTIATE_TEST_SUITE_P(Ports, StoredPortTest,
                         testing::Values(StoredPortCase{nullptr, 1, ID_COMM_COM1},
                                         StoredPortCase{"0", 1, ID_COMM_COM1},
                                         StoredPortCase{"4", 4, ID_COMM_COM4},
                                         StoredPortCase{"7", 7, ID_COMM_COMX},
                                         StoredPortCase{"300", 300, ID_COMM_COMX}),
                         [](const testing::TestParamInfo<StoredPortCase>& info) {
                             // GoogleTest needs unique names made of letters, digits or
                             // underscores, hence `StoredNone` and `Stored300`.
                             return std::string("Stored") + (info.param.stored ? info.param.stored : "None");
                         });

TEST_F(ApplicationTest, ViewHandsTheLowByteOfThePortToTheLinkAndStartsBusy)
{
    ASSERT_TRUE(Start());
    CQVXConfigurationView* view = View();
    ASSERT_NE(view, nullptr);
    // The port is read after the view exists: the link still has 0.
    EXPECT_EQ(view->m_link.GetPort(), 0);
    EXPECT_EQ(view->m_link.GetBaud(), 19200u);
    EXPECT_EQ(view->m_link.GetResponseDelay(), 20);
    EXPECT_EQ(view->m_link.GetRetries(), 3);
    // These checks run before `RunEventsUntil` lets the timer fire, so the upload is still only
    // pending: the operation is set and the timer armed, but nothing has failed yet.
    EXPECT_EQ(view->Engine().m_nOperation, OP_STARTUP_UPLOAD);
    EXPECT_EQ(view->Engine().m_strProgramStatus, "Uploading");
    EXPECT_TRUE(view->Engine().IsTimerArmed());
    EXPECT_EQ(Frame()->GetTitle(), "Untitled - QVX Configuration");
    // The first tick starts the upload; with no link component registered
    // in this home it fails at its first transfer.
    EXPECT_TRUE(RunEventsUntil([view] { return view->IsIdle(); }, 5000));
    EXPECT_EQ(view->Engine().m_strProgramStatus, "Upload Failed");
    EXPECT_EQ(view->Panel().m_strCommStatus, "Bad Communication");
    // `back()` on an empty vector is undefined, so the test must stop here if no message was
    // shown.
    ASSERT_FALSE(m_boxes.boxes.empty());
    EXPECT_EQ(m_boxes.boxes.back().text, "Upload Failure!!!");
}

// The window goes on the screen once, made: its first map comes after the
// view has sized it and shown its pages, not at the frame's first size.
TEST_F(ApplicationTest, WindowIsFirstMappedAtItsFinalSizeWithItsPagesShowing)
{
    // Filled by the hook below at the first map of the main window; `seen` keeps later maps from
    // overwriting it.
    struct FirstMap {
        bool seen = false;
        int width = 0, height = 0;
        bool sheetShown = false;
    } first;
    // The window does not exist before `Start`, so no handler can be connected to it yet. An
    // emission hook on the widget class sees the map signal of every widget and picks out the
    // right one.
    const guint signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    const gulong hook = g_signal_add_emission_hook(
        signal, 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
            auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
            auto* map = static_cast<FirstMap*>(data);
            // The top window is looked up on every call, because the first maps may come before
            // there is a main frame.
            auto* frame = dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow());
            // Returning TRUE keeps the hook installed; FALSE would remove it at the first widget
            // that is not the frame.
            if (map->seen || !frame || widget != frame->GetHandle())
                return TRUE;
            map->seen = true;
            gtk_window_get_size(GTK_WINDOW(widget), &map->width, &map->height);
            auto* view = dynamic_cast<CQVXConfigurationView*>(frame->GetDocumentManager()->GetCurrentView());
            // Each pointer is tested before it is used, so a map that came before the view or its
            // sheet was made would record false and not crash.
            map->sheetShown = view && view->Pages().m_sheet && view->Pages().m_sheet->IsShown();
            return TRUE;
        },
        &first, nullptr);
    const bool started = Start();
    // The hook holds a pointer to a local variable, so it is removed before the ASSERT below can
    // leave the function.
    g_signal_remove_emission_hook(signal, hook);
    ASSERT_TRUE(started);
    ASSERT_TRUE(RunEventsUntil([&] { return first.seen; }));
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(Frame()->GetHandle()), &width, &height);
    EXPECT_EQ(first.width, width);
    EXPECT_EQ(first.height, height);
    EXPECT_TRUE(first.sheetShown);
}

// COM X: the dialog's checks keep it open; Escape keeps the old port.
TEST_F(ApplicationTest, ComPortDialogRefusesBadNumbersAndEscapeKeepsThePort)
{
    WriteSettings("[Communications]\nComm Port=3\n");
    ASSERT_TRUE(Start());
    struct Entry {
        const char* typed;
        const char* message;
    };
    const Entry entries[] = {
        {"", "Enter a positive integer."},
        {"0", "Enter an integer between 1 and 255."},
        {"256", "Enter an integer between 1 and 255."},
    };
    std::vector<bool> stillOpen;
    // The script has to be in place before the command is sent, because the modal dialog keeps
    // `ProcessEvent` from returning until it is closed.
    ModalScript script([&](wxDialog* dialog) {
        auto* edit = dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_COM_PORT_EDIT));
        EXPECT_EQ(edit->GetText(), "3");
        for (const Entry& entry : entries) {
            edit->SetText(entry.typed);
            ClickButton(dialog, wxID_OK);
            // The answer is recorded while the dialog is up: a refused OK leaves it modal, an
            // accepted one would have ended it.
            stillOpen.push_back(dialog->IsModal());
        }
        // None of the entries closes the dialog, so Escape is what lets the command below return.
        PressEscape(dialog);
    });
    wxCommandEvent command(wxEVT_MENU, ID_COMM_COMX);
    Frame()->GetEventHandler()->ProcessEvent(command);

    EXPECT_EQ(stillOpen, std::vector<bool>(3, true));
    ASSERT_EQ(m_boxes.boxes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Messages are expected in the order of typing. The empty text gets its own message, while
        // 0 and 256, just outside either end of the range, share the other.
        EXPECT_EQ(m_boxes.boxes[i].text, entries[i].message);
        EXPECT_EQ(m_boxes.boxes[i].type, MB_OK | MB_ICONEXCLAMATION);
    }
    EXPECT_EQ(g_nCommPort, 3u);
}

// The stored 300 is outside the 1 to 255 that OK accepts, yet the dialog shows it unchanged. The
// test then types 12, and OK makes that the port without a message.
TEST_F(ApplicationTest, ComPortDialogOffersAStoredNumberAbove255AndOkKeepsIt)
{
    WriteSettings("[Communications]\nComm Port=300\n");
    ASSERT_TRUE(Start());
    wxString shown;
    ModalScript script([&](wxDialog* dialog) {
        shown = dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_COM_PORT_EDIT))->GetText();
        dynamic_cast<CSpinField*>(dialog->FindWindow(IDC_COM_PORT_EDIT))->SetText("12");
        ClickButton(dialog, wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, ID_COMM_COMX);
    Frame()->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(shown, "300");
    EXPECT_EQ(g_nCommPort, 12u);
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(ApplicationTest, NumberedComItemsSetThePort)
{
    ASSERT_TRUE(Start());
    for (int port = 1; port <= 4; ++port) {
        // Relies on the four command numbers being consecutive: port 3 gives `ID_COMM_COM1` + 2,
        // the item for COM 3.
        wxCommandEvent command(wxEVT_MENU, ID_COMM_COM1 + port - 1);
        Frame()->GetEventHandler()->ProcessEvent(command);
        EXPECT_EQ(g_nCommPort, static_cast<std::uint32_t>(port));
    }
}

// An embedded start makes `Start` return false like a refused one. After the exit steps the
// settings must hold no port entry.
TEST_F(ApplicationTest, EmbeddingSwitchEndsTheProgramWithoutWindowOrSettings)
{
    EXPECT_FALSE(Start({"-Embedding"}));
    EXPECT_EQ(Frame(), nullptr);
    Stop();
    EXPECT_EQ(ReadSettings().find("Comm Port"), std::string::npos);
}

// `result` defaults to `Run`, so only the rows that stop at help, version or an error need to name
// it.
struct CommandLineCase {
    std::vector<const char*> args;
    CCommandLineInfo::ShellCommand command;
    const char* file;
    bool embedded;
    CCommandLineInfo::ParseResult result = CCommandLineInfo::Run;
};

// The parser is used directly, without the running program, so this is a plain TEST with no
// fixture.
TEST(CommandLine, SwitchesAndFileNames)
{
    using Info = CCommandLineInfo;
    // `/home/tech/a.cfg` begins like a switch but must be taken as a file name, and after `--` so
    // must `-odd.cfg`. Rows ending in an error expect an empty file name, although the command may
    // already be set: a fifth word after `/pt` leaves `FilePrintTo` behind.
    const CommandLineCase cases[] = {
        {{}, Info::FileNew, "", false},
        {{"/home/tech/a.cfg"}, Info::FileOpen, "/home/tech/a.cfg", false},
        {{"/p", "b.cfg"}, Info::FilePrint, "b.cfg", false},
        {{"-p", "b.cfg"}, Info::FilePrint, "b.cfg", false},
        {{"/pt", "c.cfg", "printer", "driver", "port"}, Info::FilePrintTo, "c.cfg", false},
        {{"/Embedding"}, Info::FileNew, "", true},
        {{"-automation"}, Info::FileNew, "", false},
        {{"/dde"}, Info::FileNothing, "", false},
        {{"--", "-odd.cfg"}, Info::FileOpen, "-odd.cfg", false},
        {{"--help", "a.cfg"}, Info::FileNew, "", false, Info::ShowHelp},
        {{"-h"}, Info::FileNew, "", false, Info::ShowHelp},
        {{"--version"}, Info::FileNew, "", false, Info::ShowVersion},
        {{"--bogus"}, Info::FileNew, "", false, Info::BadCommandLine},
        {{"-x", "a.cfg"}, Info::FileNew, "", false, Info::BadCommandLine},
        {{"a.cfg", "b.cfg"}, Info::FileNew, "", false, Info::BadCommandLine},
        {{"/pt", "c.cfg", "printer", "driver", "port", "more"}, Info::FilePrintTo, "", false, Info::BadCommandLine},
        {{"--pdf"}, Info::FileNew, "", false, Info::BadCommandLine},
        {{"--pdf", "out.pdf"}, Info::FilePdf, "", false, Info::BadCommandLine},
        {{"/p"}, Info::FilePrint, "", false, Info::BadCommandLine},
    };
    for (const CommandLineCase& c : cases) {
        wxArrayString args;
        for (const char* arg : c.args)
            args.push_back(arg);
        // Parsing fills the members of the object, so each row gets a new one and nothing carries
        // over from the row before.
        CCommandLineInfo info;
        EXPECT_EQ(info.ParseCommandLine(args), c.result) << wxJoin(args, ' ');
        // The error text must be set exactly when the result is `BadCommandLine`; help and version
        // leave it empty.
        EXPECT_EQ(info.m_strError.empty(), c.result != Info::BadCommandLine) << wxJoin(args, ' ');
        EXPECT_EQ(info.m_nShellCommand, c.command) << wxJoin(args, ' ');
        EXPECT_EQ(info.m_strFileName, c.file) << wxJoin(args, ' ');
        EXPECT_EQ(info.m_bRunEmbedded, c.embedded) << wxJoin(args, ' ');
    }
    CCommandLineInfo bad;
    bad.ParseCommandLine(wxSplit("a.cfg --bogus", ' '));
    // Only the first line of the error text is compared, so what follows it may change freely.
    EXPECT_EQ(bad.ErrorText("qvx-configuration").BeforeFirst('\n'), "qvx-configuration: Unknown long option 'bogus'");
    CCommandLineInfo printTo;
    // The words after the file name are taken by position: printer, driver, then port.
    printTo.ParseCommandLine(wxSplit("/pt c.cfg printer driver port", ' '));
    EXPECT_EQ(printTo.m_strPrinterName, "printer");
    EXPECT_EQ(printTo.m_strDriverName, "driver");
    EXPECT_EQ(printTo.m_strPortName, "port");
}

}  // namespace
