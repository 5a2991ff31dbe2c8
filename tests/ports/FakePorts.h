// A fixed machine for the ports code: the ports it lists are set by the
// test, and Plug/Unplug tell the watcher as udev would.
#pragma once

#include "ports/PortEnumerator.h"

#include <algorithm>
#include <string>
#include <utility>

class FakePorts : public IPortEnumerator {
public:
    std::vector<SerialPort> Enumerate() override { return ports; }
    bool Watch(std::function<void()> changed) override
    {
        this->changed = std::move(changed);
        return true;
    }

    void Plug(const SerialPort& port)
    {
        ports.push_back(port);
        if (changed)
            changed();
    }
    void Unplug(const std::string& device)
    {
        std::erase_if(ports, [&](const SerialPort& port) { return port.device == device; });
        if (changed)
            changed();
    }

    std::vector<SerialPort> ports;
    std::function<void()> changed;
};

// A USB adapter as udev describes one.
inline SerialPort UsbAdapter(const std::string& kernelName, const std::string& serial, bool access = true)
{
    SerialPort port;
    port.device = "/dev/" + kernelName;
    port.kernelName = kernelName;
    port.byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_" + serial + "-if00-port0";
    port.vendor = "FTDI";
    port.model = "FT232R USB UART";
    port.serial = serial;
    port.driver = "ftdi_sio";
    port.group = "dialout";
    port.access = access;
    return port;
}
