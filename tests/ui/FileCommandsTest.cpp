// The file commands end to end with real files in a home of their own: New,
// Open, Save and Save As with their questions, folders and dialog, the
// recent-file list in the File menu, and the save-changes question after a
// read that failed part-way.
#include "tests/ui/ScriptedAnswers.h"
#include "tests/ui/UiTestSupport.h"

#include "config/DataFolder.h"
#include "res/Resource.h"
#include "ui/CQVXDocManager.h"
#include "ui/kit/TemplateBuilder.h"
#include "ui/pages/CPageHart.h"
#include "ui/pages/CPageModbus.h"

#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// The default record as the current layout stores it.
const Bytes kDefaultFile = {0x03, 0x00, 0x00, 0x80, 0x00, 0x80, 0x80, 0x00, 0x80, 0x01, 0x05, 0x01, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' '};

// New, Open and the recent-file entries are refused with this text, Save and Save As with the one
// below. The tests compare whole box texts, so any change in the program's wording has to be made
// here too.
const char kIdleToLoad[] = "Must be idle to load a configuration file";
const char kIdleToSave[] = "Must be idle to save a configuration file";
const char kConfirmNew[] = "This action will delete all settings and set defaults\nDo you want to continue?";
const char kConfirmOpen[] = "Loading a configuration file will delete all current settings\nDo you want to continue?";

// Starts the program anew for each test and sends it commands as the menu would. The view and doc
// pointers belong to the program: once a test has let the window close, it looks only at files and
// at the recorded boxes, never at these pointers.
class FileCommandsTest : public RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        // A failed start ends SetUp here, before view and doc are set from a program that is not
        // there.
        ASSERT_TRUE(Start());
        BecomeIdle();
        view = View();
        doc = view->GetDocument();
        // Boxes from the start are dropped, so that a test can compare the full list of texts with
        // just what its own commands brought up.
        m_boxes.boxes.clear();
    }

    // The command as the menu sends it: through the frame, the document
    // manager and the view.
    void Command(int id)
    {
        // ProcessEvent runs the handlers before it returns, modal questions included, so the
        // expectations can follow a Command directly. Its result is not looked at: a command that
        // nobody handles shows only in what the test checks next.
        wxCommandEvent command(wxEVT_MENU, id);
        Frame()->GetEventHandler()->ProcessEvent(command);
    }

    // Only joins the name to the folder; nothing is created. Tests that check whether the program
    // makes the folder itself rely on that.
    std::string DataPath(const std::string& name) const { return DataFolder().utf8_string() + "/" + name; }

    // Replaces what the file held and hands the path back, so that the call can stand in a
    // declaration. The stream is a temporary, closed at the end of its statement, so the bytes are
    // in the file when the program opens it.
    std::string WriteFile(const std::string& path, const Bytes& bytes) const
    {
        // This makes the data folder as a side effect when the path lies in it. A test of the
        // program's own folder making must therefore keep its files elsewhere.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // A file that cannot be opened gives an empty vector, not an error, so a comparison with
    // expected bytes fails normally. Check the size before indexing where the file may be missing.
    static Bytes ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A 26-byte file of the default record with one byte changed.
    std::string WriteRecord(const std::string& name, size_t offset, unsigned char value) const
    {
        Bytes bytes = kDefaultFile;
        // The index is not checked, so offset must be below 26. WriteRecord("good.cfg", 0, 6)
        // gives a file with 6 HART retries and the defaults in all other fields.
        bytes[offset] = value;
        return WriteFile(DataPath(name), bytes);
    }

    // An edit box of the page showing, as the user types into it.
    wxTextCtrl* Edit(int id) const
    {
        // Searches the active page only, and the cast gives null for a control that is not a text
        // box. The callers use the result unchecked, so the page with that control has to be the
        // one showing.
        return dynamic_cast<wxTextCtrl*>(FindControl(view->Pages().m_sheet->GetActivePage(), id));
    }

    CQVXDocManager* Manager() const { return TheApp()->m_pDocManager; }
    wxString Title() const { return Frame()->GetTitle(); }

    // Taken once in SetUp and kept. They stay right after a file is opened because the program
    // reads into the same document and view, which the recent-file test checks.
    CQVXConfigurationView* view = nullptr;
    CQVXConfigurationDoc* doc = nullptr;
};

