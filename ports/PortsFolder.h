// The ports folder, where COM numbers meet device files: an entry comN is a
// symbolic link to the device that COM N reaches. The link component reads
// the same folder; this side lists, makes and removes the entries.
#pragma once

#include <string>
#include <vector>

// folders::PortsFolder(): $VESK_PORTS_DIR, else $XDG_CONFIG_HOME/vesk_com/ports
// (default ~/.config/vesk_com/ports); "" when the user has no home folder.
std::string PortsDirectory();

constexpr unsigned kMaxComNumber = 255;

struct PortMapping {
    unsigned com = 0;
    std::string entry;   // dir/comN
    std::string target;  // what the entry names, as written in it
};

// Every comN entry of the folder (N from 1 to 255), by number.
std::vector<PortMapping> ReadMappings(const std::string& dir);

// Makes comN name device exactly as given, replacing an older entry in one
// step; makes the folder when it is missing. 0 or an errno.
int MapPort(const std::string& dir, unsigned com, const std::string& device);
// Removes comN; ENOENT when there was none.
int UnmapPort(const std::string& dir, unsigned com);

// The device file COM N reaches, as the link opens it: the entry's target
// with every link followed, else /dev/ttyS(N-1); empty when that does not
// exist.
std::string DeviceOfCom(const std::string& dir, unsigned com);
// The name COM N is opened by: the entry's target when there is an entry,
// else /dev/ttyS(N-1). Exists or not.
std::string NameOfCom(const std::string& dir, unsigned com);

// "com7" -> 7; 0 for anything else (com0, com256, com07, coma).
unsigned ComNumberOfEntry(const std::string& name);

// What a message about COM N names: the name it is opened by, the device
// file that name reaches (empty when none) and that file's group.
struct ComDevice {
    std::string name;
    std::string device;
    std::string group;
    bool groupMayOpen = false;  // the group may read and write the file
};
ComDevice DescribeComDevice(unsigned com);
