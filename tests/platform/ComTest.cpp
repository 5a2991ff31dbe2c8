/*
 * Checks the class registry file, the lookups and activation built on it, and the vesk-regsvr
 * program, working on real files in temporary folders. ComTest names one registry file through
 * VESK_COM_REGISTRY, so that what a test writes with ClassRegistry or RunRegistryScript is what
 * CLSIDFromProgID then reads. SystemRegistryTest clears that variable and lays out a user folder
 * and two system folders through the XDG variables, to see which file answers. Both fixtures
 * change the environment of the whole process, and child programs are given a copy of it, so the
 * variables must be set before a lookup or a child starts. A replaced fsync lets one test make a
 * save fail on demand.
 */
#include "platform/com/ClassRegistry.h"
#include "platform/com/Com.h"
#include "platform/com/Registrar.h"
#include "tests/ChildProcess.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Set, fsync fails with this errno, as on a file system that cannot sync
// (EINVAL) or a failing disk (EIO); 0 passes the call to the kernel.
std::atomic<int> g_fsyncError{0};
}  // namespace

// Defined in the test program, this takes the place of the C library's fsync for code linked with
// it, so a save under test meets the chosen error without a special file system.
extern "C" int fsync(int fd)
{
    if (const int err = g_fsyncError.load()) {
        errno = err;
        return -1;
    }
    // The system call is made directly because calling fsync here would come straight back to this
    // function. On failure syscall sets errno and returns -1, just as fsync does.
    return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

// Counts the entries of /proc/self/fd, among them the descriptor the iterator itself has open.
// That one is in each count, so two results can be compared, but a single one is too high by one.
long OpenDescriptors()
{
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

// Gives each test a folder of its own and a registry path inside it. The file does not exist at
// the start, so a test that needs content writes it first.
class ComTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/vesk-com-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        // The folder "sub" is not made here: a save has to create it, and a test that writes the
        // file by hand must create it first.
        path = dir + "/sub/classes.reg";
        // CLSIDFromProgID takes no path, so this variable is what leads it to the test's file.
        // TearDown leaves it set, and SystemRegistryTest has to clear it.
        setenv("VESK_COM_REGISTRY", path.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the file's text as it stands, without going through ClassRegistry, so tests can
    // check what was written and not just what is parsed back. A missing file gives an empty
    // string.
    std::string Read() const
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string dir;
    std::string path;
};

// Registers a versioned ProgID, a ProgID without version that points to it through CurVer, and the
// class with its library. %MODULE% is filled in from the map given to RunRegistryScript, and a
// doubled quote inside a string stands for one, so 'it''s' is read as it's.
const char* kScript = R"(HKCR
{
	Demo.Thing.1 = s 'Thing Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
	}
	Demo.Thing = s 'Thing Class'
	{
		CLSID = s '{11111111-2222-3333-4444-555555555555}'
		CurVer = s 'Demo.Thing.1'
	}
	NoRemove CLSID
	{
		ForceRemove {11111111-2222-3333-4444-555555555555} = s 'Thing Class'
		{
			InprocServer32 = s '%MODULE%'
			{
				val ThreadingModel = s 'Apartment'
			}
			'TypeLib' = s '{it''s quoted}'
		}
	}
}
)";

// Lower case is accepted and upper case is written. Each bad text breaks one rule: it is empty,
// lacks the braces, has a G where a hex digit belongs, or goes on after the closing brace.
TEST_F(ComTest, GuidText)
{
    GUID g{};
    ASSERT_TRUE(GuidFromString("{0e5eb72a-7d85-4724-95a1-114bd4d12f14}", &g));
    EXPECT_EQ(GuidToString(g), "{0E5EB72A-7D85-4724-95A1-114BD4D12F14}");
    for (const char* bad : {"", "0E5EB72A-7D85-4724-95A1-114BD4D12F14", "{0E5EB72A-7D85-4724-95A1-114BD4D12F1G}",
                            "{0E5EB72A-7D85-4724-95A1-114BD4D12F14}x"})
        EXPECT_FALSE(GuidFromString(bad, &g)) << bad;
}

