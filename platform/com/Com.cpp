#include "platform/com/Com.h"

#include "platform/com/ClassRegistry.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>
#include <map>
#include <memory>
#include <mutex>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::string GuidToString(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool GuidFromString(const std::string& text, GUID* guid)
{
    static const char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    if (text.size() != sizeof kShape - 1)
        return false;
    uint8_t bytes[16];
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] != 'X') {
            if (text[i] != kShape[i])
                return false;
            continue;
        }
        const char c = text[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            return false;
        if (n % 2 == 0)
            bytes[n / 2] = static_cast<uint8_t>(v << 4);
        else
            bytes[n / 2] |= static_cast<uint8_t>(v);
        ++n;
    }
    guid->Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    guid->Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid->Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid->Data4, bytes + 8, 8);
    return true;
}

std::string ComErrorText(HRESULT hr)
{
    switch (static_cast<uint32_t>(hr)) {
    case 0x00000000: return "The operation completed successfully.";
    case 0x00000001: return "Incorrect function.";  // S_FALSE shares the text of its Win32 value 1
    case 0x8000FFFF: return "Catastrophic failure";
    case 0x80004001: return "Not implemented";
    case 0x80004002: return "No such interface supported";
    case 0x80004003: return "Invalid pointer";
    case 0x80004005: return "Unspecified error";
    case 0x80070005: return "Access is denied.";
    case 0x8007000E: return "Not enough memory resources are available to complete this operation.";
    case 0x80070057: return "The parameter is incorrect.";
    case 0x80040110: return "Class does not support aggregation (or class object is remote)";
    case 0x80040111: return "ClassFactory cannot supply requested class";
    case 0x80040150: return "Could not read key from registry";
    case 0x80040151: return "Could not write key to registry";
    case 0x80040154: return "Class not registered";
    case 0x800401F0: return "CoInitialize has not been called.";
    case 0x800401F3: return "Invalid class string";
    case 0x800401F8: return "DLL for class not found";
    case 0x800401F9: return "Error in the DLL";
    case 0x80040201: return "Error in registering the class";
    case 0x8002801C: return "Error accessing the OLE registry.";
    default: return {};
    }
}

namespace {

thread_local int t_initCount = 0;

std::mutex g_modulesMutex;
std::map<std::string, void*> g_modules;  // path → handle; components stay loaded

// The loaded library for a path, loading it on first use.
HRESULT LoadModule(const std::string& path, void** handle)
{
    std::lock_guard<std::mutex> lock(g_modulesMutex);
    if (auto it = g_modules.find(path); it != g_modules.end()) {
        *handle = it->second;
        return S_OK;
    }
    void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
        std::fprintf(stderr, "component library %s: %s\n", path.c_str(), dlerror());
        return CO_E_DLLNOTFOUND;
    }
    g_modules[path] = loaded;
    *handle = loaded;
    return S_OK;
}

// A registration file as last parsed, with the version it was parsed from:
// every activation looks the files up, and they change only when a library
// is registered or unregistered, or a package installed or removed.
// A line on stderr the first time for each path: the lookups run on every activation.
void SayOnce(const std::string& path, const std::string& line)
{
    static std::mutex mutex;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(mutex);
    if (said.insert(path).second)
        std::fprintf(stderr, "%s\n", line.c_str());
}

struct ParsedRegistry {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    off_t size = -1;
    std::shared_ptr<const ClassRegistry> tree;
};

std::mutex g_registryMutex;
std::map<std::string, ParsedRegistry> g_registries;  // path → its last parse