TEST_F(FileCommandsTest, TheRecentFileListHoldsOnlyFilesOpenedOrWritten)
{
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(Title(), "Untitled - QVX Configuration");
    EXPECT_EQ(Manager()->GetHistoryFilesCount(), 0u);
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_NEW);
    }
    // New gives the record a path, but a path alone is not a file that was opened or written, so
    // the list stays empty.
    EXPECT_EQ(Manager()->GetHistoryFilesCount(), 0u);
    // A save that fails enters nothing: the data folder is a file here.
    fs::remove_all(DataFolder().utf8_string());
    WriteFile(DataFolder().utf8_string(), {1});
    Command(ID_FILE_SAVE);
    EXPECT_EQ(Manager()->GetHistoryFilesCount(), 0u);
    // With the blocking file gone, the same Save must work without a question: the path that New
    // set has outlived the failed attempt.
    fs::remove(DataFolder().utf8_string());
    m_boxes.boxes.clear();
    Command(ID_FILE_SAVE);
    // The text after << is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(m_boxes.boxes.empty()) << m_boxes.Texts().front();
    ASSERT_EQ(Manager()->GetHistoryFilesCount(), 1u);
    EXPECT_EQ(Manager()->GetHistoryFile(0), DefaultConfigFile());
}

TEST_F(FileCommandsTest, NewThenSaveWritesUntitledInTheDataFolderWithoutADialog)
{
    // As an upload leaves it: the pages show what the record holds.
    doc->m_nHartRetries = 9;
    // Makes the 9 count as the saved state. New then has no unsaved change to ask about, and its
    // own question is the only box expected below.
    doc->TakeCleanImage();
    view->UpdateStatusDisplay();
    // Holds no paths and lives to the end of the test, so a file dialog from either New or Save
    // would be recorded in requests.
    FileDialogAnswers dialog;
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_NEW);
    }
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfirmNew});
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit does not wipe the settings.
    // The type is compared as a whole, so an added or lost flag fails as well.
    EXPECT_EQ(m_boxes.boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(doc->m_nHartRetries, 3);
    EXPECT_EQ(view->Pages().m_pageHart->m_nRetries, 3u);
    EXPECT_EQ(doc->GetPathName(), DefaultConfigFile());
    EXPECT_EQ(Title(), "Untitled.cfg - QVX Configuration");
    // New only names the file; the folder comes into being with the Save below.
    EXPECT_FALSE(fs::exists(DataFolder().utf8_string()));

    m_boxes.boxes.clear();
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(dialog.requests.empty());
    EXPECT_TRUE(m_boxes.boxes.empty());
    // All 26 bytes are compared, which also shows that the 9 retries set before New did not find
    // their way back through the pages.
    EXPECT_EQ(ReadFile(DataPath("Untitled.cfg")), kDefaultFile);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FileCommandsTest, NewAnsweredNoChangesNothing)
{
    // Any value other than the default 3 would do: a reset before the answer was known would turn
    // it back to 3.
    doc->m_nHartRetries = 9;
    {
        BoxAnswers answers(m_boxes, {IDNO});
        Command(ID_FILE_NEW);
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfirmNew});
    EXPECT_EQ(doc->m_nHartRetries, 9);
    EXPECT_EQ(doc->GetPathName(), "");
}

