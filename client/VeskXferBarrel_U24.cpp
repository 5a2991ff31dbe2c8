/*
 * Carries one 24-bit value in a 32-bit variable to or from the link.
 */
#include "client/VeskXferBarrel_U24.h"

#include "client/IVesk.h"

bool VeskXferBarrel_U24::Transfer()
{
    if (!m_link)
        return false;
    return m_write ? m_link->WriteU24(m_point, m_value) : m_link->ReadU24(m_point, m_destination);
}

void VeskXferBarrel_U24::SetWriteU24(uint16_t point, uint32_t value)
{
    m_write = true;
    m_point = point;
    // Kept unmasked: 0x01000000 is handed to WriteU24 as it is.
    m_value = value;
}

void VeskXferBarrel_U24::SetReadU24(uint16_t point, uint32_t* destination)
{
    m_write = false;
    m_point = point;
    m_destination = destination;
}