TEST_F(ComTest, RegistryIsCaseInsensitiveAndKeepsCase)
{
    {
        // The inner scope ends this object before the file is read again, so the checks below can
        // only be met by what Save put on disk.
        ClassRegistry reg(path);
        ASSERT_EQ(reg.Load(), S_OK);  // missing file: empty
        reg.SetValue("Vesk_com.CoVesk\\CLSID", "", "{X}");
        // The quote and the final backslash have to be escaped in the file, since an unescaped one
        // would end the value early or swallow its closing quote.
        reg.SetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Apart\"ment\\");
        ASSERT_EQ(reg.Save(), S_OK);
    }
    ClassRegistry reg(path);
    ASSERT_EQ(reg.Load(), S_OK);
    std::string value;
    EXPECT_TRUE(reg.GetValue("VESK_COM.covesk\\clsid", "", &value));
    EXPECT_EQ(value, "{X}");
    EXPECT_TRUE(reg.GetValue("clsid\\{a}\\inprocserver32", "threadingmodel", &value));
    EXPECT_EQ(value, "Apart\"ment\\");
    // CLSID comes first although it was set second: the names are listed in sorted order, in the
    // case they were written with.
    EXPECT_EQ(reg.SubKeys(""), (std::vector<std::string>{"CLSID", "Vesk_com.CoVesk"}));
    EXPECT_NE(Read().find("[Vesk_com.CoVesk\\CLSID]"), std::string::npos);
}

TEST_F(ComTest, DamagedRegistryIsReportedAndNeverOverwritten)
{
    fs::create_directories(dir + "/sub");
    {
        std::ofstream out(path);
        // The first two lines are well formed. One bad line after them is enough for the whole
        // file to be refused, so no half-read registry is ever used.
        out << "[Good]\n@=\"1\"\nthis line is not a value\n";
    }
    ClassRegistry reg(path);
    EXPECT_EQ(reg.Load(), REGDB_E_READREGDB);
    // The callback itself returns S_OK, so the error has to come from loading the file. If Modify
    // went on with an empty registry instead, its save would wipe out the user's entries.
    EXPECT_EQ(ClassRegistry::Modify(path, [](ClassRegistry& r) { r.SetValue("K", "", "v"); return S_OK; }),
              REGDB_E_READREGDB);
    EXPECT_NE(Read().find("this line is not a value"), std::string::npos);
    CLSID clsid{};
    // A damaged file must be told apart from a name that is not registered, which gives
    // CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID("Good", &clsid), REGDB_E_READREGDB);
}

// A file system that cannot sync answers EINVAL, and the registration is
// written all the same; a sync that fails otherwise fails the save, keeps
// the old file, and leaves neither a temporary file nor a descriptor behind.
TEST_F(ComTest, SaveToleratesAnUnsyncableFileSystemAndCleansUpAfterAFailedSync)
{
    ClassRegistry reg(path);
    reg.SetValue("Old", "", "1");
    ASSERT_EQ(reg.Save(), S_OK);
    const std::string old = Read();
    // This entry stays in memory through the failed save, so the later successful one has
    // something new to write.
    reg.SetValue("New", "", "2");

    struct Case {
        int error;
        HRESULT expected;
    };
    // The order matters: the EIO save must run while the file still holds the old text. Once the
    // EINVAL save has gone through, the file holds "New" too and can no longer equal old.
    for (const Case& c : {Case{EIO, REGDB_E_WRITEREGDB}, Case{EINVAL, S_OK}}) {
        SCOPED_TRACE(c.error);
        const long before = OpenDescriptors();
        g_fsyncError = c.error;
        const HRESULT hr = reg.Save();
        // Reset straight after the save, before any check, so that a failed expectation cannot
        // leave the error set for later tests.
        g_fsyncError = 0;
        EXPECT_EQ(hr, c.expected);
        EXPECT_EQ(OpenDescriptors(), before);
        // Covers both results in one line: after a failed save the text must equal the old one,
        // and after a successful save it must differ.
        EXPECT_EQ(Read() == old, c.expected != S_OK);
        // The single entry allowed is classes.reg itself, so a temporary file left behind would
        // make the count 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/sub"), fs::directory_iterator()), 1);
    }
}