TEST_F(FileCommandsTest, SaveRightAfterStartAsksForANameInTheDataFolder)
{
    {
        FileDialogAnswers dialog;   // Cancel
        Command(ID_FILE_SAVE);
        ASSERT_EQ(dialog.requests.size(), 1u);
        const FileDialogRequest& request = dialog.requests[0];
        EXPECT_FALSE(request.open);
        EXPECT_EQ(request.title, "Save As");
        EXPECT_EQ(request.folder, DataFolder());
        // A record without a path gets the bare pattern on Save, whereas Save As offers
        // "Untitled.cfg" in the same state, as the tests below show.
        EXPECT_EQ(request.name, "*.cfg");
        EXPECT_EQ(request.wildcard, "QVX Config Files (*.cfg)|*.cfg");
        EXPECT_EQ(request.style, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    }
    // The folders are made before the dialog; nothing is written on Cancel.
    EXPECT_TRUE(fs::is_directory(DataFolder().utf8_string()));
    EXPECT_TRUE(fs::is_empty(DataFolder().utf8_string()));
    EXPECT_EQ(doc->GetPathName(), "");

    // A pattern is asked again; a name without extension gets "cfg", and a
    // file that does not exist yet is created only when the user agrees.
    dynamic_cast<wxTextCtrl*>(FindControl(view->GetForm(), IDC_TAG))->ChangeValue("PUMP");
    // The first answer is still a pattern and brings the dialog back, the second becomes site.cfg.
    // The single Yes in the block below is for creating that file, so neither step may ask
    // anything more.
    FileDialogAnswers dialog({DataPath("*.cfg"), DataPath("site")});
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_SAVE);
    }
    ASSERT_EQ(dialog.requests.size(), 2u);
    EXPECT_EQ(dialog.requests[1].name, "*.cfg");
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"site.cfg\nThis file does not exist.\nDo you want to create it?"});
    // There is no MB_DEFBUTTON2 here: creating a file loses nothing, so Yes stays the default.
    EXPECT_EQ(m_boxes.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(doc->GetPathName(), DataPath("site.cfg"));
    EXPECT_EQ(Title(), "site.cfg - QVX Configuration");
    EXPECT_EQ(Manager()->GetHistoryFile(0), DataPath("site.cfg"));
    // The pages and the tag box went into the record first.
    const Bytes written = ReadFile(DataPath("site.cfg"));
    // The size has to hold before the iterator arithmetic below. The tag takes the last 8 of the
    // 26 bytes, from offset 18, and "PUMP" is filled up with four spaces.
    ASSERT_EQ(written.size(), 26u);
    EXPECT_EQ(std::string(written.begin() + 18, written.end()), "PUMP    ");
}

TEST_F(FileCommandsTest, RefusingToCreateAFileShowsTheDialogAgain)
{
    // One path for two dialogs: No to creating new.cfg brings the dialog back with the refused
    // name filled in, and as no answer is left, that second dialog is cancelled, which ends the
    // command.
    FileDialogAnswers dialog({DataPath("new.cfg")});
    {
        BoxAnswers answers(m_boxes, {IDNO});
        Command(ID_FILE_SAVE_AS);
    }
    ASSERT_EQ(dialog.requests.size(), 2u);
    EXPECT_EQ(dialog.requests[0].name, "Untitled.cfg");
    EXPECT_EQ(dialog.requests[1].name, "new.cfg");
    EXPECT_FALSE(fs::exists(DataPath("new.cfg")));
    EXPECT_EQ(doc->GetPathName(), "");
}

TEST_F(FileCommandsTest, SaveAsOverAnExistingFileReplacesItAndTakesItsName)
{
    // The old file is as long as a record, so only its contents can tell whether it was replaced.
    const std::string path = WriteFile(m_home + "/elsewhere/old.cfg", Bytes(26, 0x77));
    doc->m_nHartRetries = 4;
    // Saving takes the pages into the record first. Without this refresh the page would still show
    // 3 and put it back over the 4 set above.
    view->UpdateStatusDisplay();
    FileDialogAnswers dialog({wxString::FromUTF8(path)});
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(m_boxes.boxes.empty());   // the chooser itself asked about replacing it
    Bytes expected = kDefaultFile;
    // Byte 0 of the file is the number of HART retries, so this is the one byte that differs from
    // the default record.
    expected[0] = 4;
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(doc->GetPathName(), wxString::FromUTF8(path));
    EXPECT_EQ(Title(), "old.cfg - QVX Configuration");
    // Before it had a name, the dialog offered the untitled one in the data folder.
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].name, "Untitled.cfg");
    EXPECT_EQ(dialog.requests[0].folder, DataFolder());

    // "cfg" added to a typed name can make it an existing file: asked here.
    FileDialogAnswers again({wxString::FromUTF8(m_home + "/elsewhere/old")});
    {
        // The chooser returned ".../old", so its own replace prompt was about that name and not
        // about old.cfg. The program has to ask once the extension is added, and No leads to a
        // second dialog, which is cancelled.
        BoxAnswers answers(m_boxes, {IDNO});
        Command(ID_FILE_SAVE_AS);
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"old.cfg already exists.\nDo you want to replace it?"});
    EXPECT_EQ(again.requests.size(), 2u);
    // Now it offers its own name in its own folder.
    EXPECT_EQ(again.requests[0].name, "old.cfg");
    EXPECT_EQ(again.requests[0].folder, wxString::FromUTF8(m_home + "/elsewhere"));
}

