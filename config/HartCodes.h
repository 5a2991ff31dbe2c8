// Names of HART manufacturer and device type codes, for display. Only the low
// 8 bits of every code count, as on the wire.
#pragma once

#include <string>

// The maker's name, or "Manufacturer: <code>" for a code without one.
std::string ManufacturerName(unsigned code);

// The device's model name for a maker's device type code; when there is none,
// a text naming the code.
std::string DeviceTypeName(unsigned manufacturer, unsigned deviceType);
