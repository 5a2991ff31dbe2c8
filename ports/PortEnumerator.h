// What the ports commands and windows ask of the machine: the serial ports
// there are now, and word when one comes or goes. The real one asks udev
// (UdevPortEnumerator.h); tests give a fixed machine of their own.
#pragma once

#include "ports/SerialPort.h"

#include <functional>
#include <vector>

class IPortEnumerator {
public:
    virtual ~IPortEnumerator() = default;

    // The serial ports of the machine, in the order of their kernel names.
    virtual std::vector<SerialPort> Enumerate() = 0;

    // From now on calls changed() from the thread's GLib main loop whenever a
    // port comes or goes; an empty function stops the calls. False when the
    // machine cannot tell (no udev events in a container, say).
    virtual bool Watch(std::function<void()> changed) = 0;
};