// A FIFO chosen as the file to save into: the chooser's replace question is
// answered yes, and the save then refuses it at once, saying what it is,
// without waiting for a reader; the record stays modified.
TEST_F(FileCommandsTest, SaveAsOntoAFifoIsRefusedWithoutWaitingAndSaysWhy)
{
    const std::string fifo = m_home + "/elsewhere/pipe.cfg";
    fs::create_directories(m_home + "/elsewhere");
    // Opening a FIFO for writing normally blocks until somebody opens it for reading, and nobody
    // does here. A save that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Set beforehand so that a refused save that cleared the mark would be noticed.
    doc->Modify(true);
    FileDialogAnswers dialog({wxString::FromUTF8(fifo)});
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{fifo + ": it is a FIFO, not a regular file."});
    // The FIFO must still be there as it was, not replaced by a regular file of the same name.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(doc->IsModified());
    // Exactly one entry, the FIFO itself: the refused save has left no half-written helper file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_home + "/elsewhere"), fs::directory_iterator()), 1);
}

struct BusyCase {
    int command;
    const char* message;
};

TEST_F(FileCommandsTest, FileCommandsWhileBusyAreRefusedAndChangeNothing)
{
    // Three values tell the outcomes apart: the file holds 7, the record gets 2 and the default is
    // 3. A load would turn the record to 7, a reset to 3, and a save to this path would change the
    // file's 7.
    const std::string path = WriteRecord("busy.cfg", 0, 7);
    doc->m_nHartRetries = 2;
    const BusyCase cases[] = {
        {ID_FILE_NEW, kIdleToLoad}, {ID_FILE_OPEN, kIdleToLoad}, {ID_FILE_SAVE, kIdleToSave}, {ID_FILE_SAVE_AS, kIdleToSave},
    };
    // Only the engine's state is set, no transfer is started, so the busy state lasts through all
    // four commands.
    view->Engine().m_nOperation = OP_UPLOAD;
    for (const BusyCase& c : cases) {
        m_boxes.boxes.clear();
        // The path and the two Yes answers would carry a command all the way through. One that was
        // not refused would thus show in the box texts, the requests or the values checked after
        // the loop.
        FileDialogAnswers dialog({wxString::FromUTF8(path)});
        BoxAnswers answers(m_boxes, {IDYES, IDYES});
        Command(c.command);
        ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{c.message}) << c.command;
        EXPECT_EQ(m_boxes.boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
        EXPECT_TRUE(dialog.requests.empty());
    }
    EXPECT_EQ(doc->m_nHartRetries, 2);
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_FALSE(fs::exists(DataPath("Untitled.cfg")));
    EXPECT_EQ(ReadFile(path)[0], 7);
}

TEST_F(FileCommandsTest, AddressOf250OpensSilentlyAndIsNarrowedAtTheNextSave)
{
    Bytes bytes = kDefaultFile;
    // Byte 9 is the MODBUS address. 250 fits the byte but is above 247, the highest address the
    // save accepts.
    bytes[9] = 250;
    const std::string path = WriteFile(m_home + "/files/addr.cfg", bytes);
    FileDialogAnswers dialog({wxString::FromUTF8(path)});
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_OPEN);
    }
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfirmOpen});
    EXPECT_EQ(m_boxes.boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_TRUE(dialog.requests[0].open);
    EXPECT_EQ(dialog.requests[0].title, "Open");
    EXPECT_EQ(dialog.requests[0].name, "*.cfg");
    EXPECT_EQ(dialog.requests[0].folder, DataFolder());
    EXPECT_EQ(dialog.requests[0].style, wxFD_OPEN);
    // The test's own file lies in another folder, so it was Open that made the data folder.
    EXPECT_TRUE(fs::is_directory(DataFolder().utf8_string()));
    EXPECT_EQ(doc->m_nModbusAddress, 250);
    // The page takes the 250 over as it is; opening makes no range check and shows no box.
    EXPECT_EQ(view->Pages().m_pageModbus->m_nAddress, 250);
    EXPECT_EQ(doc->GetPathName(), wxString::FromUTF8(path));
    EXPECT_EQ(Title(), "addr.cfg - QVX Configuration");
    EXPECT_FALSE(doc->IsModified());

    m_boxes.boxes.clear();
    Command(ID_FILE_SAVE);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"MODBUS address > 247, set to 1."});
    // The address falls back to 1, which is also the default in byte 9. The 250 was the only
    // difference, so the file now equals the default record byte for byte.
    EXPECT_EQ(ReadFile(path), kDefaultFile);
}

