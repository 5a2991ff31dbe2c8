// A QVX behind IVesk without any line: points in a map, every transfer
// recorded in order, a failure injected at a chosen point. The engine's
// steps run against it synchronously.
#pragma once

#include "client/IVesk.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Tests reach straight into the public members to set up points and failures, then look at the log
// afterwards. Assigning one device to another copies the points along with the log, the failing
// set and the hook.
class FakeDevice : public IVesk {
public:
    // Equality compares all three fields, so the same point on another port is a different
    // transfer.
    struct Transfer {
        char kind;          // 'R' or 'W'
        std::uint16_t point;
        std::uint8_t port;  // the port the link had at that moment
        bool operator==(const Transfer&) const = default;
    };

    // Point values as their raw bytes, most significant first.
    std::map<std::uint16_t, std::vector<std::uint8_t>> points;
    // Grows until a test clears it, and holds failed attempts too.
    std::vector<Transfer> transfers;
    // Applies to reads and writes alike; a failed write leaves the stored bytes as they were.
    std::set<std::uint16_t> failing;     // transfers of these points fail
    // Called after the transfer is logged with its port and before failing is looked up. It can
    // therefore change points, failures or engine state in the middle of a step. An empty function
    // is skipped.
    std::function<void(std::uint16_t)> during;   // runs inside every transfer

    void SetU(std::uint16_t point, std::uint32_t value, int size);
    // Takes however many bytes are stored, so the width given to SetU need not be repeated.
    std::uint32_t GetU(std::uint16_t point) const;
    void SetFloat(std::uint16_t point, float value);
    float GetFloat(std::uint16_t point) const;
    // The points written, in order.
    std::vector<std::uint16_t> Writes() const;
    // The points read, in order, with repeats and failed attempts.
    std::vector<std::uint16_t> Reads() const;

    bool WriteBytes(uint16_t point, uint8_t size, const uint8_t* bytes) override;
    bool WriteFloat(uint16_t point, float value) override;
    // The last argument of Write is the stored width in bytes, which tests can see in points.
    bool WriteU32(uint16_t point, uint32_t value) override { return Write(point, value, 4); }
    bool WriteS32(uint16_t point, int32_t value) override { return Write(point, static_cast<uint32_t>(value), 4); }
    bool WriteU24(uint16_t point, uint32_t value) override { return Write(point, value, 3); }
    // The cast keeps the two's complement bits and SetU takes the low three bytes: -2 is stored as
    // FF FF FE.
    bool WriteS24(uint16_t point, int32_t value) override { return Write(point, static_cast<uint32_t>(value), 3); }
    bool WriteU16(uint16_t point, uint16_t value) override { return Write(point, value, 2); }
    bool WriteS16(uint16_t point, int16_t value) override { return Write(point, static_cast<uint16_t>(value), 2); }
    bool WriteU8(uint16_t point, uint8_t value) override { return Write(point, value, 1); }
    bool WriteS8(uint16_t point, int8_t value) override { return Write(point, static_cast<uint8_t>(value), 1); }

    bool ReadBytes(uint16_t point, uint8_t expectedSize, uint8_t* destination) override;
    bool ReadFloat(uint16_t point, float* destination) override;
    bool ReadU32(uint16_t point, uint32_t* destination) override { return Read(point, destination); }
    bool ReadS32(uint16_t point, int32_t* destination) override;
    // Shares Read with ReadU32 and masks nothing: the value has the width that was stored, not the
    // width asked for.
    bool ReadU24(uint16_t point, uint32_t* destination) override { return Read(point, destination); }
    bool ReadS24(uint16_t point, int32_t* destination) override;
    bool ReadU16(uint16_t point, uint16_t* destination) override;
    bool ReadS16(uint16_t point, int16_t* destination) override;
    bool ReadU8(uint16_t point, uint8_t* destination) override;
    bool ReadS8(uint16_t point, int8_t* destination) override;

    // Leaves no entry in the log and does not look at failing.
    bool Check() override { return true; }
    void SetTunnel(uint16_t) override {}
    void ClearTunnel() override {}
    bool GetTunnel(bool* isSet, uint16_t* tunnelPoint) const override;
    uint8_t GetResultCode() const override { return 0; }
    // Baud, delay, exclusive and retries are only kept to be read back; they have no effect on
    // transfers.
    void SetBaud(uint32_t baud) override { m_baud = baud; }
    uint32_t GetBaud() const override { return m_baud; }
    // Begin copies this port into each Transfer, which lets a test see when the engine set it.
    void SetPort(uint8_t port) override { m_port = port; }
    uint8_t GetPort() const override { return m_port; }
    void SetResponseDelay(uint16_t delay) override { m_delay = delay; }
    uint16_t GetResponseDelay() const override { return m_delay; }
    void SetExclusive(uint8_t exclusive) override { m_exclusive = exclusive; }
    uint8_t GetExclusive() const override { return m_exclusive; }
    void SetRetries(uint8_t retries) override { m_retries = retries; }
    uint8_t GetRetries() const override { return m_retries; }

private:
    // Must come first in each transfer. On false the caller returns false without touching points.
    bool Begin(char kind, std::uint16_t point);
    bool Write(std::uint16_t point, std::uint32_t value, int size);
    bool Read(std::uint16_t point, std::uint32_t* destination);

    uint32_t m_baud = 0;
    uint8_t m_port = 0;
    uint16_t m_delay = 0;
    uint8_t m_exclusive = 0;
    uint8_t m_retries = 0;
};
