/*
 * Runs one vesk-ports command line from its words to an exit status, with results on out and
 * complaints on err. RunVeskPorts deals with the options first, then checks the command, the count
 * of words and N before map, unmap or which reach for an entry. For list, the machine's ports and
 * the folder's entries are merged into rows, which ListJson or ListTable prints. Wrong command
 * lines leave through Usage with 2; a missing entry, a refused device or a failed change gives 1.
 */
#include "ports/VeskPortsCommand.h"

#include "link/NetworkAddress.h"
#include "platform/CommandLine.h"
#include "ports/PortTable.h"
#include "ports/PortsFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>

namespace {

constexpr char kUsage[] =
    "Usage: vesk-ports [list [--json]]\n"
    "       vesk-ports map N DEVICE|rfc2217://HOST:PORT|tcp://HOST:PORT | unmap N | which N\n"
    "       vesk-ports -h|--help | -V|--version\n";

constexpr char kHelp[] =
    "Lists the serial ports of this machine and gives them COM numbers. COM N is\n"
    "the entry comN of the ports folder, a link to the device file, or the\n"
    "address of a serial device server on the network.\n"
    "\n"
    "  list           a table of the ports: COM number, device file, by-id name,\n"
    "                 access, group and description (the default command)\n"
    "  list --json    the same as a JSON array of objects\n"
    "  map N DEVICE   COM N reaches DEVICE, named exactly as given; give the\n"
    "                 /dev/serial/by-id/... name, which stays the same whichever\n"
    "                 ttyUSBn the kernel picks; a relative DEVICE is taken from\n"
    "                 the current folder, its links left as they are\n"
    "  map N rfc2217://HOST:PORT\n"
    "                 COM N reaches a serial device server by RFC 2217, which\n"
    "                 also sets its line (19200 8N1); HOST an IPv4 address, an\n"
    "                 IPv6 address in brackets or a host name\n"
    "  map N tcp://HOST:PORT\n"
    "                 the same as a raw TCP stream, the line set on the server\n"
    "  unmap N        removes the entry of COM N\n"
    "  which N        prints the device file or the address COM N reaches\n"
    "\n"
    "N is a number from 1 to 255. Exit status: 0 done, 1 not found or refused,\n"
    "2 wrong command line.\n";

constexpr char kProgram[] = "vesk-ports: ";

// Returns the status as well as printing, so a caller can end the command with a single return.
int Usage(std::ostream& err, const std::string& problem)
{
    err << kProgram << problem << "\n" << kUsage;
    return 2;
}

// 1 to 255, digits only; 0 otherwise.
unsigned ParseCom(const std::string& text)
{
    // 0 can stand for rejected text because the accepted range starts at 1; RunVeskPorts tests for
    // it.
    return static_cast<unsigned>(cmdline::WholeNumber(text, 1, kMaxComNumber).value_or(0));
}

// Quotes text as a JSON string. Bytes from 0x20 up pass unchanged apart from the quote and the
// backslash, so UTF-8 stays as it is.
std::string Json(const std::string& text)
{
    std::string quoted = "\"";
    // The loop variable must be unsigned: as a signed char, a byte of 0x80 or more would be
    // negative, fall below 0x20 and be escaped as a control character.
    for (unsigned char c : text) {
        switch (c) {
        case '"': quoted += "\\\""; break;
        case '\\': quoted += "\\\\"; break;
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        default:
            if (c < 0x20) {
                // The escape takes six characters and the closing null, so eight bytes hold it.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                quoted += escaped;
            } else {
                quoted += static_cast<char>(c);
            }
        }
    }
    return quoted + "\"";
}

// Gives the bare word null for empty text, so a JSON reader can tell an absent value from a
// string.
std::string JsonOrNull(const std::string& text) { return text.empty() ? "null" : Json(text); }

const char* KindName(SerialPort::Kind kind)
{
    switch (kind) {
    case SerialPort::Kind::Device: return "device";
    case SerialPort::Kind::Other: return "other";
    case SerialPort::Kind::Missing: return "missing";
    case SerialPort::Kind::Network: return "network";
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new kind is not named here.
    return "device";
}

// Writes one object per line. The separator goes in front of each object after the first, so no
// comma trails, and no rows give "[]".
void ListJson(const std::vector<PortRow>& rows, std::ostream& out)
{
    out << "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        const SerialPort& port = rows[i].port;
        std::string coms;
        for (unsigned com : rows[i].coms)
            coms += (coms.empty() ? "" : ", ") + std::to_string(com);
        // "com" is the first number of the row or null, "coms" the whole list: numbers 3 and 7
        // give 3 and [3, 7]. A network port has no device file to test, so its access is null and
        // not false.
        out << (i ? ",\n " : "\n ") << "{\"device\": " << Json(port.device) << ", \"by_id\": " << JsonOrNull(port.byId)
            << ", \"com\": " << (rows[i].coms.empty() ? "null" : std::to_string(rows[i].coms.front()))
            << ", \"coms\": [" << coms << "], \"description\": " << Json(PortDescription(port))
            << ", \"group\": " << JsonOrNull(port.group) << ", \"access\": "
            << (port.kind == SerialPort::Kind::Network ? "null" : port.access ? "true" : "false")
            << ", \"kind\": \"" << KindName(port.kind) << "\", \"kernel_name\": " << JsonOrNull(port.kernelName)
            << ", \"vendor\": " << JsonOrNull(port.vendor) << ", \"model\": " << JsonOrNull(port.model)
            << ", \"serial\": " << JsonOrNull(port.serial) << ", \"driver\": " << JsonOrNull(port.driver) << "}";
    }
    out << (rows.empty() ? "]\n" : "\n]\n");
}

// Collects the cells of all rows before printing, because a column can be padded only when its
// widest cell is known.
void ListTable(const std::vector<PortRow>& rows, const std::string& dir, std::ostream& out)
{
    const char* const headings[] = {"COM", "DEVICE", "BY-ID", "ACCESS", "GROUP", "DESCRIPTION"};
    std::vector<std::vector<std::string>> lines;
    for (const PortRow& row : rows) {
        const SerialPort& port = row.port;
        // Keeps what follows the last slash. Without a slash rfind gives npos, and npos + 1 wraps
        // to 0, so the whole text stays.
        const std::string byId = port.byId.empty() ? "-" : port.byId.substr(port.byId.rfind('/') + 1);
        lines.push_back({row.coms.empty() ? "-" : ComList(row.coms), port.device, byId,
                         port.kind == SerialPort::Kind::Missing || port.kind == SerialPort::Kind::Network ? "-"
                         : port.access                                                                     ? "yes"
                                                                                                           : "no",
                         port.group.empty() ? "-" : port.group, PortDescription(port)});
    }
    size_t widths[std::size(headings)];
    for (size_t c = 0; c < std::size(headings); ++c) {
        // The heading sets the least width, which also sizes the columns when there are no rows.
        widths[c] = std::strlen(headings[c]);
        for (const auto& line : lines)
            widths[c] = std::max(widths[c], line[c].size());
    }
    // Pads each cell but the last to its column's width plus two blanks: "COM" in a column 6 wide
    // is followed by 5. The unsigned subtraction cannot wrap, since the width is the longest of
    // the cells and the heading.
    auto print = [&](auto cell) {
        for (size_t c = 0; c < std::size(headings); ++c) {
            const std::string text = cell(c);
            out << text;
            if (c + 1 < std::size(headings))
                out << std::string(widths[c] - text.size() + 2, ' ');
        }
        out << "\n";
    };
    print([&](size_t c) { return std::string(headings[c]); });
    for (const auto& line : lines)
        print([&](size_t c) { return line[c]; });
    if (rows.empty())
        out << "(no serial ports)\n";
    out << "Ports folder: " << (dir.empty() ? "none (no home folder)" : dir) << "\n";
}

// stat follows links, so a link whose target is gone counts as not existing, as does a path that
// cannot be searched.
bool Exists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

constexpr char kNoFolder[] =
    "there is no ports folder: HOME is not set and the account has no home folder "
    "(set HOME, XDG_CONFIG_HOME or VESK_PORTS_DIR)";

// A relative device name anchored at the current folder, with no link
// resolved: a /dev/serial/by-id/... name stays a by-id name. "." parts go;
// ".." goes up only within the current folder's own path, which getcwd
// gives without links, so the name reaches the same file as before.
std::string Anchored(const std::string& name)
{
    // A name with "://" is left alone even when its scheme is unknown, so the message about it
    // shows it as typed.
    if (name.empty() || name[0] == '/' || name.find("://") != std::string::npos)
        return name;
    // With an error_code, current_path reports a deleted or unreadable current folder without
    // throwing, and the name comes back as given.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error)
        return name;
    std::vector<std::string> parts;
    // Iterating over a path yields the root as an element of its own; it is skipped because the
    // join below puts a slash before each part.
    for (const auto& part : here)
        if (part != "/" && !part.empty())
            parts.push_back(part.string());
    size_t physical = parts.size();  // parts that came from getcwd
    for (const auto& part : std::filesystem::path(name)) {
        const std::string text = part.string();
        // A trailing slash in the name yields an empty last element, which is dropped here too.
        if (text.empty() || text == ".")
            continue;
        // While the two counts agree, the last part came from getcwd and is no link, so it can be
        // dropped. In /home/me, "../x" gives /home/x, but "a/../x" gives /home/me/a/../x, because
        // a may be a link whose parent lies elsewhere. At the root ".." is kept, and the kernel
        // takes /.. as /.
        if (text == ".." && physical == parts.size() && physical > 0) {
            parts.pop_back();
            --physical;
            continue;
        }
        parts.push_back(text);
    }
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    // Nothing is left when the name leads to the root, as ".." does from /home.
    return path.empty() ? "/" : path;
}

}  // namespace

