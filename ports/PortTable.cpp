#include "ports/PortTable.h"

#include "link/NetworkAddress.h"

#include <climits>
#include <cstdlib>

namespace {

std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : "";
}

// The text of the entry is compared first, so a match on the device or by-id name needs no
// resolving; the resolved path catches links by other names.
bool LeadsTo(const PortMapping& mapping, const std::string& resolved, const SerialPort& port)
{
    if (mapping.target == port.device || (!port.byId.empty() && mapping.target == port.byId))
        return true;
    return !resolved.empty() && resolved == port.device;
}

}  // namespace

std::string StableName(const SerialPort& port) { return port.byId.empty() ? port.device : port.byId; }

std::string ComList(const std::vector<unsigned>& coms)
{
    std::string text;
    for (unsigned com : coms)
        text += (text.empty() ? "" : ", ") + std::to_string(com);
    return text;
}

std::vector<PortRow> BuildPortTable(const std::vector<SerialPort>& ports, const std::vector<PortMapping>& mappings)
{
    std::vector<PortRow> rows;
    for (const SerialPort& port : ports)
        rows.push_back({port, {}});
    const size_t machine = rows.size();
    for (const PortMapping& mapping : mappings) {
        // An address is a port of its own, one row per entry: whether two
        // names reach the same server is not known without asking the network.
        if (HasAddressScheme(mapping.target)) {
            SerialPort port;
            port.kind = SerialPort::Kind::Network;
            port.device = mapping.target;
            rows.push_back({port, {mapping.com}});
            continue;
        }
        // The entry itself, followed to the end, is what the link opens.
        const std::string resolved = Resolved(mapping.entry);
        bool found = false;
        for (size_t i = 0; i < machine && !found; ++i) {
            if (LeadsTo(mapping, resolved, rows[i].port)) {
                rows[i].coms.push_back(mapping.com);
                found = true;
            }
        }
        // Two entries to the same pty share a row.
        for (size_t i = machine; i < rows.size() && !found; ++i) {
            const SerialPort& other = rows[i].port;
            if (other.kind == SerialPort::Kind::Other ? other.device == resolved : other.device == mapping.target) {
                rows[i].coms.push_back(mapping.com);
                found = true;
            }
        }
        if (found)
            continue;
        SerialPort port;
        if (resolved.empty()) {
            port.kind = SerialPort::Kind::Missing;
            port.device = mapping.target;
            if (mapping.target.rfind("/dev/serial/by-id/", 0) == 0)
                port.byId = mapping.target;
        } else {
            port.kind = SerialPort::Kind::Other;
            port.device = resolved;
            // /dev/pts/4 is "pts/4" to the kernel; a file elsewhere goes by its own name.
            port.kernelName = resolved.rfind("/dev/", 0) == 0 ? resolved.substr(5) : resolved.substr(resolved.rfind('/') + 1);
            ReadDeviceAccess(port);
        }
        rows.push_back({port, {mapping.com}});
    }
    return rows;
}
