// A list of point transfers run one at a time, in the order they were added,
// so a caller can interleave them with its own work (a progress display).
#pragma once

#include "client/VeskXferBarrel.h"

#include <cstdint>
#include <memory>
#include <vector>

class IVesk;

class VeskXferBatch {
public:
    // The link is not owned; it must outlive the batch's transfers.
    explicit VeskXferBatch(IVesk* link);
    ~VeskXferBatch();
    VeskXferBatch(const VeskXferBatch&) = delete;
    VeskXferBatch& operator=(const VeskXferBatch&) = delete;

    // The bytes of a write are copied now.
    void AddWriteBytes(uint16_t point, uint8_t count, const uint8_t* bytes);
    void AddWriteFloat(uint16_t point, float value);
    void AddWriteU24(uint16_t point, uint32_t value);
    void AddWriteU16(uint16_t point, uint16_t value);
    void AddWriteU8(uint16_t point, uint8_t value);

    // Destinations must stay valid until the transfer has run.
    void AddReadBytes(uint16_t point, uint8_t count, uint8_t* destination);
    void AddReadFloat(uint16_t point, float* destination);
    void AddReadU24(uint16_t point, uint32_t* destination);
    void AddReadU16(uint16_t point, uint16_t* destination);
    void AddReadU8(uint16_t point, uint8_t* destination);

    // Runs the next transfer and moves past it whether it succeeded or not;
    // its answer. False when none is left.
    bool TransferNext();
    // Transfers not yet run.
    int Remaining() const;
    int Size() const;
    // Starts over from the first transfer.
    void Rewind();
    // Drops every transfer.
    void Clear();

private:
    VeskXferBarrel& Append(std::unique_ptr<VeskXferBarrel> barrel);

    int m_cursor = 0;
    IVesk* m_link;
    std::vector<std::unique_ptr<VeskXferBarrel>> m_barrels;
};
