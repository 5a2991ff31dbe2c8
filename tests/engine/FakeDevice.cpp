/*
 * Keeps each point as a string of bytes, most significant first, and serves reads and writes from
 * that map at once. A transfer first passes through Begin, which logs it, runs the hook and
 * decides whether it fails; only then is the map touched. Tests use SetU, GetU, SetFloat and
 * GetFloat to prepare or inspect points without adding to the log.
 */
#include "tests/engine/FakeDevice.h"

#include <cstring>

// Fills from the last byte back while shifting value down, so SetU(p, 0x123456, 3) stores 12 34
// 56. Bits above size bytes are dropped, and the point takes the new length.
void FakeDevice::SetU(std::uint16_t point, std::uint32_t value, int size)
{
    std::vector<std::uint8_t> bytes(size);
    for (int i = size - 1; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<std::uint8_t>(value);
    points[point] = bytes;
}

// An absent point gives 0, just like a stored zero. Of more than four bytes only the last four
// count, as the earlier ones are shifted out.
std::uint32_t FakeDevice::GetU(std::uint16_t point) const
{
    std::uint32_t value = 0;
    auto it = points.find(point);
    if (it != points.end())
        for (std::uint8_t byte : it->second)
            value = value << 8 | byte;
    return value;
}

// Stores the bit pattern, not a rounded number: 2.5f is 0x40200000 and becomes 40 20 00 00.
void FakeDevice::SetFloat(std::uint16_t point, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    SetU(point, bits, 4);
}

float FakeDevice::GetFloat(std::uint16_t point) const
{
    const std::uint32_t bits = GetU(point);
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

std::vector<std::uint16_t> FakeDevice::Writes() const
{
    std::vector<std::uint16_t> list;
    for (const Transfer& t : transfers)
        if (t.kind == 'W')
            list.push_back(t.point);
    return list;
}

std::vector<std::uint16_t> FakeDevice::Reads() const
{
    std::vector<std::uint16_t> list;
    for (const Transfer& t : transfers)
        if (t.kind == 'R')
            list.push_back(t.point);
    return list;
}

// The entry is logged before the failure check, so a failed attempt still shows in Writes or
// Reads. The hook runs in between and can make this very transfer fail by adding its point to
// failing.
bool FakeDevice::Begin(char kind, std::uint16_t point)
{
    transfers.push_back({kind, point, m_port});
    if (during)
        during(point);
    return failing.count(point) == 0;
}

bool FakeDevice::Write(std::uint16_t point, std::uint32_t value, int size)
{
    if (!Begin('W', point))
        return false;
    SetU(point, value, size);
    return true;
}

bool FakeDevice::Read(std::uint16_t point, std::uint32_t* destination)
{
    if (!Begin('R', point))
        return false;
    *destination = GetU(point);
    return true;
}

bool FakeDevice::WriteBytes(uint16_t point, uint8_t size, const uint8_t* bytes)
{
    if (!Begin('W', point))
        return false;
    points[point].assign(bytes, bytes + size);
    return true;
}

bool FakeDevice::WriteFloat(uint16_t point, float value)
{
    if (!Begin('W', point))
        return false;
    SetFloat(point, value);
    return true;
}

bool FakeDevice::ReadBytes(uint16_t point, uint8_t expectedSize, uint8_t* destination)
{
    if (!Begin('R', point))
        return false;
    std::vector<std::uint8_t> bytes = points[point];
    // Works on a copy, so the stored length stays. Missing bytes are handed out as zeros and
    // surplus ones are cut off.
    bytes.resize(expectedSize);
    std::memcpy(destination, bytes.data(), expectedSize);
    return true;
}

bool FakeDevice::ReadFloat(uint16_t point, float* destination)
{
    if (!Begin('R', point))
        return false;
    *destination = GetFloat(point);
    return true;
}

// A failed read sets the destination to 0 here, while ReadU32 leaves it untouched.
bool FakeDevice::ReadS32(uint16_t point, int32_t* destination)
{
    uint32_t value = 0;
    const bool ok = Read(point, &value);
    *destination = static_cast<int32_t>(value);
    return ok;
}

// Bit 23 is the sign: stored FF FF FE reads as 0xFFFFFE, is widened to 0xFFFFFFFE and gives -2.
bool FakeDevice::ReadS24(uint16_t point, int32_t* destination)
{
    uint32_t value = 0;
    const bool ok = Read(point, &value);
    *destination = static_cast<int32_t>(value & 0x800000 ? value | 0xFF000000 : value);
    return ok;
}

bool FakeDevice::ReadU16(uint16_t point, uint16_t* destination)
{
    uint32_t value = 0;
    if (!Read(point, &value))
        return false;
    *destination = static_cast<uint16_t>(value);
    return true;
}

// Reinterprets the 16 bits, so 0xFFFE gives -2; on failure the destination becomes 0.
bool FakeDevice::ReadS16(uint16_t point, int16_t* destination)
{
    uint16_t value = 0;
    const bool ok = ReadU16(point, &value);
    *destination = static_cast<int16_t>(value);
    return ok;
}

bool FakeDevice::ReadU8(uint16_t point, uint8_t* destination)
{
    uint32_t value = 0;
    if (!Read(point, &value))
        return false;
    *destination = static_cast<uint8_t>(value);
    return true;
}

bool FakeDevice::ReadS8(uint16_t point, int8_t* destination)
{
    uint8_t value = 0;
    const bool ok = ReadU8(point, &value);
    *destination = static_cast<int8_t>(value);
    return ok;
}

bool FakeDevice::GetTunnel(bool* isSet, uint16_t* tunnelPoint) const
{
    *isSet = false;
    *tunnelPoint = 0;
    return false;
}
