// A bench's own folder in /tmp: the link registered there by the built tool, a
// ports folder, and the program's settings and lock file kept inside it, so a
// run touches nothing of the user's. Needs VESK_REGSVR and VESK_COM_LIBRARY.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Makes /tmp/qvx-NAME-XXXXXX and points the environment at it; the folder, or
// empty when it or the registration failed. Its ports folder is DIR/ports.
inline std::string MakeBenchHome(const std::string& name)
{
    std::string pattern = "/tmp/qvx-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    const std::string dir = pattern;
    std::filesystem::create_directories(dir + "/ports");
    std::filesystem::create_directories(dir + "/config");
    setenv("VESK_COM_REGISTRY", (dir + "/classes.reg").c_str(), 1);
    setenv("VESK_PORTS_DIR", (dir + "/ports").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("QVX_LOCK_DIR", dir.c_str(), 1);
    const std::string regsvr = std::string("'") + VESK_REGSVR + "' '" + VESK_COM_LIBRARY + "' > /dev/null";
    if (std::system(regsvr.c_str()) != 0)
        return {};
    return dir;
}