// Eight threads each add one key to the same file. Loading, changing and saving must happen as one
// step: if two threads loaded the same state, the later save would drop the other's key and the
// count would fall below 8.
TEST_F(ComTest, ConcurrentModificationsKeepEveryEntry)
{
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i)
        writers.emplace_back([this, i] {
            // The index is captured by value, since the loop variable changes while the threads
            // are running.
            ClassRegistry::Modify(path, [i](ClassRegistry& r) {
                r.SetValue("Key" + std::to_string(i), "", "v");
                return S_OK;
            });
        });
    for (auto& t : writers)
        t.join();
    ClassRegistry reg(path);
    ASSERT_EQ(reg.Load(), S_OK);
    EXPECT_EQ(reg.SubKeys("").size(), 8u);
    for (const auto& entry : fs::directory_iterator(dir + "/sub"))  // no temporary files left behind
        EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(ComTest, RegistryScriptRegistersAndUnregisters)
{
    // Plants two entries before the script runs: another class, which must outlive unregistering,
    // and an old subkey of the script's own class, which registering must clear away.
    ASSERT_EQ(ClassRegistry::Modify(path, [](ClassRegistry& r) {
                  r.SetValue("CLSID\\{OTHER}", "", "someone else's class");
                  r.SetValue("CLSID\\{11111111-2222-3333-4444-555555555555}\\Stale", "", "old");
                  return S_OK;
              }),
              S_OK);
    // The same script serves both ways: true registers and false, further down, takes the entries
    // out again.
    ASSERT_EQ(RunRegistryScript(kScript, {{"MODULE", "/opt/lib/libthing.so"}}, true, path), S_OK);
    ClassRegistry reg(path);
    ASSERT_EQ(reg.Load(), S_OK);
    std::string value;
    const std::string classKey = "CLSID\\{11111111-2222-3333-4444-555555555555}";
    EXPECT_TRUE(reg.GetValue(classKey + "\\InprocServer32", "", &value));
    EXPECT_EQ(value, "/opt/lib/libthing.so");
    EXPECT_TRUE(reg.GetValue(classKey + "\\InprocServer32", "ThreadingModel", &value));
    EXPECT_EQ(value, "Apartment");
    EXPECT_TRUE(reg.GetValue(classKey + "\\TypeLib", "", &value));
    EXPECT_EQ(value, "{it's quoted}");
    EXPECT_FALSE(reg.KeyExists(classKey + "\\Stale"));  // ForceRemove starts the key afresh
    EXPECT_TRUE(reg.GetValue("Demo.Thing\\CurVer", "", &value));
    EXPECT_EQ(value, "Demo.Thing.1");

    CLSID clsid{};
    // The ProgID is given in lower case, and the file is found through VESK_COM_REGISTRY, not
    // through the path passed to the script.
    ASSERT_EQ(CLSIDFromProgID("demo.thing", &clsid), S_OK);
    EXPECT_EQ(GuidToString(clsid), "{11111111-2222-3333-4444-555555555555}");

    ASSERT_EQ(RunRegistryScript(kScript, {{"MODULE", "/opt/lib/libthing.so"}}, false, path), S_OK);
    // reg still holds the state from before, so it has to be loaded again. Load must replace what
    // the object held: if it merged, the removed keys would still exist.
    ASSERT_EQ(reg.Load(), S_OK);
    EXPECT_FALSE(reg.KeyExists(classKey));
    EXPECT_FALSE(reg.KeyExists("Demo.Thing"));
    EXPECT_FALSE(reg.KeyExists("Demo.Thing.1"));
    EXPECT_TRUE(reg.KeyExists("CLSID"));  // NoRemove
    EXPECT_TRUE(reg.KeyExists("CLSID\\{OTHER}"));
    EXPECT_EQ(CLSIDFromProgID("Demo.Thing", &clsid), CO_E_CLASSSTRING);

    // The closing brace lies inside the string that never ends, so the script has neither a
    // complete value nor a closed block.
    EXPECT_EQ(RunRegistryScript("HKCR { Broken = s 'unterminated }", {}, true, path), E_INVALIDARG);
}

