/*
 * Runs one 8-bit read or write through the link.
 */
#include "client/VeskXferBarrel_U8.h"

#include "client/IVesk.h"

bool VeskXferBarrel_U8::Transfer()
{
    // A null link answers false, as a refused transfer does; callers cannot tell them apart.
    if (!m_link)
        return false;
    return m_write ? m_link->WriteU8(m_point, m_value) : m_link->ReadU8(m_point, m_destination);
}

void VeskXferBarrel_U8::SetWriteU8(uint16_t point, uint8_t value)
{
    m_write = true;
    m_point = point;
    m_value = value;
}

void VeskXferBarrel_U8::SetReadU8(uint16_t point, uint8_t* destination)
{
    m_write = false;
    m_point = point;
    m_destination = destination;
}
