/*
 * Converts a configuration record to bytes and back by running the archive code over in-memory
 * streams instead of a file on disk.
 */
#include "history/RecordBytes.h"

#include "config/Archive.h"
#include "config/CQVXConfigurationRecord.h"
#include "history/HistoryEntry.h"

#include <cstdio>
#include <cstdlib>

std::vector<std::uint8_t> RecordBytes(const CQVXConfigurationRecord& record)
{
    // The record's own store path, into memory: the bytes are the file's.
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&data, &size);
    if (!memory)
        return {};
    {
        CArchive ar(memory, CArchive::store);
        // The cast is needed because the record is const here and Serialize is called on a
        // non-const one.
        const_cast<CQVXConfigurationRecord&>(record).CQVXConfigurationRecord::Serialize(ar);
        ar.Close();
    }
    // The stream must be closed before `data` and `size` are read, since only a flush or close
    // brings them up to date. The buffer is then ours to free.
    std::fclose(memory);
    std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + size);
    std::free(data);
    return bytes;
}

bool RecordFromBytes(const std::vector<std::uint8_t>& bytes, CQVXConfigurationRecord& record)
{
    // Checked before anything is loaded, so a wrong length leaves the record as it was.
    if (bytes.size() != kConfigBytes)
        return false;
    std::FILE* memory = fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!memory)
        return false;
    bool ok = true;
    try {
        CArchive ar(memory, CArchive::load);
        record.ReadByteLayout(ar);
        ar.Close();
    } catch (const CArchiveException&) {
        ok = false;
    }
    std::fclose(memory);
    return ok;
}