int RunVeskPorts(const std::vector<std::string>& args, IPortEnumerator& machine, std::ostream& out, std::ostream& err)
{
    const cmdline::Reading reading = cmdline::Read(args, {{"json", 0, false}});
    // Help and version are tested before the reading's error, so they win if it holds one as well.
    if (reading.help) {
        out << kUsage << "\n" << kHelp;
        return 0;
    }
    if (reading.version) {
        out << "vesk-ports " << QVX_VERSION << "\n";
        return 0;
    }
    if (!reading)
        return Usage(err, reading.Message());
    // The command and its words, without the one option.
    std::vector<std::string> words;
    bool json = false;
    for (const cmdline::Item& item : reading.items) {
        // Only json is declared to Read above, so an item that is no word is taken for it unseen.
        // A second option would need its name tested here.
        if (item.IsWord())
            words.push_back(item.value);
        else
            json = true;
    }

    const std::string dir = PortsDirectory();
    // Without words the command is list, so "--json" alone prints the JSON array.
    const std::string command = words.empty() ? "list" : words[0];
    if (command == "list") {
        if (words.size() > 1)
            return Usage(err, "list takes only --json, not " + words[1]);
        const std::vector<PortRow> rows = BuildPortTable(machine.Enumerate(), ReadMappings(dir));
        if (json)
            ListJson(rows, out);
        else
            ListTable(rows, dir, out);
        return 0;
    }
    // Counts the command itself: "map N DEVICE" is 3 words, "unmap N" is 2. An unknown command
    // gets 2 as well, but is refused before the count is used.
    const size_t wanted = command == "map" ? 3 : 2;
    if (command != "map" && command != "unmap" && command != "which")
        return Usage(err, "unknown command " + command);
    if (json)
        return Usage(err, "--json belongs to list, not to " + command);
    if (words.size() < wanted)
        return Usage(err, command + (command == "map" ? " needs N and DEVICE" : " needs N"));
    // Names the first surplus word: "unmap 3 4" is told that unmap takes nothing after 3: 4.
    if (words.size() > wanted)
        return Usage(err, command + " takes nothing after " + words[wanted - 1] + ": " + words[wanted]);
    const unsigned com = ParseCom(words[1]);
    if (com == 0)
        return Usage(err, "N must be a number from 1 to 255, not " + words[1]);

    // Answered before the test for a ports folder, so DeviceOfCom and NameOfCom can be given an
    // empty dir here.
    if (command == "which") {
        const std::string device = DeviceOfCom(dir, com);
        if (device.empty()) {
            err << kProgram << "COM " << com << " reaches no device (" << NameOfCom(dir, com) << " does not exist)\n";
            return 1;
        }
        out << device << "\n";
        return 0;
    }
    if (dir.empty() && command != "which") {
        err << kProgram << "cannot " << command << " COM " << com << ": " << kNoFolder << "\n";
        return 1;
    }
    if (command == "unmap") {
        const int error = UnmapPort(dir, com);
        if (error == ENOENT) {
            err << kProgram << "COM " << com << " has no entry in " << dir << "\n";
            return 1;
        }
        if (error != 0) {
            err << kProgram << "cannot remove " << dir << "/com" << com << ": " << std::strerror(error) << "\n";
            return 1;
        }
        return 0;
    }
    // A network address is written as given; a device file is anchored.
    const bool network = HasAddressScheme(words[2]);
    const std::string device = network ? words[2] : Anchored(words[2]);
    // The address and the device are checked before MapPort runs, so a refused one leaves the COM
    // number's entry as it was.
    if (network && !ParseNetworkAddress(device)) {
        err << kProgram << device
            << " is not a network address: rfc2217://HOST:PORT or tcp://HOST:PORT, an IPv6 address in brackets\n";
        return 1;
    }
    if (!network && !Exists(device)) {
        err << kProgram << device << " does not exist\n";
        return 1;
    }
    if (const int error = MapPort(dir, com, device); error != 0) {
        err << kProgram << "cannot make " << dir << "/com" << com << ": " << std::strerror(error) << "\n";
        return 1;
    }
    // A kernel name can go to another adapter next time; say which name stays.
    for (const SerialPort& port : machine.Enumerate())
        if (port.device == device && !port.byId.empty())
            err << kProgram << "note: " << device << " may name another adapter after the next plug-in; "
                << port.byId << " stays the same\n";
    // The note above goes to err, which leaves this one line on out.
    out << "COM " << com << " is " << device << "\n";
    return 0;
}
