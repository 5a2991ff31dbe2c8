// A transfer of one unsigned 16-bit value.
#pragma once

#include "client/VeskXferBarrel.h"

// Remembers one 16-bit request; a set-up call of the other direction replaces the point and flips
// the inherited m_write flag.
class VeskXferBarrel_U16 : public VeskXferBarrel {
public:
    using VeskXferBarrel::VeskXferBarrel;

    bool Transfer() override;
    void SetWriteU16(uint16_t point, uint16_t value) override;
    void SetReadU16(uint16_t point, uint16_t* destination) override;

private:
    uint16_t m_value = 0;
    uint16_t* m_destination = nullptr;
};
