// vesk-regsvr [-u] LIBRARY: registers (or with -u unregisters) a component
// library by calling its DllRegisterServer (DllUnregisterServer).
#include "platform/com/ClassRegistry.h"
#include "platform/com/Com.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Usage(FILE* out)
{
    std::fprintf(out,
                 "usage: vesk-regsvr [-u] LIBRARY\n"
                 "  Registers the component library LIBRARY in the class registration file\n"
                 "  (%s; VESK_COM_REGISTRY overrides).\n"
                 "  -u  unregister instead\n",
                 ClassRegistry::DefaultPath().c_str());
}

std::string Describe(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    const std::string text = ComErrorText(hr);
    return text.empty() ? std::string(code) : std::string(code) + " (" + text + ")";
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 0;
        } else if (argv[i][0] == '-' || library) {
            Usage(stderr);
            return 2;
        } else {
            library = argv[i];
        }
    }
    if (!library) {
        Usage(stderr);
        return 2;
    }
    // The registration records the absolute path, so load it by that path.
    char resolved[PATH_MAX];
    if (!realpath(library, resolved)) {
        std::fprintf(stderr, "vesk-regsvr: %s: %s\n", library, std::strerror(errno));
        return 1;
    }
    void* module = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vesk-regsvr: cannot load %s: %s\n", resolved, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto function = reinterpret_cast<PfnDllRegisterServer>(dlsym(module, entry));
    if (!function) {
        std::fprintf(stderr, "vesk-regsvr: %s has no entry point %s; it is not a component library\n", resolved,
                     entry);
        return 1;
    }
    const HRESULT hr = function();
    if (hr != S_OK) {
        std::fprintf(stderr, "vesk-regsvr: %s in %s failed: %s\n", entry, resolved, Describe(hr).c_str());
        return 1;
    }
    std::printf("vesk-regsvr: %s %s in %s\n", resolved, unregister ? "unregistered" : "registered",
                ClassRegistry::DefaultPath().c_str());
    return 0;
}
