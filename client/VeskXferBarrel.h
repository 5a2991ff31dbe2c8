// One queued point transfer, read or write, of one value kind. The base
// class carries the set-up calls of every kind and ignores them all; each
// concrete barrel takes only the pair of its own kind, so a wrong-kind call
// leaves it as it was. The set-up calls are named by kind (U24 and U32 share
// their C++ types) and come in the kind order bytes, float, U32, S32, U24,
// S24, U16, S16, U8, S8.
#pragma once

#include <cstdint>

class IVesk;

class VeskXferBarrel {
public:
    // The link is not owned; it must outlive the barrel's transfers.
    explicit VeskXferBarrel(IVesk* link);
    virtual ~VeskXferBarrel();
    VeskXferBarrel(const VeskXferBarrel&) = delete;
    VeskXferBarrel& operator=(const VeskXferBarrel&) = delete;

    // Runs the transfer over the link; its answer (the base has none: false).
    virtual bool Transfer();

    virtual void SetWriteBytes(uint16_t point, uint8_t count, const uint8_t* bytes);
    virtual void SetWriteFloat(uint16_t point, float value);
    virtual void SetWriteU32(uint16_t point, uint32_t value);
    virtual void SetWriteS32(uint16_t point, int32_t value);
    virtual void SetWriteU24(uint16_t point, uint32_t value);
    virtual void SetWriteS24(uint16_t point, int32_t value);
    virtual void SetWriteU16(uint16_t point, uint16_t value);
    virtual void SetWriteS16(uint16_t point, int16_t value);
    virtual void SetWriteU8(uint16_t point, uint8_t value);
    virtual void SetWriteS8(uint16_t point, int8_t value);

    virtual void SetReadBytes(uint16_t point, uint8_t count, uint8_t* destination);
    virtual void SetReadFloat(uint16_t point, float* destination);
    virtual void SetReadU32(uint16_t point, uint32_t* destination);
    virtual void SetReadS32(uint16_t point, int32_t* destination);
    virtual void SetReadU24(uint16_t point, uint32_t* destination);
    virtual void SetReadS24(uint16_t point, int32_t* destination);
    virtual void SetReadU16(uint16_t point, uint16_t* destination);
    virtual void SetReadS16(uint16_t point, int16_t* destination);
    virtual void SetReadU8(uint16_t point, uint8_t* destination);
    virtual void SetReadS8(uint16_t point, int8_t* destination);

    IVesk* Link() const { return m_link; }
    bool IsWrite() const { return m_write; }
    uint16_t Point() const { return m_point; }

protected:
    IVesk* m_link;
    bool m_write = true;
    uint16_t m_point = 0;
};
