/*
 * Runs the archive over anonymous temporary files and compares both the raw bytes on disk and the
 * values read back. One test stores and reloads a mixed sequence through a tiny buffer. The others
 * pin down the end-of-file exception and the flush done by the destructor.
 */
#include "config/Archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

struct TempFile {
    std::FILE* fp = std::tmpfile();
    ~TempFile() { if (fp) std::fclose(fp); }
};

std::vector<unsigned char> Contents(std::FILE* fp)
{
    // Storing leaves the position behind the last byte, and C requires a reposition or flush
    // between writing and reading the same stream.
    std::rewind(fp);
    std::vector<unsigned char> bytes;
    // An int keeps EOF apart from a data byte of 0xFF.
    for (int c; (c = std::fgetc(fp)) != EOF;)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

}  // namespace

// A 3-byte buffer makes every word and dword straddle a refill or a flush.
TEST(configArchive, ValuesAreLittleEndianAcrossBufferBoundaries)
{
    TempFile f;
    ASSERT_NE(f.fp, nullptr);
    {
        CArchive ar(f.fp, CArchive::store, 3);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_FALSE(ar.IsLoading());
        ar << std::uint8_t{0xA5} << std::uint16_t{0x1234} << std::uint32_t{0xDEADBEEF} << 1.5f;
        ar.Write("TAG", 3);
        ar.Close();
    }
    // 1.5f is 0x3FC00000, so its bytes come out as 00 00 C0 3F.
    const std::vector<unsigned char> expected = {0xA5, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE,
                                                 0x00, 0x00, 0xC0, 0x3F, 'T', 'A', 'G'};
    EXPECT_EQ(Contents(f.fp), expected);

    std::rewind(f.fp);
    CArchive ar(f.fp, CArchive::load, 3);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(ar.GetFileLength(), expected.size());
    EXPECT_EQ(ar.ReadByte(), 0xA5);
    EXPECT_EQ(ar.ReadWord(), 0x1234);
    EXPECT_EQ(ar.ReadDWord(), 0xDEADBEEFu);
    EXPECT_EQ(ar.ReadFloat(), 1.5f);
    char tag[3];
    ar.Read(tag, 3);
    EXPECT_EQ(std::string(tag, 3), "TAG");
}

TEST(configArchive, ReadingPastTheEndThrowsEndOfFile)
{
    TempFile f;
    ASSERT_NE(f.fp, nullptr);
    std::fputc(0x42, f.fp);
    std::rewind(f.fp);

    CArchive ar(f.fp, CArchive::load);
    try {
        ar.ReadWord();
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
    // The failed word read leaves nothing usable behind: the next single-byte read throws as well.
    EXPECT_THROW(ar.ReadByte(), CArchiveException);
}

TEST(configArchive, DestructorWritesWhatIsBuffered)
{
    TempFile f;
    ASSERT_NE(f.fp, nullptr);
    {
        CArchive ar(f.fp, CArchive::store);
        ar << std::uint16_t{0x0201};
        EXPECT_EQ(ar.GetFileLength(), 0u);  // still in the buffer
    }
    EXPECT_EQ(Contents(f.fp), (std::vector<unsigned char>{0x01, 0x02}));
}