// Activation reads the registration once per version of the file: a new
// registration, a rewrite of the same size, a removal and a damaged file are
// all seen at the next lookup; a file whose identity, time and size are the
// same as the parsed one's is not read again.
TEST_F(ComTest, LookupsFollowEveryNewVersionOfTheRegistration)
{
    // Differs from the script's class in its first eight digits alone, so swapping one for the
    // other keeps the file's size and a size check cannot notice the change.
    const std::string other = "{22222222-2222-3333-4444-555555555555}";
    ASSERT_EQ(RunRegistryScript(kScript, {{"MODULE", dir + "/a.so"}}, true, path), S_OK);
    // Empties the text when the lookup fails, so a failing case cannot pass or fail on the class
    // found by the case before it.
    auto lookup = [](std::string* text) {
        CLSID clsid{};
        const HRESULT hr = CLSIDFromProgID("Demo.Thing", &clsid);
        *text = hr == S_OK ? GuidToString(clsid) : std::string();
        return hr;
    };
    std::string text;
    ASSERT_EQ(lookup(&text), S_OK);
    EXPECT_EQ(text, "{11111111-2222-3333-4444-555555555555}");
    const std::string original = Read();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string content = original;
        // The search goes on behind the inserted text, so a replacement that contained the
        // searched text would not be replaced again without end.
        for (size_t at = content.find(from); at != std::string::npos; at = content.find(from, at + to.size()))
            content.replace(at, from.size(), to);
        return content;
    };

    struct Case {
        const char* what;
        std::string content;  // empty: the file is removed
        bool inPlaceKeepingTime;
        HRESULT hr;
        std::string clsid;
    };
    // The cases build on each other and must run in this order. The second writes the original
    // text but still expects the other class, because time, size and identity match what was
    // parsed. The third puts the same text in a new file, and then it is seen.
    const Case cases[] = {
        {"rewritten by rename, same size", replaced("{11111111", "{22222222"), false, S_OK, other},
        {"written in place, same size and time", original, true, S_OK, other},
        {"rewritten by rename again", original, false, S_OK, "{11111111-2222-3333-4444-555555555555}"},
        {"damaged", "[unclosed\n", false, REGDB_E_READREGDB, ""},
        {"removed", "", false, CO_E_CLASSSTRING, ""},
        {"registered again", original, false, S_OK, "{11111111-2222-3333-4444-555555555555}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content.empty()) {
            fs::remove(path);
        } else if (c.inPlaceKeepingTime) {
            // The times are taken before the write, to be put back after it.
            struct stat before {};
            ASSERT_EQ(stat(path.c_str(), &before), 0);
            // Opening with ios::in as well keeps the file from being cut to nothing, and it stays
            // the same file. The new text has the same length and so covers the old one fully. The
            // temporary stream closes at the end of this statement, before the times are restored.
            std::ofstream(path, std::ios::binary | std::ios::in) << c.content;
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        } else {
            // The new version is written beside the file and then moved over it, so the path leads
            // to a different file even where the size is unchanged.
            std::ofstream(path + ".new", std::ios::binary) << c.content;
            fs::rename(path + ".new", path);
        }
        EXPECT_EQ(lookup(&text), c.hr);
        EXPECT_EQ(text, c.clsid);
    }
}

TEST_F(ComTest, ActivationFailures)
{
    // The library does not exist, yet the script and the ProgID lookup succeed: nothing is loaded
    // until an object is asked for.
    ASSERT_EQ(RunRegistryScript(kScript, {{"MODULE", dir + "/missing.so"}}, true, path), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("Demo.Thing", &clsid), S_OK);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The second call answers S_FALSE but still counts, which is why two CoUninitialize calls
    // follow below.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
    // The class is registered with InprocServer32 alone, so for a local server it counts as not
    // registered, whatever the state of its library.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    GUID unknown{};
    GuidFromString("{99999999-2222-3333-4444-555555555555}", &unknown);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    CoUninitialize();
    CoUninitialize();

    EXPECT_EQ(ComErrorText(REGDB_E_CLASSNOTREG), "Class not registered");
    EXPECT_EQ(ComErrorText(CO_E_CLASSSTRING), "Invalid class string");
    // Win32-facility codes are Win32 errors, not errnos: 0x80070005 is "access
    // denied" (errno 5 is EIO), and 0x8007000D is no "Permission denied".
    EXPECT_EQ(ComErrorText(E_ACCESSDENIED), "Access is denied.");
    // A code without a known text gives an empty string, not the text of some errno that shares
    // its low bits.
    EXPECT_EQ(ComErrorText(MakeHResult(0x8007000D)), "");
    EXPECT_EQ(ComErrorText(MakeHResult(0x80070020)), "");
    EXPECT_EQ(ComErrorText(MakeHResult(0xA000FFFF)), "");
    // A block of size zero is still a real block: not null, and to be freed like any other.
    void* block = CoTaskMemAlloc(0);
    EXPECT_NE(block, nullptr);
    CoTaskMemFree(block);
}

