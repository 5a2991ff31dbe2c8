// The library's exported entry points: the class factory, the unload test,
// self-registration, and the embedded resources (type library, registry
// script, strings, version).
#include "link/CoVesk.h"
#include "link/CoVeskFactory.h"
#include "link/VeskResources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Registrar.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#define VESK_EXPORT extern "C" __attribute__((visibility("default")))

VESK_EXPORT const char vesk_com_version[] = "1.4.0.0";

namespace {

// Absolute path of this library as loaded.
std::string ModulePath()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved))
        return info.dli_fname;
    return resolved;
}

std::string TypeLibKey() { return "TypeLib\\" + GuidToString(LIBID_VESK_COMLib); }
std::string InterfaceKey() { return "Interface\\" + GuidToString(IID_ICoVesk); }

// Type library registration: the library, its one version, where it lives
// (the module itself holds it as resource TYPELIB 1), and the interface.
HRESULT RegisterTypeLib(const std::string& module, const std::string& registryPath)
{
    const size_t cut = module.rfind('/');
    const std::string dir = cut == std::string::npos ? std::string(".") : module.substr(0, cut);
    return ClassRegistry::Modify(registryPath, [&](ClassRegistry& reg) {
        const std::string version = TypeLibKey() + "\\1.0";
        reg.SetValue(version, "", "vesk_com 1.0 Type Library");
        reg.SetValue(version + "\\409\\linux64", "", module);
        reg.SetValue(version + "\\FLAGS", "", "0");
        reg.SetValue(version + "\\HELPDIR", "", dir);
        reg.SetValue(InterfaceKey(), "", "ICoVesk");
        reg.SetValue(InterfaceKey() + "\\TypeLib", "", GuidToString(LIBID_VESK_COMLib));
        reg.SetValue(InterfaceKey() + "\\TypeLib", "Version", "1.0");
        return S_OK;
    });
}

HRESULT UnregisterTypeLib(const std::string& registryPath)
{
    return ClassRegistry::Modify(registryPath, [&](ClassRegistry& reg) {
        reg.DeleteTree(TypeLibKey() + "\\1.0");
        reg.DeleteKeyIfEmpty(TypeLibKey());
        reg.DeleteTree(InterfaceKey());
        return S_OK;
    });
}

// Makes every missing folder of `path` readable for all users.
bool MakeSharedDirs(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

}  // namespace

VESK_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_CoVesk)
        return CLASS_E_CLASSNOTAVAILABLE;
    return CoVeskFactory::Instance().QueryInterface(riid, ppv);
}

VESK_EXPORT HRESULT DllCanUnloadNow()
{
    return g_veskObjects.load() == 0 && g_veskLocks.load() == 0 ? S_OK : S_FALSE;
}

VESK_EXPORT HRESULT DllRegisterServer()
{
    const std::string module = ModulePath();
    if (module.empty())
        return SELFREG_E_CLASS;
    const std::string registry = ClassRegistry::DefaultPath();
    HRESULT hr = RunRegistryScript(VeskRegistryScript(), {{"MODULE", module}}, true, registry);
    if (hr != S_OK)
        return hr;
    return RegisterTypeLib(module, registry);
}

VESK_EXPORT HRESULT DllUnregisterServer()
{
    const std::string registry = ClassRegistry::DefaultPath();
    HRESULT hr = RunRegistryScript(VeskRegistryScript(), {{"MODULE", ModulePath()}}, false, registry);
    if (hr != S_OK)
        return hr;
    return UnregisterTypeLib(registry);
}

// The registration for every user of an installation: PREFIX/share/
// vesk_com/classes.reg, naming this library by its path below PREFIX, so
// that a staged or moved tree stays registered. The file is for all users to
// read; the registration's own lock file is not left in the installation.
VESK_EXPORT HRESULT DllInstall(int install, const char* prefix)
{
    if (!prefix || !*prefix)
        return E_INVALIDARG;
    char root[PATH_MAX];
    if (!realpath(prefix, root))
        return E_INVALIDARG;
    const std::string module = ModulePath();
    const std::string base = std::strcmp(root, "/") == 0 ? std::string("/") : std::string(root) + "/";
    if (module.size() <= base.size() || module.compare(0, base.size(), base) != 0)
        return E_INVALIDARG;  // the library is not part of that installation
    const std::string relative = module.substr(base.size());
    const std::string registry = ClassRegistry::SystemPathFor(root);
    if (!MakeSharedDirs(registry))
        return SELFREG_E_CLASS;
    HRESULT hr = RunRegistryScript(VeskRegistryScript(), {{"MODULE", relative}}, install != 0, registry);
    if (hr == S_OK)
        hr = install ? RegisterTypeLib(relative, registry) : UnregisterTypeLib(registry);
    unlink((registry + ".lock").c_str());
    if (hr == S_OK && chmod(registry.c_str(), 0644) != 0)
        hr = SELFREG_E_CLASS;
    return hr;
}

// The module's resources by type and number, as FindResource would find them:
// TYPELIB 1 (the interface definition), REGISTRY 101 (the registry script),
// STRING 100 ("vesk_com"), VERSION 1 (the version block as text).
VESK_EXPORT const char* VeskModuleResource(const char* type, unsigned id, size_t* size)
{
    const char* text = nullptr;
    if (!type)
        return nullptr;
    if (std::strcmp(type, "TYPELIB") == 0 && id == 1)
        text = VeskTypeLibrary();
    else if (std::strcmp(type, "REGISTRY") == 0 && id == 101)
        text = VeskRegistryScript();
    else if (std::strcmp(type, "STRING") == 0 && id == 100)
        text = "vesk_com";
    else if (std::strcmp(type, "VERSION") == 0 && id == 1)
        text = "FileDescription=vesk_com Module\n"
               "FileVersion=1.4.0.0\n"
               "ProductVersion=1.4.0.0\n"
               "InternalName=vesk_com\n"
               "OriginalFilename=libvesk_com.so\n";
    if (text && size)
        *size = std::strlen(text);
    return text;
}