TEST_F(FileCommandsTest, OpenAnsweredNoShowsNoDialog)
{
    FileDialogAnswers dialog;
    {
        BoxAnswers answers(m_boxes, {IDNO});
        Command(ID_FILE_OPEN);
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kConfirmOpen});
    EXPECT_TRUE(dialog.requests.empty());
}

TEST_F(FileCommandsTest, ShortFileOpenedKeepsTheModifiedMarkAndClosingAsksToSave)
{
    // Ten bytes, so reading gets as far as byte 9, the address 17, and then runs out. Fields that
    // lie further on get no new value.
    const std::string path = WriteFile(DataPath("short.cfg"), {5, 1, 0, 0, 30, 0x82, 0x80, 0, 0x80, 17});
    // A value of its own shows below that a field the file did not reach is left alone.
    doc->m_nBaudRate = 2;
    FileDialogAnswers dialog({wxString::FromUTF8(path)});
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_OPEN);
    }
    EXPECT_EQ(m_boxes.Texts(), (std::vector<std::string>{kConfirmOpen, "Unexpected file format."}));
    EXPECT_EQ(doc->m_nHartRetries, 5);
    EXPECT_EQ(doc->m_nModbusAddress, 17);
    EXPECT_EQ(doc->m_nBaudRate, 2);   // after the end of the file
    EXPECT_EQ(view->Pages().m_pageHart->m_nRetries, 5u);   // shown all the same
    // Open keeps the path and the modified mark although the read failed part-way, so the mixed
    // record cannot be lost without a question. The same file chosen from the recent list ends
    // differently, as a later test shows.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), wxString::FromUTF8(path));
    EXPECT_EQ(Title(), "short.cfg - QVX Configuration");

    // Cancel keeps the program running; No lets it close.
    m_boxes.boxes.clear();
    {
        BoxAnswers answers(m_boxes, {IDCANCEL});
        // Close(false) lets the window refuse; false means that Cancel stopped it.
        EXPECT_FALSE(Frame()->Close(false));
    }
    ASSERT_EQ(m_boxes.Texts(), std::vector<std::string>{"Save changes to short.cfg?"});
    EXPECT_EQ(m_boxes.boxes[0].type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    EXPECT_NE(Frame(), nullptr);
    {
        BoxAnswers answers(m_boxes, {IDNO});
        EXPECT_TRUE(Frame()->Close(false));
    }
    // Close has agreed, but a top-level window is deleted later by the event loop, so events must
    // run until the frame is gone.
    EXPECT_TRUE(RunEventsUntil([this] { return Frame() == nullptr; }));
    // Still the ten bytes it was made with: No has written nothing.
    EXPECT_EQ(ReadFile(path).size(), 10u);
}

TEST_F(FileCommandsTest, YesToSaveChangesTakesThePagesAndTheirChecksFirst)
{
    // Five bytes end at byte 4, the alarm 1 delay. 200 is above the limit of 120, which only comes
    // to light when the record is saved.
    const std::string path = WriteFile(DataPath("short.cfg"), {5, 1, 0, 0, 200});
    FileDialogAnswers dialog({wxString::FromUTF8(path)});
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_OPEN);
    }
    // Typed on the page: the question is about it, and Yes saves it, as
    // Save would, range check included.
    Edit(IDC_RETRIES)->ChangeValue("8");
    m_boxes.boxes.clear();
    {
        // The close needs two answers: Yes to the save question, then OK to the notice about the
        // delay. The notice does not stop the save or the close.
        BoxAnswers answers(m_boxes, {IDYES, IDOK});
        EXPECT_TRUE(Frame()->Close(false));
    }
    EXPECT_EQ(m_boxes.Texts(),
              (std::vector<std::string>{"Save changes to short.cfg?", "Alarm 1 delay > 120, set to 0 seconds."}));
    const Bytes written = ReadFile(path);
    // The five-byte file has become a full record, with the typed 8 in byte 0 and the corrected 0
    // in byte 4.
    ASSERT_EQ(written.size(), 26u);
    EXPECT_EQ(written[0], 8);
    EXPECT_EQ(written[4], 0);
}

// Each way the record can be closed or replaced, with what it asks first.
struct LosingCommand {
    // Shown by SCOPED_TRACE, so that a failure in the loop names its case.
    const char* name;
    int command;                       // 0: the window's close
    std::vector<std::string> before;   // boxes before the save question
};

