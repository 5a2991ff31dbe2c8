// A transfer of one float value.
#pragma once

#include "client/VeskXferBarrel.h"

// Holds the value to send and the place for a value read; the inherited m_write flag decides which
// one Transfer() uses.
class VeskXferBarrel_Float : public VeskXferBarrel {
public:
    using VeskXferBarrel::VeskXferBarrel;

    bool Transfer() override;
    void SetWriteFloat(uint16_t point, float value) override;
    void SetReadFloat(uint16_t point, float* destination) override;

private:
    float m_value = 0.0f;
    float* m_destination = nullptr;
};
