/*
 * Queues typed reads and writes and runs them over one shared link. Each add call creates the
 * barrel for its kind, hands it to the list and sets it up there; nothing is sent until
 * TransferNext() reaches it. A cursor separates finished transfers from waiting ones, so adding
 * more during a run simply extends it.
 */
#include "client/VeskXferBatch.h"

#include "client/VeskXferBarrel_Bytes.h"
#include "client/VeskXferBarrel_Float.h"
#include "client/VeskXferBarrel_U16.h"
#include "client/VeskXferBarrel_U24.h"
#include "client/VeskXferBarrel_U8.h"

VeskXferBatch::VeskXferBatch(IVesk* link) : m_link(link) {}

VeskXferBatch::~VeskXferBatch() = default;

// Barrels are set up through the base interface, the way every other user
// of a barrel sees it.
VeskXferBarrel& VeskXferBatch::Append(std::unique_ptr<VeskXferBarrel> barrel)
{
    m_barrels.push_back(std::move(barrel));
    // The reference stays good when the vector grows, because only the owning pointers move, not
    // the barrels.
    return *m_barrels.back();
}

void VeskXferBatch::AddWriteBytes(uint16_t point, uint8_t count, const uint8_t* bytes)
{
    // A null bytes pointer queues count zero bytes, as the barrel fills in for it.
    Append(std::make_unique<VeskXferBarrel_Bytes>(m_link)).SetWriteBytes(point, count, bytes);
}

void VeskXferBatch::AddWriteFloat(uint16_t point, float value)
{
    Append(std::make_unique<VeskXferBarrel_Float>(m_link)).SetWriteFloat(point, value);
}

void VeskXferBatch::AddWriteU24(uint16_t point, uint32_t value)
{
    Append(std::make_unique<VeskXferBarrel_U24>(m_link)).SetWriteU24(point, value);
}

void VeskXferBatch::AddWriteU16(uint16_t point, uint16_t value)
{
    Append(std::make_unique<VeskXferBarrel_U16>(m_link)).SetWriteU16(point, value);
}

void VeskXferBatch::AddWriteU8(uint16_t point, uint8_t value)
{
    Append(std::make_unique<VeskXferBarrel_U8>(m_link)).SetWriteU8(point, value);
}

void VeskXferBatch::AddReadBytes(uint16_t point, uint8_t count, uint8_t* destination)
{
    Append(std::make_unique<VeskXferBarrel_Bytes>(m_link)).SetReadBytes(point, count, destination);
}

void VeskXferBatch::AddReadFloat(uint16_t point, float* destination)
{
    Append(std::make_unique<VeskXferBarrel_Float>(m_link)).SetReadFloat(point, destination);
}

void VeskXferBatch::AddReadU24(uint16_t point, uint32_t* destination)
{
    Append(std::make_unique<VeskXferBarrel_U24>(m_link)).SetReadU24(point, destination);
}

void VeskXferBatch::AddReadU16(uint16_t point, uint16_t* destination)
{
    Append(std::make_unique<VeskXferBarrel_U16>(m_link)).SetReadU16(point, destination);
}

void VeskXferBatch::AddReadU8(uint16_t point, uint8_t* destination)
{
    Append(std::make_unique<VeskXferBarrel_U8>(m_link)).SetReadU8(point, destination);
}

bool VeskXferBatch::TransferNext()
{
    if (m_cursor >= Size())
        return false;
    // The cursor advances before Transfer() is called, so a failed transfer is not repeated by the
    // next call.
    return m_barrels[m_cursor++]->Transfer();
}

int VeskXferBatch::Remaining() const
{
    // With 3 queued and 1 run, this gives 2.
    const int left = Size() - m_cursor;
    return left > 0 ? left : 0;
}

int VeskXferBatch::Size() const { return static_cast<int>(m_barrels.size()); }

// The barrels keep their settings, so a second run sends the same values and fills the same
// destinations.
void VeskXferBatch::Rewind() { m_cursor = 0; }

void VeskXferBatch::Clear()
{
    m_barrels.clear();
    // A cursor left at 3 would make TransferNext() skip the first three transfers added
    // afterwards.
    Rewind();
}