TEST_F(FileCommandsTest, TypedChangesAreAskedAboutBeforeTheyAreLost)
{
    // The file holds 6, the record 3 and the edit box 7, so the checks after Cancel can tell a
    // load from a page taken into the record.
    const std::string good = WriteRecord("good.cfg", 0, 6);
    // The only entry in the list, which makes ID_FILE_MRU_FILE1 stand for this file.
    Manager()->AddFileToHistory(wxString::FromUTF8(good));
    const LosingCommand commands[] = {
        {"exit", 0, {}},
        {"new", ID_FILE_NEW, {kConfirmNew}},
        {"open", ID_FILE_OPEN, {kConfirmOpen}},
        {"recent file", ID_FILE_MRU_FILE1, {}},
    };
    for (const LosingCommand& c : commands) {
        SCOPED_TRACE(c.name);
        Edit(IDC_RETRIES)->ChangeValue("7");
        m_boxes.boxes.clear();
        FileDialogAnswers dialog({wxString::FromUTF8(good)});
        // One Yes for each earlier question, then Cancel for the save question. "new" gets {IDYES,
        // IDCANCEL}, "exit" just {IDCANCEL}.
        std::vector<int> replies(c.before.size(), IDYES);
        replies.push_back(IDCANCEL);
        {
            BoxAnswers answers(m_boxes, replies);
            if (c.command)
                Command(c.command);
            else
                EXPECT_FALSE(Frame()->Close(false));
        }
        std::vector<std::string> expected = c.before;
        expected.push_back("Save changes to Untitled?");
        EXPECT_EQ(m_boxes.Texts(), expected);
        // Cancel: the record, the path and the typed text stay.
        EXPECT_EQ(doc->m_nHartRetries, 3);
        // Still without a path: New has not given it Untitled.cfg, nor has an open given it
        // good.cfg.
        EXPECT_EQ(doc->GetPathName(), "");
        EXPECT_EQ(Edit(IDC_RETRIES)->GetValue(), "7");
    }
    ASSERT_NE(Frame(), nullptr);
    // Typed back to what the record holds: nothing to ask about.
    Edit(IDC_RETRIES)->ChangeValue("3");
    m_boxes.boxes.clear();
    // What counts is whether the page differs from the record, not whether somebody typed: 7
    // turned back to 3 is no change, and the window closes without a question.
    EXPECT_TRUE(Frame()->Close(false));
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(FileCommandsTest, NoToSaveChangesIsAskedOnceAndTheCloseGoesOn)
{
    Edit(IDC_RETRIES)->ChangeValue("7");
    {
        BoxAnswers answers(m_boxes, {IDNO});
        EXPECT_TRUE(Frame()->Close(false));
    }
    // A single entry in the list: the closing steps that follow the No do not ask again.
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_TRUE(RunEventsUntil([this] { return Frame() == nullptr; }));
    EXPECT_FALSE(fs::exists(DataPath("Untitled.cfg")));
}

TEST_F(FileCommandsTest, RecentFilesStandWhereThePlaceholderStands)
{
    wxMenu* file = Frame()->GetMenuBar()->GetMenu(0);
    // Separators are listed too, as "-", so comparing the lists checks where the entries stand and
    // not just that they exist.
    auto labels = [file] {
        std::vector<std::string> items;
        for (wxMenuItem* item : file->GetMenuItems())
            items.push_back(item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
        return items;
    };
    // Emptying the list from the front must bring the placeholder back, whatever the list held
    // before.
    while (Manager()->GetHistoryFilesCount() > 0)
        Manager()->RemoveFileFromHistory(0);
    const std::vector<std::string> head = {"&New\tCtrl+N", "&Open…\tCtrl+O", "&Save\tCtrl+S", "Save &As…", "-",
                                           "History…", "-", "&Print…\tCtrl+P", "Print Pre&view", "P&rint Setup…", "-"};
    auto expected = [&head](std::vector<std::string> entries) {
        std::vector<std::string> items = head;
        items.insert(items.end(), entries.begin(), entries.end());
        items.push_back("-");
        items.push_back("E&xit");
        return items;
    };
    EXPECT_EQ(labels(), expected({"Recent File"}));
    // Enabling is worked out by update events, which this sends for the whole menu bar. The
    // placeholder has the ID of the first entry, so it must be gray or a click would ask for a
    // file that is not there.
    Frame()->GetMenuBar()->UpdateMenus();
    EXPECT_FALSE(file->FindItem(ID_FILE_MRU_FILE1)->IsEnabled());

    for (const char* path : {"/cfg/a.cfg", "/cfg/b&c.cfg", "/tmp/qvx-ui/My Tarnwell Data/QVX/Untitled.cfg",
                             "/cfg/d.cfg", "/cfg/e.cfg"})
        Manager()->AddFileToHistory(path);
    // The newest stands first and only four are kept, so /cfg/a.cfg, added first, has dropped out.
    // The long path loses its middle folders, and the & in b&c.cfg is doubled, as a single one
    // would mark a shortcut key.
    EXPECT_EQ(labels(), expected({"&1 /cfg/e.cfg", "&2 /cfg/d.cfg", "&3 /.../QVX/Untitled.cfg", "&4 /cfg/b&&c.cfg"}));
    EXPECT_TRUE(file->FindItem(ID_FILE_MRU_FILE1)->IsEnabled());
    EXPECT_EQ(file->FindItem(ID_FILE_MRU_FILE1 + 2)->GetHelp(), "Open this document");

    Manager()->RemoveFileFromHistory(0);
    // The rest move up and get new numbers. Three remain, not four: a.cfg was dropped from the
    // list itself, not just left out of the menu.
    EXPECT_EQ(labels(), expected({"&1 /cfg/d.cfg", "&2 /.../QVX/Untitled.cfg", "&3 /cfg/b&&c.cfg"}));
}

TEST_F(FileCommandsTest, RecentFileOpensIntoTheSameRecordAndView)
{
    const std::string path = WriteRecord("five.cfg", 0, 5);
    Manager()->AddFileToHistory(wxString::FromUTF8(path));
    Command(ID_FILE_MRU_FILE1);
    EXPECT_TRUE(m_boxes.boxes.empty());   // no question, no folder, no dialog
    // The same objects as before, not a second document with a view of its own; code that holds
    // pointers to them depends on this.
    EXPECT_EQ(View(), view);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(doc->m_nHartRetries, 5);
    EXPECT_EQ(view->Pages().m_pageHart->m_nRetries, 5u);
    EXPECT_EQ(doc->GetPathName(), wxString::FromUTF8(path));
    EXPECT_EQ(Title(), "five.cfg - QVX Configuration");
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FileCommandsTest, ShortRecentFileLeavesAnUntitledRecordAndTheScreenAsItWas)
{
    const std::string path = WriteFile(DataPath("short.cfg"), {5, 1, 0, 0, 30, 0x82, 0x80, 0, 0x80, 17});
    Manager()->AddFileToHistory(wxString::FromUTF8(path));
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Unexpected file format."});
    EXPECT_EQ(doc->m_nHartRetries, 5);                 // read before the end
    // The record already has the 5 but the page keeps 3, since a failed read from the recent list
    // does not refresh the view. After Open, the same file is shown.
    EXPECT_EQ(view->Pages().m_pageHart->m_nRetries, 3u);       // not shown
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(Title(), "Untitled - QVX Configuration");
    EXPECT_FALSE(doc->IsModified());
    // The entry that does not open goes from the list.
    EXPECT_EQ(Manager()->GetHistoryFilesCount(), 0u);

    m_boxes.boxes.clear();
    // The path is empty and the record counts as unmodified, so the window closes without a
    // question even though page and record differ.
    EXPECT_TRUE(Frame()->Close(false));
    EXPECT_TRUE(m_boxes.boxes.empty());
}

TEST_F(FileCommandsTest, RecentFileAfterAShortOpenAsksToSaveFirst)
{
    const std::string shortFile = WriteFile(DataPath("short.cfg"), {5, 1, 0, 0, 30});
    const std::string good = WriteRecord("good.cfg", 0, 6);
    Manager()->AddFileToHistory(wxString::FromUTF8(good));
    FileDialogAnswers dialog({wxString::FromUTF8(shortFile)});
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_OPEN);
    }
    // The questions below depend on this mark, which the short read has left behind.
    ASSERT_TRUE(doc->IsModified());
    // The good file is second now: the open put the short one on top.
    ASSERT_EQ(Manager()->GetHistoryFile(1), wxString::FromUTF8(good));

    m_boxes.boxes.clear();
    {
        BoxAnswers answers(m_boxes, {IDCANCEL});
        // The entry IDs follow each other, so + 1 is the second entry, index 1 in the list.
        Command(ID_FILE_MRU_FILE1 + 1);
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Save changes to short.cfg?"});
    EXPECT_EQ(doc->m_nHartRetries, 5);
    // The cancelled open has not moved the entry to the top, which is why the second try below can
    // use the same ID.
    EXPECT_EQ(Manager()->GetHistoryFile(1), wxString::FromUTF8(good));

    m_boxes.boxes.clear();
    {
        BoxAnswers answers(m_boxes, {IDNO});
        Command(ID_FILE_MRU_FILE1 + 1);
    }
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Save changes to short.cfg?"});
    EXPECT_EQ(doc->m_nHartRetries, 6);
    EXPECT_EQ(doc->GetPathName(), wxString::FromUTF8(good));
    EXPECT_FALSE(doc->IsModified());
    // No has dropped the record without writing it over the short file.
    EXPECT_EQ(ReadFile(shortFile).size(), 5u);
}

TEST_F(FileCommandsTest, MissingRecentFileIsReportedChangesNothingAndGoesFromTheList)
{
    // Not the default, so that both a reset and a load would show.
    doc->m_nHartRetries = 2;
    const wxString missing = wxString::FromUTF8(m_home + "/gone.cfg");
    Manager()->AddFileToHistory(missing);
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{m_home + "/gone.cfg was not found."});
    EXPECT_EQ(doc->m_nHartRetries, 2);
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_EQ(Title(), "Untitled - QVX Configuration");
    // The whole list is searched, as the entry must not be left at any position. An empty list
    // passes as well.
    for (size_t i = 0; i < Manager()->GetHistoryFilesCount(); ++i)
        EXPECT_NE(Manager()->GetHistoryFile(i), missing);
}

