// Fuzz target: the class registration file, as the COM-style runtime reads it
// for every activation and rewrites it for every registration. A file that
// loads must save and load again to the same text; registering vesk_com's own
// script into it must make the class reachable by its program identifier, and
// unregistering must take it away again. A file that does not load is never
// written over.
#include "fuzz/FuzzSupport.h"
#include "link/VeskResources.h"
#include "link/vesk_com.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Registrar.h"

#include <fstream>
#include <iterator>

namespace {

constexpr char kModule[] = "/opt/vesk/lib/libvesk_com.so";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every key the tree lists exists, down to the leaves; returns how many.
size_t Walk(const ClassRegistry& registry, const std::string& key, int depth)
{
    size_t count = 0;
    for (const std::string& name : registry.SubKeys(key)) {
        const std::string path = key.empty() ? name : key + "\\" + name;
        FUZZ_CHECK(registry.KeyExists(path), "a listed subkey exists");
        FUZZ_CHECK(depth < 10000, "the tree ends");
        count += 1 + Walk(registry, path, depth + 1);
    }
    return count;
}

struct Setup {
    Setup()
    {
        // CLSIDFromProgID reads the file this variable names.
        setenv("VESK_COM_REGISTRY", path.c_str(), 1);
    }
    fuzz::ScratchDir dir;
    const std::string path = dir.File("classes.reg");
    const std::string classKey = "CLSID\\" + GuidToString(CLSID_CoVesk);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    fuzz::WriteFile(setup.path, data, size);
    const std::string original(reinterpret_cast<const char*>(data), size);
    const std::map<std::string, std::string> module = {{"MODULE", kModule}};

    ClassRegistry registry(setup.path);
    if (registry.Load() != S_OK) {
        FUZZ_CHECK(registry.SubKeys("").empty(), "a file that does not load gives an empty tree");
        CLSID clsid{};
        FUZZ_CHECK(CLSIDFromProgID("vesk_com.CoVesk", &clsid) == REGDB_E_READREGDB, "activation reports the file");
        FUZZ_CHECK(RunRegistryScript(VeskRegistryScript(), module, true, setup.path) == REGDB_E_READREGDB,
                   "registration refuses a file it cannot read");
        FUZZ_CHECK(ReadText(setup.path) == original, "a file that does not load is left as it was");
        return 0;
    }
    const size_t keys = Walk(registry, "", 0);

    // Saved once, the text is the registry's own: it loads to the same tree
    // and saves to the same text again.
    FUZZ_CHECK(registry.Save() == S_OK, "a tree that loaded saves");
    const std::string text = ReadText(setup.path);
    ClassRegistry again(setup.path);
    FUZZ_CHECK(again.Load() == S_OK, "a saved file loads");
    FUZZ_CHECK(Walk(again, "", 0) == keys, "a saved file holds the same keys");
    FUZZ_CHECK(again.Save() == S_OK && ReadText(setup.path) == text, "saving is stable");

    // Registration makes the class reachable whatever else the file holds.
    FUZZ_CHECK(RunRegistryScript(VeskRegistryScript(), module, true, setup.path) == S_OK, "registration succeeds");
    CLSID clsid{};
    FUZZ_CHECK(CLSIDFromProgID("vesk_com.CoVesk", &clsid) == S_OK && clsid == CLSID_CoVesk,
               "the program identifier leads to the class");
    ClassRegistry registered(setup.path);
    std::string value;
    FUZZ_CHECK(registered.Load() == S_OK, "a registered file loads");
    FUZZ_CHECK(registered.GetValue(setup.classKey + "\\InprocServer32", "", &value) && value == kModule,
               "the class names its library");
    FUZZ_CHECK(registered.GetValue(setup.classKey + "\\InprocServer32", "ThreadingModel", &value) &&
                   value == "Apartment",
               "the class names its threading model");

    // Unregistration removes the class and the identifier's way to it.
    FUZZ_CHECK(RunRegistryScript(VeskRegistryScript(), module, false, setup.path) == S_OK,
               "unregistration succeeds");
    ClassRegistry unregistered(setup.path);
    FUZZ_CHECK(unregistered.Load() == S_OK, "an unregistered file loads");
    FUZZ_CHECK(!unregistered.KeyExists(setup.classKey), "the class key is gone");
    FUZZ_CHECK(unregistered.KeyExists("CLSID"), "the CLSID key stays");
    FUZZ_CHECK(CLSIDFromProgID("vesk_com.CoVesk", &clsid) == CO_E_CLASSSTRING,
               "the program identifier leads nowhere");
    return 0;
}
