// Abstract access to the numbered points of a QVX device. The program talks
// to the device only through this interface; CCoVesk implements it on top of
// the vesk_com link component, tests implement it with mocks.
#pragma once

#include <cstdint>

class IVesk {
public:
    // Writes; true when the device accepted the value.
    virtual bool WriteBytes(uint16_t point, uint8_t size, const uint8_t* bytes) = 0;
    virtual bool WriteFloat(uint16_t point, float value) = 0;
    virtual bool WriteU32(uint16_t point, uint32_t value) = 0;
    virtual bool WriteS32(uint16_t point, int32_t value) = 0;
    virtual bool WriteU24(uint16_t point, uint32_t value) = 0;
    virtual bool WriteS24(uint16_t point, int32_t value) = 0;
    virtual bool WriteU16(uint16_t point, uint16_t value) = 0;
    virtual bool WriteS16(uint16_t point, int16_t value) = 0;
    virtual bool WriteU8(uint16_t point, uint8_t value) = 0;
    virtual bool WriteS8(uint16_t point, int8_t value) = 0;

    // Reads; true when the device answered with a value of the expected size.
    virtual bool ReadBytes(uint16_t point, uint8_t expectedSize, uint8_t* destination) = 0;
    virtual bool ReadFloat(uint16_t point, float* destination) = 0;
    virtual bool ReadU32(uint16_t point, uint32_t* destination) = 0;
    virtual bool ReadS32(uint16_t point, int32_t* destination) = 0;
    virtual bool ReadU24(uint16_t point, uint32_t* destination) = 0;
    virtual bool ReadS24(uint16_t point, int32_t* destination) = 0;
    virtual bool ReadU16(uint16_t point, uint16_t* destination) = 0;
    virtual bool ReadS16(uint16_t point, int16_t* destination) = 0;
    virtual bool ReadU8(uint16_t point, uint8_t* destination) = 0;
    virtual bool ReadS8(uint16_t point, int8_t* destination) = 0;

    // True when the link can be opened with the current settings.
    virtual bool Check() = 0;

    // Requests are sent through the tunnel point while one is set.
    virtual void SetTunnel(uint16_t tunnelPoint) = 0;
    virtual void ClearTunnel() = 0;
    virtual bool GetTunnel(bool* isSet, uint16_t* tunnelPoint) const = 0;

    // Result code of the last operation: 0, a device error code, or a code
    // made on the PC side.
    virtual uint8_t GetResultCode() const = 0;

    // Link settings, used when the next operation opens the link.
    virtual void SetBaud(uint32_t baud) = 0;
    virtual uint32_t GetBaud() const = 0;
    virtual void SetPort(uint8_t port) = 0;
    virtual uint8_t GetPort() const = 0;
    virtual void SetResponseDelay(uint16_t delay) = 0;
    virtual uint16_t GetResponseDelay() const = 0;
    virtual void SetExclusive(uint8_t exclusive) = 0;
    virtual uint8_t GetExclusive() const = 0;
    virtual void SetRetries(uint8_t retries) = 0;
    virtual uint8_t GetRetries() const = 0;

    virtual ~IVesk() = default;
};