bool SameVersion(const ParsedRegistry& parsed, const struct stat& st)
{
    return parsed.tree && parsed.device == st.st_dev && parsed.inode == st.st_ino && parsed.size == st.st_size &&
           parsed.modified.tv_sec == st.st_mtim.tv_sec && parsed.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The current tree of the registration file at `path`, parsed again only when
// the file's identity, modification time or size differ from the parsed one's.
// A registration replaces the file by rename, which gives it a new identity as
// well.
HRESULT CurrentRegistry(const std::string& path, std::shared_ptr<const ClassRegistry>* out, bool* distrusted)
{
    struct stat st {};
    std::string distrust;
    if (path.empty() || !ClassRegistry::MayRead(path, &distrust)) {
        // No user folder, or a file others could have written: read as empty.
        if (!distrust.empty()) {
            *distrusted = true;
            SayOnce(path, "vesk_com: the class registration " + path + " is not read: " + distrust);
        }
        *out = std::make_shared<ClassRegistry>(path);
        return S_OK;
    }
    if (stat(path.c_str(), &st) != 0) {
        // Missing or unreadable: nothing to keep; Load tells the two apart.
        auto fresh = std::make_shared<ClassRegistry>(path);
        if (HRESULT hr = fresh->Load(); hr != S_OK)
            return hr;
        *out = std::move(fresh);
        return S_OK;
    }
    std::lock_guard<std::mutex> lock(g_registryMutex);
    ParsedRegistry& parsed = g_registries[path];
    if (!SameVersion(parsed, st)) {
        auto fresh = std::make_shared<ClassRegistry>(path);
        if (HRESULT hr = fresh->Load(); hr != S_OK)
            return hr;
        parsed = {st.st_dev, st.st_ino, st.st_mtim, st.st_size, std::move(fresh)};
    }
    *out = parsed.tree;
    return S_OK;
}

// A registered value: the user's registration answers first, then each
// system registration in turn. A damaged user file is an error; a system file
// that is missing, unreadable or damaged is passed over. `prefix` is set to the
// installation a system file belongs to, and left empty for the user's file;
// `file` to the registration that answered. A value that `usable` turns down
// (a library that is not there) is passed over for the next file's, and
// answered only when no file has a usable one.
struct Candidate {
    std::string value;
    std::string prefix;
    bool usable;
};

struct Answer {
    HRESULT hr = S_FALSE;
    std::string value;
    std::string prefix;
    std::string file;
};

using Usable = std::function<bool(const std::string& value, const std::string& prefix)>;

// One lookup through the files; `consulted` gets every value it weighed, and
// `distrusted` is set when a file was passed over for its owner or mode.
Answer LookUp(const std::vector<std::string>& paths, const std::string& key, const Usable& usable,
              std::vector<Candidate>* consulted, bool* distrusted)
{
    Answer answer;
    bool found = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::shared_ptr<const ClassRegistry> registry;
        const HRESULT hr = CurrentRegistry(paths[i], &registry, distrusted);
        if (hr != S_OK && i == 0) {
            answer.hr = REGDB_E_READREGDB;
            return answer;
        }
        std::string candidate;
        if (hr != S_OK || !registry->GetValue(key, "", &candidate))
            continue;
        const std::string where = i == 0 ? "" : ClassRegistry::PrefixOf(paths[i]);
        const bool ok = usable(candidate, where);
        consulted->push_back({candidate, where, ok});
        if (!found || ok)
            answer = {S_OK, candidate, where, paths[i]};
        if (ok)
            return answer;
        found = true;
    }
    answer.hr = found ? S_OK : S_FALSE;
    return answer;
}

// A registration file's version as far as an answer read from it depends on
// it: its identity, content time, size, and its status change time, which a
// new owner or mode also moves.
struct FileVersion {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
};

