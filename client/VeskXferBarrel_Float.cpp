/*
 * Stores one float request at set-up and plays it through the link when Transfer() runs.
 */
#include "client/VeskXferBarrel_Float.h"

#include "client/IVesk.h"

bool VeskXferBarrel_Float::Transfer()
{
    if (!m_link)
        return false;
    return m_write ? m_link->WriteFloat(m_point, m_value) : m_link->ReadFloat(m_point, m_destination);
}

void VeskXferBarrel_Float::SetWriteFloat(uint16_t point, float value)
{
    m_write = true;
    m_point = point;
    m_value = value;
}

void VeskXferBarrel_Float::SetReadFloat(uint16_t point, float* destination)
{
    // An earlier write's m_value stays, but is not sent while m_write is false.
    m_write = false;
    m_point = point;
    m_destination = destination;
}