// The system-wide registrations that packages install, beside the user's own.
// vesk-regsvr reads its command line as every small program does: -h, -V,
// --opt=value and --opt value alike, "--" before a library whose name begins
// with '-', and each usage error names the word and ends with status 2.
TEST_F(ComTest, RegsvrReadsItsCommandLineAsEveryProgramDoes)
{
    // Nothing is taken out of the environment, so the child sees the test's VESK_COM_REGISTRY. It
    // runs as the same user, in the test's folder, where relative library names are looked for.
    const ChildOptions here{EnvironmentWithout({}), std::nullopt, dir};
    // Status 0 is for help and version, 1 for a well-formed command that fails, 2 for wrong usage.
    // Without "--", -gone.so is read as a group of short options and fails at its first letter, g.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string told;   // the start of what it wrote
    } cases[] = {
        {{"-V"}, 0, std::string("vesk-regsvr ") + QVX_VERSION + "\n"},
        {{"-h"}, 0, "usage: vesk-regsvr"},
        {{"--which=Demo.Thing"}, 1, "vesk-regsvr: Demo.Thing is not registered in " + path + "\n"},
        {{"--which", "Demo.Thing"}, 1, "vesk-regsvr: Demo.Thing is not registered in " + path + "\n"},
        {{"-wDemo.Thing"}, 1, "vesk-regsvr: Demo.Thing is not registered in " + path + "\n"},
        {{"--", "-gone.so"}, 1, "vesk-regsvr: -gone.so: No such file or directory\n"},
        {{"-gone.so"}, 2, "vesk-regsvr: unknown option -g\nusage: vesk-regsvr"},
        {{"--frob", "x.so"}, 2, "vesk-regsvr: unknown option --frob\nusage: vesk-regsvr"},
        {{"--unreg", "x.so"}, 2, "vesk-regsvr: unknown option --unreg\n"},
        {{"--unregister=yes", "x.so"}, 2, "vesk-regsvr: --unregister takes no value\n"},
        {{"x.so", "--system"}, 2, "vesk-regsvr: --system needs a value\n"},
        {{}, 2, "vesk-regsvr: no LIBRARY given\n"},
        {{"a.so", "b.so"}, 2, "vesk-regsvr: one LIBRARY at a time, not also b.so\n"},
        {{"--which", "Demo.Thing", "a.so"}, 2, "vesk-regsvr: --which registers nothing: a.so\n"},
        {{"-u", "--which", "Demo.Thing"}, 2, "vesk-regsvr: --which goes with nothing else: -u\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), VESK_REGSVR);
        const ChildResult r = RunChild(argv, here);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(r.status, c.status) << shown << ": " << r.output;
        // rfind with position 0 can match only at the start, so this asks whether the output
        // begins with the expected text. The usage text that follows may change freely.
        EXPECT_EQ(r.output.rfind(c.told, 0), 0u) << shown << ": " << r.output;
    }
    // Neither the lookups nor the refused commands may create a registry file.
    EXPECT_FALSE(fs::exists(path));
}

