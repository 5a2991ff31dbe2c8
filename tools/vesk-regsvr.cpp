// vesk-regsvr [-u] LIBRARY: registers (or with -u unregisters) a component
// library for this user by calling its DllRegisterServer (DllUnregisterServer);
// with --system PREFIX, for every user of the installation below PREFIX
// through its DllInstall.
#include "platform/com/ClassRegistry.h"
#include "platform/com/Com.h"
#include "platform/CommandLine.h"
#include "platform/StandardOutput.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char kShortUsage[] =
    "usage: vesk-regsvr [-u] [--system PREFIX] LIBRARY\n"
    "       vesk-regsvr --which PROGID\n";

constexpr char kNoUserFolder[] =
    "there is no folder for this user's registration: HOME is not set and the account has no home folder "
    "(set HOME or XDG_DATA_HOME, name a file with VESK_COM_REGISTRY, or register with --system PREFIX)";

void Usage()
{
    std::printf("%s"
                "Registers the component library LIBRARY so that programs can create its\n"
                "classes by program identifier.\n"
                "\n"
                "  -u, --unregister      remove the registration instead\n"
                "  -w, --which PROGID    print the registration a program creating PROGID\n"
                "                        uses and the library it loads, and register nothing\n"
                "  -s, --system PREFIX   register for every user of the installation below\n"
                "                        PREFIX, in PREFIX/share/vesk_com/classes.reg, with the\n"
                "                        library's path relative to PREFIX (it must lie below it)\n"
                "  -h, --help            print this text\n"
                "  -V, --version         print the version\n"
                "\n"
                "Without --system the registration is this user's, in %s\n"
                "(VESK_COM_REGISTRY overrides the path). A user's registration is looked up\n"
                "before the system ones, found through XDG_DATA_DIRS; it is passed over when\n"
                "the library it names is not there, and not read at all when it or a folder\n"
                "above it belongs to another user or may be written by others.\n",
                kShortUsage,
                ClassRegistry::DefaultPath().empty() ? "(none: no home folder)" : ClassRegistry::DefaultPath().c_str());
}

// A usage error: what was wrong, then the short usage.
int BadUsage(const std::string& problem)
{
    std::fprintf(stderr, "vesk-regsvr: %s\n%s(try vesk-regsvr --help)\n", problem.c_str(), kShortUsage);
    return cmdline::kUsageStatus;
}

// The cast prints a negative HRESULT as eight hex digits: E_INVALIDARG gives 0x80070057, ten
// characters, well within the buffer. The text follows in brackets only when there is one.
std::string Describe(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    const std::string text = ComErrorText(hr);
    return text.empty() ? std::string(code) : std::string(code) + " (" + text + ")";
}

// Removes from this user's registrations every class whose library is
// `library`, with the program identifiers that name it and its type library
// with its interfaces: for a library that is gone, so there is no
// DllUnregisterServer left to call. Answers how many classes went, or -1
// when the registration file could not be changed.
int ForgetLibrary(const std::string& library)
{
    int removed = 0;
    const HRESULT hr = ClassRegistry::Modify(ClassRegistry::DefaultPath(), [&](ClassRegistry& registry) {
        for (const std::string& clsid : registry.SubKeys("CLSID")) {
            const std::string key = "CLSID\\" + clsid;
            std::string server;
            if (!registry.GetValue(key + "\\InprocServer32", "", &server) || server != library)
                continue;
            for (const char* name : {"ProgID", "VersionIndependentProgID"}) {
                std::string progId, named;
                if (registry.GetValue(key + "\\" + name, "", &progId) && !progId.empty() &&
                    registry.GetValue(progId + "\\CLSID", "", &named) &&
                    strcasecmp(named.c_str(), clsid.c_str()) == 0)
                    registry.DeleteTree(progId);
            }
            registry.DeleteTree(key);
            ++removed;
        }
        // Its type library versions, and the interfaces of a library left with none.
        for (const std::string& typeLib : registry.SubKeys("TypeLib")) {
            const std::string key = "TypeLib\\" + typeLib;
            for (const std::string& version : registry.SubKeys(key))
                for (const std::string& locale : registry.SubKeys(key + "\\" + version))
                    for (const std::string& platform : registry.SubKeys(key + "\\" + version + "\\" + locale)) {
                        std::string file;
                        if (registry.GetValue(key + "\\" + version + "\\" + locale + "\\" + platform, "", &file) &&
                            file == library)
                            registry.DeleteTree(key + "\\" + version);
                    }
            if (!registry.SubKeys(key).empty())
                continue;
            registry.DeleteTree(key);
            for (const std::string& iid : registry.SubKeys("Interface")) {
                std::string owner;
                if (registry.GetValue("Interface\\" + iid + "\\TypeLib", "", &owner) &&
                    strcasecmp(owner.c_str(), typeLib.c_str()) == 0)
                    registry.DeleteTree("Interface\\" + iid);
            }
        }
        for (const char* root : {"CLSID", "TypeLib", "Interface"})
            registry.DeleteKeyIfEmpty(root);
        return S_OK;
    });
    return hr == S_OK ? removed : -1;
}

// The absolute form of a path that need not exist: its folder resolved
// where it still exists, the rest as written.
std::string AbsolutePath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    return std::filesystem::weakly_canonical(absolute, error).string();
}

}  // namespace

