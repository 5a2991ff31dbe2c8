/*
 * Keeps COM numbers as symbolic links named comN in one folder and finds what a number leads to.
 * The calls share no state but the folder itself, so a link made by MapPort or removed by
 * UnmapPort shows in the next lookup. Lookups prefer the entry and fall back to /dev/ttyS(N-1)
 * only when there is none.
 */
#include "ports/PortsFolder.h"

#include "platform/UserFolders.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string PortsDirectory()
{
    return folders::PortsFolder();
}

unsigned ComNumberOfEntry(const std::string& name)
{
    // At most three digits remain after the prefix, so the sum below stays within 999 and cannot
    // overflow. Refusing a leading zero leaves each number one spelling.
    if (name.size() < 4 || name.size() > 6 || name.compare(0, 3, "com") != 0 || name[3] == '0')
        return 0;
    unsigned number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        number = number * 10 + unsigned(name[i] - '0');
    }
    return number <= kMaxComNumber ? number : 0;
}

namespace {

// "" with no ports folder: never an entry at the root.
std::string EntryPath(const std::string& dir, unsigned com) { return folders::Below(dir, "com" + std::to_string(com)); }

// What an entry names: a link's text, or the entry itself when it is a file.
std::string TargetOf(const std::string& entry)
{
    std::error_code error;
    // symlink_status does not follow the link, so an entry whose device is unplugged still yields
    // its text.
    if (fs::is_symlink(fs::symlink_status(entry, error)))
        return fs::read_symlink(entry, error).string();
    return entry;
}

}  // namespace

std::vector<PortMapping> ReadMappings(const std::string& dir)
{
    std::vector<PortMapping> mappings;
    std::error_code error;
    // With an error code given, a folder that cannot be opened yields an empty list instead of an
    // exception.
    for (const fs::directory_entry& item : fs::directory_iterator(dir, error)) {
        const unsigned com = ComNumberOfEntry(item.path().filename().string());
        if (com != 0)
            mappings.push_back({com, item.path().string(), TargetOf(item.path().string())});
    }
    // Directory order is unspecified; BuildPortTable appends numbers in this order, which keeps
    // each row ascending.
    std::sort(mappings.begin(), mappings.end(), [](const PortMapping& a, const PortMapping& b) { return a.com < b.com; });
    return mappings;
}

int MapPort(const std::string& dir, unsigned com, const std::string& device)
{
    if (com == 0 || com > kMaxComNumber || device.empty())
        return EINVAL;
    if (dir.empty())
        return ENOENT;
    std::error_code error;
    fs::create_directories(dir, error);
    if (error)
        return error.value();
    // A new link beside the old entry, renamed over it: the link component
    // never sees the entry missing or half made.
    const std::string entry = EntryPath(dir, com);
    const std::string fresh = entry + ".new" + std::to_string(getpid());
    // symlink fails on an existing name, so a leftover from an earlier process with the same id
    // has to go first.
    unlink(fresh.c_str());
    if (symlink(device.c_str(), fresh.c_str()) != 0)
        return errno;
    if (rename(fresh.c_str(), entry.c_str()) != 0) {
        // Saved first, because the unlink may overwrite errno.
        const int err = errno;
        unlink(fresh.c_str());
        return err;
    }
    return 0;
}

int UnmapPort(const std::string& dir, unsigned com)
{
    if (com == 0 || com > kMaxComNumber)
        return EINVAL;
    if (dir.empty())
        return ENOENT;
    return unlink(EntryPath(dir, com).c_str()) == 0 ? 0 : errno;
}

std::string NameOfCom(const std::string& dir, unsigned com)
{
    if (com == 0)
        return "";
    const std::string entry = EntryPath(dir, com);
    struct stat st {};
    if (!entry.empty() && lstat(entry.c_str(), &st) == 0)
        return TargetOf(entry);
    return "/dev/ttyS" + std::to_string(com - 1);
}

std::string DeviceOfCom(const std::string& dir, unsigned com)
{
    if (com == 0)
        return "";
    std::string path = EntryPath(dir, com);
    struct stat st {};
    // lstat counts a dangling entry as present: it gives "" below, not the fallback. Without an
    // entry, COM 5 becomes /dev/ttyS4.
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        path = "/dev/ttyS" + std::to_string(com - 1);
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

ComDevice DescribeComDevice(unsigned com)
{
    const std::string dir = PortsDirectory();
    ComDevice about;
    about.name = NameOfCom(dir, com);
    about.device = DeviceOfCom(dir, com);
    struct stat st {};
    if (!about.device.empty() && stat(about.device.c_str(), &st) == 0) {
        const group* owner = getgrgid(st.st_gid);
        about.group = owner ? owner->gr_name : std::to_string(st.st_gid);
        // Both bits are required: mode 0660 passes, 0640 does not.
        about.groupMayOpen = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    }
    return about;
}