// Lays out a user data folder "home" and the system data folders "first" and "second" below one
// temporary folder. None of them exists until Write makes it, so each test decides which files
// take part.
class SystemRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/vesk-sysreg-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = templ;
        // A named registry file hides the system ones, and ComTest leaves the variable set.
        unsetenv("VESK_COM_REGISTRY");
        setenv("XDG_DATA_HOME", (dir + "/home").c_str(), 1);
        // The relative entry must be passed over, and the slash at the end of the last one must
        // not appear doubled in the resulting path.
        setenv("XDG_DATA_DIRS", (dir + "/first:relative/share:" + dir + "/second/").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_DATA_DIRS");
        fs::remove_all(dir);
    }

    // A registration of Demo.Thing with the class `guid`, written as `text`
    // when given, in DATA/vesk_com/classes.reg.
    void Write(const std::string& data, const std::string& guid, const std::string& text = {})
    {
        fs::create_directories(data + "/vesk_com");
        std::ofstream out(data + "/vesk_com/classes.reg");
        out << (text.empty() ? "[Demo.Thing\\CLSID]\n@=\"" + guid + "\"\n" : text);
    }
    // Puts the class or the error into one string, so a single comparison covers both. Classes
    // come back in upper case, so tests must write theirs that way to compare equal.
    std::string Found()
    {
        CLSID clsid{};
        const HRESULT hr = CLSIDFromProgID("Demo.Thing", &clsid);
        return hr == S_OK ? GuidToString(clsid) : "error " + std::to_string(hr);
    }

    std::string dir;
};

TEST_F(SystemRegistryTest, FilesFollowTheDataDirsAndBelongToTheirPrefix)
{
    EXPECT_EQ(ClassRegistry::SystemPaths(),
              (std::vector<std::string>{dir + "/first/vesk_com/classes.reg", dir + "/second/vesk_com/classes.reg"}));
    // Without the variable the two standard folders are used, the local one first.
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(ClassRegistry::SystemPaths(), (std::vector<std::string>{"/usr/local/share/vesk_com/classes.reg",
                                                                       "/usr/share/vesk_com/classes.reg"}));
    // A named registration file is the only one: tests and sandboxes see nothing else.
    setenv("VESK_COM_REGISTRY", (dir + "/only.reg").c_str(), 1);
    EXPECT_TRUE(ClassRegistry::SystemPaths().empty());

    struct Case {
        std::string prefix, file;
    };
    for (const Case& c : {Case{"/usr", "/usr/share/vesk_com/classes.reg"},
                          Case{"/opt/qvx/", "/opt/qvx/share/vesk_com/classes.reg"},
                          Case{"/", "/share/vesk_com/classes.reg"}}) {
        // "/opt/qvx/" must not give a doubled slash, and "/" must give "/share/..." and not
        // "//share/...".
        EXPECT_EQ(ClassRegistry::SystemPathFor(c.prefix), c.file);
        // The way back from file to prefix drops the closing slash, except for the root folder,
        // which is nothing but a slash.
        EXPECT_EQ(ClassRegistry::PrefixOf(c.file), c.prefix == "/opt/qvx/" ? "/opt/qvx" : c.prefix);
    }
}

TEST_F(SystemRegistryTest, UserFirstThenEachSystemFileInTurn)
{
    const std::string a = "{AAAAAAAA-0000-0000-0000-000000000000}";
    const std::string b = "{BBBBBBBB-0000-0000-0000-000000000000}";
    const std::string user = "{CCCCCCCC-0000-0000-0000-000000000000}";
    EXPECT_EQ(Found(), "error " + std::to_string(CO_E_CLASSSTRING));  // no file anywhere: not registered

    // The files are added from the last in line to the first, so each new one must take over from
    // the one that answered before.
    Write(dir + "/second", b);
    EXPECT_EQ(Found(), b);
    Write(dir + "/first", a);
    EXPECT_EQ(Found(), a);
    Write(dir + "/home", user);
    EXPECT_EQ(Found(), user);
    fs::remove_all(dir + "/home");

    // A damaged or unreadable system file is passed over, not an error.
    Write(dir + "/first", a, "[Demo.Thing\\CLSID]\nnot a value\n");
    EXPECT_EQ(Found(), b);
    fs::remove(dir + "/first/vesk_com/classes.reg");
    fs::create_directories(dir + "/first/vesk_com/classes.reg");  // a folder where the file should be
    EXPECT_EQ(Found(), b);
    // Root can read a file whatever its mode, so this part makes sense for other users alone. At
    // this point "first" still has a folder in place of its file and "home" is gone, so once
    // "second" is unreadable no file is left to answer.
    if (geteuid() != 0) {
        Write(dir + "/second", b);
        chmod((dir + "/second/vesk_com/classes.reg").c_str(), 0);
        EXPECT_EQ(Found(), "error " + std::to_string(CO_E_CLASSSTRING));
    }

    // A damaged user file still stops the lookup: the user's own entries must not silently vanish.
    Write(dir + "/second", b);
    Write(dir + "/home", user, "garbage\n");
    EXPECT_EQ(Found(), "error " + std::to_string(REGDB_E_READREGDB));
}

