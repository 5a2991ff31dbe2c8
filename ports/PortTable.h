// The ports as the user sees them: every port of the machine with the COM
// numbers whose entries lead to it, then the entries that lead elsewhere (a
// simulator's pty) or to nothing that is there now.
#pragma once

#include "ports/PortsFolder.h"
#include "ports/SerialPort.h"

#include <vector>

struct PortRow {
    SerialPort port;
    std::vector<unsigned> coms;  // mapped COM numbers, ascending
};

std::vector<PortRow> BuildPortTable(const std::vector<SerialPort>& ports, const std::vector<PortMapping>& mappings);

// The name a new entry should give the port: its by-id name, which stays the
// same whichever ttyUSBn the kernel picks, else its device file.
std::string StableName(const SerialPort& port);

// "1, 5" for the COM numbers of a row; "" when none.
std::string ComList(const std::vector<unsigned>& coms);
