/*
 * Runs one 16-bit read or write, whichever was set up last.
 */
#include "client/VeskXferBarrel_U16.h"

#include "client/IVesk.h"

bool VeskXferBarrel_U16::Transfer()
{
    if (!m_link)
        return false;
    // Transfer() leaves the fields unchanged, so the same request can be run again.
    return m_write ? m_link->WriteU16(m_point, m_value) : m_link->ReadU16(m_point, m_destination);
}

void VeskXferBarrel_U16::SetWriteU16(uint16_t point, uint16_t value)
{
    m_write = true;
    m_point = point;
    m_value = value;
}

void VeskXferBarrel_U16::SetReadU16(uint16_t point, uint16_t* destination)
{
    m_write = false;
    m_point = point;
    m_destination = destination;
}