// A registration of Demo.Thing's class with its library, as text.
std::string WithLibrary(const std::string& guid, const std::string& library)
{
    // The first key leads from the ProgID to the class, the second from the class to its library.
    // Both values go in unescaped, so they must not contain quotes or backslashes.
    return "[Demo.Thing\\CLSID]\n@=\"" + guid + "\"\n[CLSID\\" + guid + "\\InprocServer32]\n@=\"" + library + "\"\n";
}

// After a clone that registered its library is deleted, the installed
// package's registration is used again, not "DLL for class not found".
TEST_F(SystemRegistryTest, UserRegistrationWhoseLibraryIsGoneYieldsToTheSystemOne)
{
    const std::string guid = "{DDDDDDDD-0000-0000-0000-000000000000}";
    fs::create_directories(dir + "/lib");
    // An empty file is enough, since the lookup asks whether the library is there and does not
    // load it.
    std::ofstream(dir + "/lib/installed.so").close();
    // A relative library is taken from the folder above the data folder: for
    // DIR/second/vesk_com/classes.reg that is DIR, so lib/installed.so becomes
    // DIR/lib/installed.so.
    Write(dir + "/second", guid, WithLibrary(guid, "lib/installed.so"));
    Write(dir + "/home", guid, WithLibrary(guid, dir + "/clone/build/lib/libdemo.so"));

    std::string file, library;
    ASSERT_EQ(FindClassRegistration("Demo.Thing", &file, &library), S_OK);
    EXPECT_EQ(file, dir + "/second/vesk_com/classes.reg");
    EXPECT_EQ(library, dir + "/lib/installed.so");

    // Once the library is there, the user's registration comes first again, with no change to
    // either registry file.
    fs::create_directories(dir + "/clone/build/lib");
    std::ofstream(dir + "/clone/build/lib/libdemo.so").close();
    ASSERT_EQ(FindClassRegistration("Demo.Thing", &file, &library), S_OK);
    EXPECT_EQ(file, dir + "/home/vesk_com/classes.reg");
    EXPECT_EQ(library, dir + "/clone/build/lib/libdemo.so");

    // With no library anywhere the user's registration answers, and activation says what is missing.
    fs::remove_all(dir + "/clone");
    fs::remove(dir + "/lib/installed.so");
    ASSERT_EQ(FindClassRegistration("Demo.Thing", &file, &library), S_OK);
    EXPECT_EQ(library, dir + "/clone/build/lib/libdemo.so");
}