int main(int argc, char** argv)
{
    WatchStandardOutput("vesk-regsvr");
    enum { kUnregister, kSystem, kWhich };
    const std::vector<cmdline::Option> options = {
        {"unregister", 'u', false},
        {"system", 's', true},
        {"which", 'w', true},
    };
    const cmdline::Reading reading = cmdline::Read(std::vector<std::string>(argv + 1, argv + argc), options);
    if (reading.help) {
        Usage();
        return 0;
    }
    if (reading.version) {
        std::printf("vesk-regsvr %s\n", QVX_VERSION);
        return 0;
    }
    if (!reading)
        return BadUsage(reading.Message());
    bool unregister = false;
    const char* prefix = nullptr;
    const char* which = nullptr;
    std::string unregisterSpelling, prefixSpelling;
    std::vector<std::string> libraries;
    for (const cmdline::Item& item : reading.items) {
        switch (item.option) {
        case kUnregister: unregister = true; unregisterSpelling = item.spelling; break;
        case kSystem: prefix = item.value.c_str(); prefixSpelling = item.spelling; break;
        case kWhich: which = item.value.c_str(); break;
        default: libraries.push_back(item.value); break;
        }
    }
    if (which) {
        if (!libraries.empty())
            return BadUsage("--which registers nothing: " + libraries[0]);
        if (unregister || prefix)
            return BadUsage("--which goes with nothing else: " + (unregister ? unregisterSpelling : prefixSpelling));
        std::string file, found;
        if (const HRESULT hr = FindClassRegistration(which, &file, &found); hr != S_OK) {
            // Where it was looked for, as that is what the user can act on.
            std::string places = ClassRegistry::DefaultPath().empty() ? "" : ClassRegistry::DefaultPath();
            for (const std::string& path : ClassRegistry::SystemPaths())
                places += (places.empty() ? "" : ", ") + path;
            if (hr == CO_E_CLASSSTRING || hr == REGDB_E_CLASSNOTREG)
                std::fprintf(stderr, "vesk-regsvr: %s is not registered in %s\n", which,
                             places.empty() ? "any registration file" : places.c_str());
            else
                std::fprintf(stderr, "vesk-regsvr: %s: the registration %s could not be read or is damaged\n", which,
                             ClassRegistry::DefaultPath().c_str());
            return 1;
        }
        struct stat st {};
        std::printf("vesk-regsvr: %s is %s, registered in %s%s\n", which, found.c_str(), file.c_str(),
                    stat(found.c_str(), &st) == 0 ? "" : " (that library is not there)");
        return 0;
    }
    if (libraries.empty())
        return BadUsage("no LIBRARY given");
    if (libraries.size() > 1)
        return BadUsage("one LIBRARY at a time, not also " + libraries[1]);
    if (!prefix && ClassRegistry::DefaultPath().empty()) {
        std::fprintf(stderr, "vesk-regsvr: %s\n", kNoUserFolder);
        return 1;
    }
    const char* library = libraries[0].c_str();
    // The registration records the absolute path, so load it by that path.
    char resolved[PATH_MAX];
    if (!realpath(library, resolved)) {
        if (unregister && !prefix && errno == ENOENT) {
            const std::string gone = AbsolutePath(library);
            const int removed = ForgetLibrary(gone);
            if (removed < 0) {
                std::fprintf(stderr, "vesk-regsvr: cannot change %s\n", ClassRegistry::DefaultPath().c_str());
                return 1;
            }
            if (removed == 0) {
                std::fprintf(stderr, "vesk-regsvr: %s: %s, and no class of this user's is registered there\n",
                             library, std::strerror(ENOENT));
                return 1;
            }
            std::printf("vesk-regsvr: %s unregistered in %s (the library is gone)\n", gone.c_str(),
                        ClassRegistry::DefaultPath().c_str());
            return 0;
        }
        std::fprintf(stderr, "vesk-regsvr: %s: %s\n", library, std::strerror(errno));
        return 1;
    }
    char root[PATH_MAX];
    if (prefix && !realpath(prefix, root)) {
        std::fprintf(stderr, "vesk-regsvr: %s: %s\n", prefix, std::strerror(errno));
        return 1;
    }
    void* module = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vesk-regsvr: cannot load %s: %s\n", resolved, dlerror());
        return 1;
    }
    const char* entry = prefix ? "DllInstall" : unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void* function = dlsym(module, entry);
    if (!function) {
        std::fprintf(stderr, "vesk-regsvr: %s has no entry point %s; it is not a component library\n", resolved,
                     entry);
        return 1;
    }
    const HRESULT hr = prefix ? reinterpret_cast<PfnDllInstall>(function)(unregister ? 0 : 1, prefix)
                              : reinterpret_cast<PfnDllRegisterServer>(function)();
    if (hr == E_INVALIDARG && prefix) {
        std::fprintf(stderr, "vesk-regsvr: %s does not lie below %s\n", resolved, prefix);
        return 1;
    }
    if (hr != S_OK) {
        std::fprintf(stderr, "vesk-regsvr: %s in %s failed: %s\n", entry, resolved, Describe(hr).c_str());
        return 1;
    }
    const std::string where = prefix ? ClassRegistry::SystemPathFor(prefix) : ClassRegistry::DefaultPath();
    std::printf("vesk-regsvr: %s %s in %s\n", resolved, unregister ? "unregistered" : "registered", where.c_str());
    return 0;
}
