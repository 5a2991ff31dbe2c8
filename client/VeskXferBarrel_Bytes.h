// A transfer of a byte string. A write keeps its own copy of the bytes, made
// when it is set up, so later changes to the caller's buffer are not sent.
#pragma once

#include "client/VeskXferBarrel.h"

#include <vector>

class VeskXferBarrel_Bytes : public VeskXferBarrel {
public:
    using VeskXferBarrel::VeskXferBarrel;

    bool Transfer() override;
    void SetWriteBytes(uint16_t point, uint8_t count, const uint8_t* bytes) override;
    void SetReadBytes(uint16_t point, uint8_t count, uint8_t* destination) override;

private:
    uint8_t m_count = 0;
    std::vector<uint8_t> m_bytes;
    uint8_t* m_destination = nullptr;
};
