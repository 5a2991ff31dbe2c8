// The machine's serial ports as udev knows them: USB serial and ACM
// adapters, and the on-board UARTs that really exist (the kernel makes
// placeholder ttyS devices for UARTs that are not there). Hot-plug comes
// from a udev monitor whose descriptor the GLib main loop watches.
#pragma once

#include "ports/PortEnumerator.h"

struct udev;
struct udev_monitor;

class UdevPortEnumerator : public IPortEnumerator {
public:
    UdevPortEnumerator();
    ~UdevPortEnumerator() override;
    UdevPortEnumerator(const UdevPortEnumerator&) = delete;
    UdevPortEnumerator& operator=(const UdevPortEnumerator&) = delete;

    std::vector<SerialPort> Enumerate() override;
    bool Watch(std::function<void()> changed) override;

private:
    void OnMonitorReady();
    void StopWatching();

    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    unsigned m_source = 0;
    std::function<void()> m_changed;
};
