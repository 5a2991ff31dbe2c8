#include "client/VeskXferBarrel_Bytes.h"

#include "client/IVesk.h"

bool VeskXferBarrel_Bytes::Transfer()
{
    if (!m_link)
        return false;
    if (!m_write)
        return m_link->ReadBytes(m_point, m_count, m_destination);
    // The link gets a buffer of its own, so the stored bytes stay as they
    // were set up whatever it does with it. A zero count goes out as it is.
    std::vector<uint8_t> buffer(m_bytes);
    return m_link->WriteBytes(m_point, m_count, buffer.data());
}

void VeskXferBarrel_Bytes::SetWriteBytes(uint16_t point, uint8_t count, const uint8_t* bytes)
{
    m_write = true;
    m_point = point;
    m_count = count;
    if (bytes)
        m_bytes.assign(bytes, bytes + count);
    else
        m_bytes.assign(count, 0);
}

void VeskXferBarrel_Bytes::SetReadBytes(uint16_t point, uint8_t count, uint8_t* destination)
{
    m_write = false;
    m_point = point;
    m_count = count;
    m_destination = destination;
}
