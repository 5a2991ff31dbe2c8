// A buffered byte stream over an open file, used by documents to load and
// store themselves. Values are little-endian on the file whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <vector>

// Thrown by CArchive when a read runs past the end of the file or the file
// itself fails; the document's open/save code catches it and reports it.
class CArchiveException : public std::runtime_error {
public:
    enum Cause {
        none,
        genericException,
        readOnly,    // a write on a loading archive
        endOfFile,   // a read past the end of the file
        writeOnly,   // a read on a storing archive
        badIndex,
        badClass,
        badSchema,
        fileError,   // the underlying file failed; m_osError holds errno
    };

    explicit CArchiveException(Cause cause, int osError = 0);

    Cause m_cause;
    int m_osError;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // The archive does not own the file; the caller closes it after Close().
    CArchive(std::FILE* file, Mode mode, std::size_t bufferSize = 4096);
    // Writes out what is still buffered when storing, without reporting
    // errors; call Close() to learn whether everything reached the file.
    ~CArchive();

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }

    // Length of the underlying file in bytes (what is on disk, not what is
    // still buffered).
    std::uint64_t GetFileLength() const;

    std::FILE* GetFile() const { return m_file; }

    // Reads exactly count bytes; throws endOfFile if the file ends first
    // (the bytes before the end are consumed).
    void Read(void* data, std::size_t count);
    void Write(const void* data, std::size_t count);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDWord();
    float ReadFloat();

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDWord(std::uint32_t value);
    void WriteFloat(float value);

    CArchive& operator<<(std::uint8_t value) { WriteByte(value); return *this; }
    CArchive& operator<<(std::uint16_t value) { WriteWord(value); return *this; }
    CArchive& operator<<(std::uint32_t value) { WriteDWord(value); return *this; }
    CArchive& operator<<(float value) { WriteFloat(value); return *this; }
    CArchive& operator>>(std::uint8_t& value) { value = ReadByte(); return *this; }
    CArchive& operator>>(std::uint16_t& value) { value = ReadWord(); return *this; }
    CArchive& operator>>(std::uint32_t& value) { value = ReadDWord(); return *this; }
    CArchive& operator>>(float& value) { value = ReadFloat(); return *this; }

    // Storing: writes the buffer to the file and flushes the stdio stream.
    void Flush();
    // Storing: Flush(); afterwards the archive takes no more data.
    void Close();

private:
    void FillBuffer();

    std::FILE* m_file;
    Mode m_mode;
    std::vector<unsigned char> m_buffer;
    std::size_t m_pos = 0;  // next byte to read / write in m_buffer
    std::size_t m_end = 0;  // loading: bytes valid in m_buffer
    bool m_closed = false;
};
