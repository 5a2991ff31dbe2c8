// vesk-ports: the serial ports of this machine and their COM numbers.
#include "platform/StandardOutput.h"
#include "ports/UdevPortEnumerator.h"
#include "ports/VeskPortsCommand.h"

#include <iostream>

int main(int argc, char** argv)
{
    WatchStandardOutput("vesk-ports");
    UdevPortEnumerator machine;
    return RunVeskPorts(std::vector<std::string>(argv + 1, argv + argc), machine, std::cout, std::cerr);
}
