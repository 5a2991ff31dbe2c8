// A transfer of one unsigned 8-bit value.
#pragma once

#include "client/VeskXferBarrel.h"

// Pairs a byte to send with a destination for a byte read; until a set-up call it would write 0 to
// point 0.
class VeskXferBarrel_U8 : public VeskXferBarrel {
public:
    using VeskXferBarrel::VeskXferBarrel;

    bool Transfer() override;
    void SetWriteU8(uint16_t point, uint8_t value) override;
    void SetReadU8(uint16_t point, uint8_t* destination) override;

private:
    uint8_t m_value = 0;
    uint8_t* m_destination = nullptr;
};
