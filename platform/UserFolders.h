// The user's folders, worked out in one place for every program and library
// of ours: the home folder and the XDG base folders. A folder that cannot be
// known is the empty string, never a guess such as /tmp or /: a caller with no
// folder writes nothing and reads nothing of the user's.
#pragma once

#include <string>
#include <vector>

namespace folders {

// $HOME when set and absolute, else the account's home from the password
// database, else "" (a service account with none, or an account the
// database does not know).
std::string Home();

// The XDG base folders. A value that is unset, empty or relative is ignored,
// as the base-directory rules say, and the default below Home() is used;
// with no home, "".
std::string ConfigHome();   // $XDG_CONFIG_HOME, else ~/.config
std::string DataHome();     // $XDG_DATA_HOME, else ~/.local/share
std::string CacheHome();    // $XDG_CACHE_HOME, else ~/.cache

// $XDG_RUNTIME_DIR when absolute, else "" (it has no default).
std::string RuntimeDir();

// $XDG_DATA_DIRS, its relative entries dropped and trailing slashes
// trimmed; /usr/local/share:/usr/share when unset or empty.
std::vector<std::string> DataDirs();

// The ports folder, where comN entries map COM numbers to device files, for
// the link component, vesk-ports and the simulator alike: $VESK_PORTS_DIR
// when set, else ConfigHome()/vesk_com/ports; "" when there is neither.
std::string PortsFolder();

// Below one of the folders above: "" when the base is "", else base + "/" + rest.
std::string Below(const std::string& base, const std::string& rest);

// Makes path and its missing parents as folders with mode 0700 (the mode of
// the folders made, not of those already there). 0, or the errno of the step
// that failed. An empty path is ENOENT: there is no user folder to make.
int MakeFolders(const std::string& path);

}  // namespace folders
