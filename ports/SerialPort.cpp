/*
 * Puts a port into words and records who may open it. PortDescription works from the struct alone,
 * while ReadDeviceAccess asks the file system about port.device and overwrites group and access.
 */
#include "ports/SerialPort.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

std::string PortDescription(const SerialPort& port)
{
    switch (port.kind) {
    case SerialPort::Kind::Other: return "Ports folder entry";
    case SerialPort::Kind::Missing: return "Not connected";
    case SerialPort::Kind::Network:
        return port.device.rfind("rfc2217://", 0) == 0 ? "Network port (RFC 2217)" : "Network port (raw TCP)";
    case SerialPort::Kind::Device: break;
    }
    // The serial is added only when vendor or model is known: no vendor, model X and serial 7 give
    // "X (7)".
    std::string text = port.vendor;
    if (!port.model.empty())
        text += (text.empty() ? "" : " ") + port.model;
    if (text.empty())
        return port.driver.empty() ? "Serial port" : "Serial port (" + port.driver + ")";
    if (!port.serial.empty())
        text += " (" + port.serial + ")";
    return text;
}

void ReadDeviceAccess(SerialPort& port)
{
    struct stat st {};
    if (stat(port.device.c_str(), &st) != 0) {
        port.group.clear();
        port.access = false;
        return;
    }
    // getgrgid_r: a bench of ports describes its devices on several threads.
    group entry{};
    group* owner = nullptr;
    char buffer[4096];
    getgrgid_r(st.st_gid, &entry, buffer, sizeof buffer, &owner);
    // A group without a name is shown by its number.
    port.group = owner ? owner->gr_name : std::to_string(st.st_gid);
    port.access = access(port.device.c_str(), R_OK | W_OK) == 0;
}
