// One serial port of the machine as the ports commands show it: where its
// device file is, what the adapter says about itself and whether this user
// may open it. Plain data; PortEnumerator.h finds them.
#pragma once

#include <string>

struct SerialPort {
    enum class Kind {
        Device,    // a port the kernel has (USB or ACM adapter, on-board UART)
        Other,     // only a ports-folder entry leads to it (a simulator's pty)
        Missing,   // a ports-folder entry whose target is not there now
        Network,   // a ports-folder entry naming a serial device server's address
    };

    Kind kind = Kind::Device;
    std::string device;      // the device file: /dev/ttyUSB0; for Missing the entry's target
    std::string kernelName;  // ttyUSB0
    std::string byId;        // /dev/serial/by-id/... or empty
    std::string vendor;
    std::string model;
    std::string serial;
    std::string driver;      // ftdi_sio, cdc_acm, serial8250 ...
    std::string group;       // the device file's group
    bool access = false;     // this user may open it for reading and writing
};

// "FTDI FT232R USB UART (A1B2C3)", "Serial port (serial8250)", "Ports folder
// entry", "Not connected".
std::string PortDescription(const SerialPort& port);

// Fills group and access from the device file itself.
void ReadDeviceAccess(SerialPort& port);
