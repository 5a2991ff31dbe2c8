// A transfer of one unsigned 24-bit value.
#pragma once

#include "client/VeskXferBarrel.h"

// Shares its C++ value type with the U32 calls, so the U24 method names alone select this kind of
// link access.
class VeskXferBarrel_U24 : public VeskXferBarrel {
public:
    using VeskXferBarrel::VeskXferBarrel;

    bool Transfer() override;
    void SetWriteU24(uint16_t point, uint32_t value) override;
    void SetReadU24(uint16_t point, uint32_t* destination) override;

private:
    uint32_t m_value = 0;
    uint32_t* m_destination = nullptr;
};
