/*
 * Works out folder paths from the environment on each call and keeps no state of its own. The XDG
 * lookups go through Base, which falls back on Home and joins with Below; an unknown home leaves
 * Home as "" and Below passes it on as "", so callers need only that one test. MakeFolders is the
 * one function here that changes the disk.
 */
#include "platform/UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folders {

namespace {

bool IsAbsolute(const char* value)
{
    return value && value[0] == '/';
}

// Stops at one character, so "/a//" becomes "/a" while "/" stays "/".
std::string Trimmed(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An absolute XDG value, else the default below the home folder.
std::string Base(const char* variable, const char* belowHome)
{
    if (const char* value = std::getenv(variable); IsAbsolute(value))
        return Trimmed(value);
    return Below(Home(), belowHome);
}

}  // namespace

std::string Home()
{
    if (const char* home = std::getenv("HOME"); IsAbsolute(home))
        return Trimmed(home);
    // getpwuid_r: the libraries of ours that ask may run on any thread.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when there is no fixed limit, hence the fallback size. The strings in
    // entry point into this buffer, so the home is copied out while it lives.
    std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return "";
    // "/" is what some service accounts name as home: not a folder of the user's.
    const std::string home = found->pw_dir ? Trimmed(found->pw_dir) : "";
    return home.size() > 1 && home[0] == '/' ? home : "";
}

std::string ConfigHome()
{
    return Base("XDG_CONFIG_HOME", ".config");
}

std::string DataHome()
{
    return Base("XDG_DATA_HOME", ".local/share");
}

std::string CacheHome()
{
    return Base("XDG_CACHE_HOME", ".cache");
}

std::string RuntimeDir()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    return IsAbsolute(value) ? Trimmed(value) : "";
}

std::vector<std::string> DataDirs()
{
    const char* value = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(value && *value ? value : "/usr/local/share:/usr/share");
    std::vector<std::string> dirs;
    std::string dir;
    while (std::getline(list, dir, ':'))
        if (!dir.empty() && dir[0] == '/')
            dirs.push_back(Trimmed(dir));
    return dirs;
}

std::string PortsFolder()
{
    if (const char* over = std::getenv("VESK_PORTS_DIR"); over && *over)
        return Trimmed(over);
    return Below(ConfigHome(), "vesk_com/ports");
}

std::string Below(const std::string& base, const std::string& rest)
{
    return base.empty() ? "" : base + "/" + rest;
}

int MakeFolders(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return ENOENT;
    // For "/a/b" the steps are "/a", then the whole path once find answers npos. Searching from 1
    // passes over the leading slash.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string step = path.substr(0, slash);
        if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            break;
    }
    // mkdir answers EEXIST for a plain file too, so the end of the path is checked to be a folder.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace folders