TEST_F(FileCommandsTest, RecentFileWhileBusyIsRefused)
{
    const std::string path = WriteRecord("five.cfg", 0, 5);
    Manager()->AddFileToHistory(wxString::FromUTF8(path));
    view->Engine().m_nOperation = OP_DOWNLOAD;
    Command(ID_FILE_MRU_FILE1);
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{kIdleToLoad});
    EXPECT_EQ(doc->m_nHartRetries, 3);
    // A refusal for being busy says nothing against the file, so the entry stays, unlike that of a
    // missing or unreadable one.
    EXPECT_EQ(Manager()->GetHistoryFile(0), wxString::FromUTF8(path));
}

TEST_F(FileCommandsTest, SaveStaysOfferedAfterASave)
{
    Frame()->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(Frame()->GetMenuBar()->FindItem(ID_FILE_SAVE)->IsEnabled());
    {
        BoxAnswers answers(m_boxes, {IDYES});
        Command(ID_FILE_NEW);
    }
    Command(ID_FILE_SAVE);
    ASSERT_TRUE(fs::exists(DataPath("Untitled.cfg")));
    // The wxWidgets document manager by itself grays Save for an unmodified document that has been
    // saved. The program keeps it enabled, and the menu must be updated again before that can be
    // seen.
    Frame()->GetMenuBar()->UpdateMenus();
    EXPECT_TRUE(Frame()->GetMenuBar()->FindItem(ID_FILE_SAVE)->IsEnabled());
}

// The system's dialog itself, cancelled at once: its folder, name, filter
// and options.
TEST_F(FileCommandsTest, TheSystemDialogOpensOnTheDataFolderWithTheFilter)
{
    CreateDataFolders();
    // The checks run inside a callback, and a failed ASSERT there leaves only the callback. This
    // flag proves that the dialog came up and was a file dialog.
    bool shown = false;
    ModalScript script([&](wxDialog* dialog) {
        auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
        ASSERT_NE(chooser, nullptr);
        shown = true;
        EXPECT_EQ(chooser->GetDirectory(), DataFolder());
        EXPECT_EQ(chooser->GetFilename(), "*.cfg");
        EXPECT_EQ(chooser->GetWildcard(), "QVX Config Files (*.cfg)|*.cfg");
        EXPECT_TRUE(chooser->HasFlag(wxFD_SAVE));
        EXPECT_TRUE(chooser->HasFlag(wxFD_OVERWRITE_PROMPT));
        EXPECT_EQ(chooser->GetMessage(), "Save As");
        // Ends the dialog's modal loop; without it the Command below would not return.
        chooser->EndModal(wxID_CANCEL);
    });
    Command(ID_FILE_SAVE);
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->GetPathName(), "");
}

}  // namespace