// As ssh treats its folder: a registration that someone else could have
// written is not read, and the next one answers.
TEST_F(SystemRegistryTest, FilesOthersCouldHaveWrittenAreNotRead)
{
    const std::string system = "{AAAAAAAA-0000-0000-0000-000000000000}";
    const std::string user = "{CCCCCCCC-0000-0000-0000-000000000000}";
    const std::string file = dir + "/home/vesk_com/classes.reg";
    // The spoil functions capture nothing, so they can be kept as plain function pointers. read
    // tells whether the user's file must still answer after the change.
    const struct {
        const char* what;
        void (*spoil)(const std::string& file);
        bool needsRoot;
        bool read;
    } cases[] = {
        {"the user's own", [](const std::string&) {}, false, true},
        {"file writable by others", [](const std::string& f) { chmod(f.c_str(), 0666); }, false, false},
        {"file writable by the group", [](const std::string& f) { chmod(f.c_str(), 0620); }, false, false},
        {"folder writable by others",
         [](const std::string& f) { chmod(fs::path(f).parent_path().c_str(), 0777); }, false, false},
        {"folder above writable by others",
         [](const std::string& f) { chmod(fs::path(f).parent_path().parent_path().c_str(), 0757); }, false, false},
        {"sticky folder above, as /tmp",
         [](const std::string& f) { chmod(fs::path(f).parent_path().parent_path().c_str(), 01777); }, false, true},
        {"file of another user", [](const std::string& f) { (void)chown(f.c_str(), 54321, 54321); }, true, false},
        {"folder of another user",
         [](const std::string& f) { (void)chown(fs::path(f).parent_path().c_str(), 54321, 54321); }, true, false},
    };
    // This registration stays untouched throughout, so a refused user file shows up as the system
    // class and not as an error.
    Write(dir + "/second", system);
    for (const auto& c : cases) {
        if (c.needsRoot && geteuid() != 0)
            continue;
        // Built anew for each case, so that modes and owners changed by the case before do not
        // carry over.
        fs::remove_all(dir + "/home");
        Write(dir + "/home", user);
        // Sets a known mode whatever the umask, so that a refusal comes from what spoil does next
        // and not from how the file was created.
        chmod(file.c_str(), 0644);
        c.spoil(file);
        EXPECT_EQ(Found(), c.read ? user : system) << c.what;
        std::string reason;
        EXPECT_EQ(ClassRegistry::MayRead(file, &reason), c.read) << c.what;
        // A reason must be given exactly when the file is refused.
        EXPECT_EQ(reason.empty(), c.read) << c.what << ": " << reason;
    }
    // A folder put right is seen at the next lookup, with the file unchanged.
    fs::remove_all(dir + "/home");
    Write(dir + "/home", user);
    chmod(fs::path(file).parent_path().c_str(), 0777);
    EXPECT_EQ(Found(), system);
    // The file keeps its identity, time and size here, so the permissions have to be looked at in
    // each lookup and not just when the file is parsed.
    chmod(fs::path(file).parent_path().c_str(), 0755);
    EXPECT_EQ(Found(), user);
}

// With HOME unset and an account with no home there is no user registration:
// none is read from below /tmp (or anywhere), and the system one answers.
TEST_F(SystemRegistryTest, NoHomeReadsNoUserRegistrationAnywhere)
{
    const std::optional<uid_t> homeless = UidWithoutAccount();
    if (!homeless)
        GTEST_SKIP() << "needs root to run as an account with no home";
    const std::string guid = "{EEEEEEEE-0000-0000-0000-000000000000}";
    // mkdtemp makes the folder 0700, which would keep the child, running under another user id,
    // from reaching the files in it.
    chmod(dir.c_str(), 0755);
    fs::create_directories(dir + "/lib");
    std::ofstream(dir + "/lib/installed.so").close();
    Write(dir + "/second", guid, WithLibrary(guid, "lib/installed.so"));
    // XDG_DATA_HOME must go as well as HOME, since it would name a user folder by itself.
    // XDG_DATA_DIRS is taken out and then added again with just the test's own folder.
    const ChildOptions options{
        EnvironmentWithout({"HOME", "XDG_DATA_HOME", "VESK_COM_REGISTRY", "XDG_DATA_DIRS"},
                           {"XDG_DATA_DIRS=" + dir + "/second"}),
        homeless, ""};
    const ChildResult which = RunChild({VESK_REGSVR, "--which", "Demo.Thing"}, options);
    EXPECT_EQ(which.status, 0) << which.output;
    EXPECT_EQ(which.output, "vesk-regsvr: Demo.Thing is " + dir + "/lib/installed.so, registered in " + dir +
                                "/second/vesk_com/classes.reg\n");
    const ChildResult help = RunChild({VESK_REGSVR, "--help"}, options);
    EXPECT_NE(help.output.find("the registration is this user's, in (none: no home folder)"), std::string::npos)
        << help.output;
    // Registering needs a user folder to write to. With none it must fail with status 1 and say
    // why, not choose some other place.
    const ChildResult registering = RunChild({VESK_REGSVR, dir + "/lib/installed.so"}, options);
    EXPECT_EQ(registering.status, 1);
    EXPECT_EQ(registering.output.rfind("vesk-regsvr: there is no folder for this user's registration: HOME is not set", 0), 0u)
        << registering.output;
}

}  // namespace
