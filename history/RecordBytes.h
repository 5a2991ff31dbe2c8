// A configuration record as the 26 bytes of a .cfg file and back: what the
// history keeps of every configuration read or written.
#pragma once

#include <cstdint>
#include <vector>

class CQVXConfigurationRecord;

std::vector<std::uint8_t> RecordBytes(const CQVXConfigurationRecord& record);
// Loads the bytes into the record's file fields; false (record untouched)
// when they are not 26.
bool RecordFromBytes(const std::vector<std::uint8_t>& bytes, CQVXConfigurationRecord& record);
