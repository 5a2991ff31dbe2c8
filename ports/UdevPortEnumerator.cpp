/*
 * Lists the tty devices that udev reports, drops those without hardware behind them and turns the
 * rest into SerialPort records. For hot-plug, Watch opens a udev monitor and hangs its descriptor
 * on the GLib main loop, which calls OnMonitorReady and through it the caller's function. The udev
 * context is shared by both paths and lives as long as the object. StopWatching is the one place
 * that takes a watch down, whether for a new Watch, a failed one or the destructor.
 */
#include "ports/UdevPortEnumerator.h"

#include <glib-unix.h>
#include <glib.h>
#include <libudev.h>

#include <algorithm>
#include <cstring>

namespace {

std::string Text(const char* value) { return value ? value : ""; }

// The first of the names that udev knows, trimmed.
std::string FirstOf(udev_device* device, std::initializer_list<const char*> properties,
                    udev_device* usb, const char* attribute)
{
    // An empty property is treated like a missing one, so the next name gets its turn.
    for (const char* name : properties)
        if (const char* value = udev_device_get_property_value(device, name); value && *value)
            return value;
    if (!usb)
        return "";
    // Sysfs attributes are text files that commonly end in a newline, which would otherwise break
    // the table's lines.
    std::string value = Text(udev_device_get_sysattr_value(usb, attribute));
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

// ttyS devices exist for every UART the driver could have; only those of a
// known type are hardware ("type" 0 is PORT_UNKNOWN). Other ttys without a
// parent device are virtual consoles, ptmx and the like.
bool IsRealPort(udev_device* device)
{
    // The parent belongs to the child device and must not be unreferenced here.
    udev_device* parent = udev_device_get_parent(device);
    if (!parent)
        return false;
    const std::string name = Text(udev_device_get_sysname(device));
    if (name.rfind("ttyS", 0) == 0) {
        const char* type = udev_device_get_sysattr_value(device, "type");
        return type && std::strtol(type, nullptr, 10) != 0;
    }
    return true;
}

// The device stays the caller's; the strings are copied into the port, so it remains valid after
// the device is released.
SerialPort Describe(udev_device* device)
{
    SerialPort port;
    port.device = Text(udev_device_get_devnode(device));
    port.kernelName = Text(udev_device_get_sysname(device));
    for (udev_list_entry* link = udev_device_get_devlinks_list_entry(device); link;
         link = udev_list_entry_get_next(link)) {
        const std::string name = Text(udev_list_entry_get_name(link));
        if (name.rfind("/dev/serial/by-id/", 0) == 0) {
            port.byId = name;
            break;
        }
    }
    // Without a udev database (no udevd, as in containers) the properties are
    // missing, and the USB device's own attributes stand in.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    // The hardware database's readable name is preferred to the one the adapter reports.
    port.vendor = FirstOf(device, {"ID_VENDOR_FROM_DATABASE", "ID_VENDOR"}, usb, "manufacturer");
    port.model = FirstOf(device, {"ID_MODEL_FROM_DATABASE", "ID_MODEL"}, usb, "product");
    port.serial = FirstOf(device, {"ID_SERIAL_SHORT"}, usb, "serial");
    // udev writes blanks in ID_VENDOR and ID_MODEL as underscores; this turns them back for
    // display.
    if (!port.vendor.empty())
        std::replace(port.vendor.begin(), port.vendor.end(), '_', ' ');
    if (!port.model.empty())
        std::replace(port.model.begin(), port.model.end(), '_', ' ');
    port.driver = Text(udev_device_get_property_value(device, "ID_USB_DRIVER"));
    // Newer kernels put serial-base "port" and "ctrl" devices between a UART
    // and its real driver.
    for (udev_device* up = udev_device_get_parent(device); port.driver.empty() && up; up = udev_device_get_parent(up))
        if (Text(udev_device_get_subsystem(up)) != "serial-base")
            port.driver = Text(udev_device_get_driver(up));
    // Comes after port.device is set, because the group and access are read from that path.
    ReadDeviceAccess(port);
    return port;
}

}  // namespace

UdevPortEnumerator::UdevPortEnumerator() : m_udev(udev_new()) {}

// The watch goes before the udev context it was made from.
UdevPortEnumerator::~UdevPortEnumerator()
{
    StopWatching();
    if (m_udev)
        udev_unref(m_udev);
}

std::vector<SerialPort> UdevPortEnumerator::Enumerate()
{
    std::vector<SerialPort> ports;
    if (!m_udev)
        return ports;
    udev_enumerate* search = udev_enumerate_new(m_udev);
    if (!search)
        return ports;
    udev_enumerate_add_match_subsystem(search, "tty");
    udev_enumerate_scan_devices(search);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(search); entry; entry = udev_list_entry_get_next(entry)) {
        // The scan yields only sysfs paths; a device unplugged since then gives null and is
        // skipped.
        udev_device* device = udev_device_new_from_syspath(m_udev, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        if (IsRealPort(device) && udev_device_get_devnode(device))
            ports.push_back(Describe(device));
        udev_device_unref(device);
    }
    udev_enumerate_unref(search);
    // Plain text order, so ttyUSB10 comes before ttyUSB2.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPort& a, const SerialPort& b) { return a.kernelName < b.kernelName; });
    return ports;
}

// Replaces an earlier watch. An empty function therefore only stops the calls, and the answer is
// false then too.
bool UdevPortEnumerator::Watch(std::function<void()> changed)
{
    StopWatching();
    if (!changed || !m_udev)
        return false;
    // The "udev" source sends events after udevd has handled its rules, so the by-id links and
    // permissions are normally in place when changed() enumerates again.
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return false;
    // The filter is added before receiving is enabled, so events of other subsystems do not wake
    // the main loop.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor) < 0) {
        StopWatching();
        return false;
    }
    m_changed = std::move(changed);
    // A lambda without captures converts to the C callback GLib wants; the object travels as the
    // user data pointer. It must stay at its address while watched, which the deleted copy
    // operations support.
    auto ready = [](gint, GIOCondition, gpointer self) -> gboolean {
        static_cast<UdevPortEnumerator*>(self)->OnMonitorReady();
        return G_SOURCE_CONTINUE;
    };
    m_source = g_unix_fd_add(udev_monitor_get_fd(m_monitor), G_IO_IN, ready, this);
    return true;
}

// The event has to be taken off the socket, or the descriptor stays readable and the source fires
// without end. Its contents are dropped: the caller learns only that something changed and
// enumerates again.
void UdevPortEnumerator::OnMonitorReady()
{
    // One event per call; the source fires again while more are queued.
    if (udev_device* device = udev_monitor_receive_device(m_monitor))
        udev_device_unref(device);
    if (m_changed)
        m_changed();
}

// The source is removed before the monitor is released, since releasing the monitor closes the
// descriptor the source polls. Resetting the fields makes a second call harmless.
void UdevPortEnumerator::StopWatching()
{
    if (m_source)
        g_source_remove(m_source);
    m_source = 0;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    m_monitor = nullptr;
    m_changed = nullptr;
}