FileVersion VersionOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool operator==(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool operator==(const FileVersion& a, const FileVersion& b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified && a.changed == b.changed;
}

// Every activation (each transaction of the program makes a fresh object)
// asks for the same two keys. An answer is kept with the versions of the
// files it was read from and whether each value weighed was usable; it holds
// while all of these are the same. While the content is that of a version
// found trustworthy, a change to the folders above cannot alter it, so the
// folder walk is not repeated; an answer that passed a file over as untrusted
// is not kept, so a folder put right is seen at once.
struct KeptAnswer {
    std::vector<std::string> paths;
    std::vector<FileVersion> versions;
    std::vector<Candidate> consulted;
    Answer answer;
};

std::mutex g_answersMutex;
std::map<std::string, KeptAnswer> g_answers;  // key → its last answer

bool StillHolds(const KeptAnswer& kept, const std::vector<std::string>& paths, const Usable& usable)
{
    if (kept.paths != paths)
        return false;
    for (size_t i = 0; i < paths.size(); ++i)
        if (!(VersionOf(paths[i]) == kept.versions[i]))
            return false;
    for (const Candidate& c : kept.consulted)
        if (usable(c.value, c.prefix) != c.usable)
            return false;
    return true;
}

HRESULT FindRegistered(const std::string& key, std::string* value, std::string* prefix, std::string* file,
                       const Usable& usable)
{
    std::vector<std::string> paths = ClassRegistry::SystemPaths();
    paths.insert(paths.begin(), ClassRegistry::DefaultPath());
    {
        std::lock_guard<std::mutex> lock(g_answersMutex);
        if (auto it = g_answers.find(key); it != g_answers.end() && StillHolds(it->second, paths, usable)) {
            const Answer& answer = it->second.answer;
            *value = answer.value;
            *prefix = answer.prefix;
            *file = answer.file;
            return answer.hr;
        }
    }
    // The versions are taken before the files are read: a file replaced in
    // between is then read again next time rather than kept as the old one.
    KeptAnswer kept;
    kept.paths = paths;
    for (const std::string& path : paths)
        kept.versions.push_back(VersionOf(path));
    bool distrusted = false;
    kept.answer = LookUp(paths, key, usable, &kept.consulted, &distrusted);
    const Answer answer = kept.answer;
    if (answer.hr != S_OK && answer.hr != S_FALSE)
        return answer.hr;
    *value = answer.value;
    *prefix = answer.prefix;
    *file = answer.file;
    std::lock_guard<std::mutex> lock(g_answersMutex);
    if (distrusted)
        g_answers.erase(key);
    else
        g_answers[key] = std::move(kept);
    return answer.hr;
}

bool AnyValue(const std::string&, const std::string&) { return true; }

// A library path as registered: a system file names it below its installation.
std::string LibraryPath(const std::string& registered, const std::string& prefix)
{
    if (prefix.empty() || registered.empty() || registered[0] == '/')
        return registered;
    return (prefix == "/" ? "" : prefix) + "/" + registered;
}

bool LibraryExists(const std::string& registered, const std::string& prefix)
{
    struct stat st {};
    return !registered.empty() && stat(LibraryPath(registered, prefix).c_str(), &st) == 0;
}

HRESULT FindLibrary(REFCLSID clsid, std::string* library, std::string* file)
{
    std::string path;
    std::string prefix;
    const HRESULT found = FindRegistered("CLSID\\" + GuidToString(clsid) + "\\InprocServer32", &path, &prefix, file,
                                         LibraryExists);
    if (found == REGDB_E_READREGDB)
        return found;
    if (found != S_OK || path.empty())
        return REGDB_E_CLASSNOTREG;
    *library = LibraryPath(path, prefix);
    return S_OK;
}

}  // namespace

HRESULT CoInitialize(void*)
{
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_initCount > 0)
        --t_initCount;
}

HRESULT CLSIDFromProgID(const char* progId, CLSID* clsid)
{
    if (!progId || !clsid)
        return E_INVALIDARG;
    std::string text;
    std::string prefix;
    std::string file;
    const HRESULT hr = FindRegistered(std::string(progId) + "\\CLSID", &text, &prefix, &file, AnyValue);
    if (hr == REGDB_E_READREGDB)
        return hr;
    if (hr != S_OK || !GuidFromString(text, clsid))
        return CO_E_CLASSSTRING;
    return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, void*, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (t_initCount == 0)
        return CO_E_NOTINITIALIZED;
    // Only in-process servers exist here.
    if ((clsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)) == 0)
        return REGDB_E_CLASSNOTREG;
    std::string path;
    std::string file;
    if (const HRESULT found = FindLibrary(clsid, &path, &file); found != S_OK)
        return found;
    void* module = nullptr;
    if (HRESULT hr = LoadModule(path, &module); hr != S_OK)
        return hr;
    auto getClassObject = reinterpret_cast<PfnDllGetClassObject>(dlsym(module, "DllGetClassObject"));
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    return getClassObject(clsid, riid, ppv);
}

HRESULT FindClassRegistration(const char* progId, std::string* file, std::string* library)
{
    CLSID clsid{};
    if (const HRESULT hr = CLSIDFromProgID(progId, &clsid); hr != S_OK)
        return hr;
    return FindLibrary(clsid, library, file);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (hr != S_OK)
        return hr;
    hr = factory->CreateInstance(outer, riid, ppv);
    factory->Release();
    return hr;
}

HRESULT OleRun(IUnknown* unknown)
{
    // In-process objects are running as soon as they exist.
    return unknown ? S_OK : E_INVALIDARG;
}

void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }

void CoTaskMemFree(void* block) { std::free(block); }
