// The vesk-ports command without its main(): lists the serial ports and
// makes and removes the ports folder's entries. The machine is handed in, so
// tests run it on a fixed one.
#pragma once

#include "ports/PortEnumerator.h"

#include <iosfwd>
#include <string>
#include <vector>

// args without the program name; answers the exit status: 0 done, 1 not
// found or refused, 2 wrong command line.
int RunVeskPorts(const std::vector<std::string>& args, IPortEnumerator& machine, std::ostream& out, std::ostream& err);
