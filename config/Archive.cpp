/*
 * Moves bytes between a caller and an open stdio file through one buffer, in the direction fixed
 * at construction. Loading drains the buffer and refills it when empty; storing fills it and
 * flushes it when full. The typed calls all go through Read() and Write(), building multi-byte
 * values by shifts so the host's byte order does not matter. Failures surface as
 * CArchiveException.
 */
#include "config/Archive.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
const char* CauseText(CArchiveException::Cause cause)
{
    switch (cause) {
    case CArchiveException::none: return "no error";
    case CArchiveException::readOnly: return "write on a loading archive";
    case CArchiveException::endOfFile: return "read past the end of the file";
    case CArchiveException::writeOnly: return "read on a storing archive";
    case CArchiveException::badIndex: return "bad index";
    case CArchiveException::badClass: return "bad class";
    case CArchiveException::badSchema: return "bad schema";
    case CArchiveException::fileError: return "file error";
    case CArchiveException::genericException: break;
    }
    return "archive error";
}
}  // namespace

CArchiveException::CArchiveException(Cause cause, int osError)
    : std::runtime_error(CauseText(cause)), m_cause(cause), m_osError(osError)
{
}

// A requested size of 0 becomes 1: with an empty buffer Write() would loop forever and every
// refill would look like the end of the file.
CArchive::CArchive(std::FILE* file, Mode mode, std::size_t bufferSize)
    : m_file(file), m_mode(mode), m_buffer(bufferSize ? bufferSize : 1)
{
}

CArchive::~CArchive()
{
    // After Close() there is nothing left to write, even if its flush failed.
    if (IsStoring() && !m_closed) {
        try {
            // An exception must not leave a destructor, which would end the program.
            Flush();
        } catch (const CArchiveException&) {
            // Nobody asked; Close() is the way to hear about it.
        }
    }
}

std::uint64_t CArchive::GetFileLength() const
{
    struct stat st;
    // Asking the descriptor leaves the read position alone, so a loader can choose a layout by
    // length before reading.
    if (fstat(fileno(m_file), &st) != 0)
        throw CArchiveException(CArchiveException::fileError, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

void CArchive::FillBuffer()
{
    // Both indexes are 0 when this throws, so a later Read() tries the file again instead of
    // reusing old bytes.
    m_pos = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (m_end == 0) {
        // A count of 0 means either an error or the end of the file; only ferror() tells which.
        if (std::ferror(m_file))
            throw CArchiveException(CArchiveException::fileError, errno);
        throw CArchiveException(CArchiveException::endOfFile);
    }
}

void CArchive::Read(void* data, std::size_t count)
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    auto* out = static_cast<unsigned char*>(data);
    while (count > 0) {
        if (m_pos == m_end)
            FillBuffer();
        // For 5 bytes with 2 left in the buffer, the first pass copies 2 and the next refills and
        // copies 3.
        const std::size_t n = std::min(count, m_end - m_pos);
        std::memcpy(out, m_buffer.data() + m_pos, n);
        m_pos += n;
        out += n;
        count -= n;
    }
}

void CArchive::Write(const void* data, std::size_t count)
{
    // A closed storing archive reports readOnly too, the same cause as a write while loading.
    if (!IsStoring() || m_closed)
        throw CArchiveException(CArchiveException::readOnly);
    const auto* in = static_cast<const unsigned char*>(data);
    while (count > 0) {
        // Flushing waits until another byte needs room, so an exactly full buffer stays pending.
        // Flush() sets m_pos back to 0.
        if (m_pos == m_buffer.size())
            Flush();
        const std::size_t n = std::min(count, m_buffer.size() - m_pos);
        std::memcpy(m_buffer.data() + m_pos, in, n);
        m_pos += n;
        in += n;
        count -= n;
    }
}

std::uint8_t CArchive::ReadByte()
{
    std::uint8_t b;
    Read(&b, 1);
    return b;
}

std::uint16_t CArchive::ReadWord()
{
    std::uint8_t b[2];
    Read(b, sizeof b);
    // The low byte comes first: 0x34, 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t CArchive::ReadDWord()
{
    std::uint8_t b[4];
    Read(b, sizeof b);
    // Widened to unsigned before shifting, since a byte of 0x80 or more shifted by 24 does not fit
    // a signed int.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

float CArchive::ReadFloat()
{
    // Reinterprets the bits; a plain cast would convert the integer's numeric value.
    return std::bit_cast<float>(ReadDWord());
}

void CArchive::WriteByte(std::uint8_t value)
{
    Write(&value, 1);
}

void CArchive::WriteWord(std::uint16_t value)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(b, sizeof b);
}

void CArchive::WriteDWord(std::uint32_t value)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16),
                               static_cast<std::uint8_t>(value >> 24)};
    Write(b, sizeof b);
}

void CArchive::WriteFloat(float value)
{
    WriteDWord(std::bit_cast<std::uint32_t>(value));
}

void CArchive::Flush()
{
    if (!IsStoring())
        return;
    if (m_pos > 0) {
        const std::size_t pending = m_pos;
        // The buffer counts as written even on failure, so a retry or the
        // destructor does not write the same bytes twice.
        m_pos = 0;
        if (std::fwrite(m_buffer.data(), 1, pending, m_file) != pending)
            throw CArchiveException(CArchiveException::fileError, errno);
    }
    // fwrite() may only have filled stdio's own buffer; this passes the data on, so a full disk
    // can show up here.
    if (std::fflush(m_file) != 0)
        throw CArchiveException(CArchiveException::fileError, errno);
}

void CArchive::Close()
{
    if (m_closed)
        return;
    // Set before Flush(), so if that throws, neither a second Close() nor the destructor tries
    // again.
    m_closed = true;
    Flush();
}
