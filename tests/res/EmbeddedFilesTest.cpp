/*
 * Checks the files built into the program by reading their bytes directly, without an image or
 * sound library. Each test looks a file up by name with FindEmbeddedFile and then compares fields
 * at fixed offsets of its PNG or WAV header. PNG numbers are big-endian and WAV numbers
 * little-endian, so there is a reader for each. For palette pictures the chunks are also walked to
 * collect the colours, and the expected ones must be among them. Sizes are asserted before header
 * fields are read, so a short file ends the test instead of being read past its end.
 */
#include "res/EmbeddedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<unsigned char, 3>;

// Each byte is widened before the shift; as a plain int, a top byte of 128 or more would be
// shifted into the sign bit. Bytes 0, 0, 1, 81 give 256 + 81 = 337.
std::uint32_t Be32(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Starts at the last byte, which is the most significant. The bytes 0x22 0x56 0 0 give 0x5622,
// which is 22050. At most four bytes fit the result.
std::uint32_t Le(const unsigned char* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// The PLTE chunk's colours; empty when the picture has none.
std::vector<Rgb> Palette(const EmbeddedFile& f)
{
    std::vector<Rgb> colours;
    // Chunks start after the 8-byte signature, and each has 12 bytes besides its data: length,
    // type and checksum.
    for (std::size_t at = 8; at + 12 <= f.size;) {
        const std::uint32_t length = Be32(f.data + at);
        // The loop condition makes sure that this subtraction cannot wrap below zero. A length
        // running past the end stops the walk, and the colours found so far are returned.
        if (length > f.size - at - 12)
            break;
        if (std::memcmp(f.data + at + 4, "PLTE", 4) == 0)
            for (std::uint32_t i = 0; i + 3 <= length; i += 3)
                colours.push_back({f.data[at + 8 + i], f.data[at + 9 + i], f.data[at + 10 + i]});
        // The 13 data bytes of IHDR, for example, move the position from 8 to 33.
        at += 12 + length;
    }
    return colours;
}

struct Picture {
    const char* name;
    std::uint32_t width, height;
    int colourType;            // 3 = palette, 6 = RGBA
    std::vector<Rgb> colours;  // must all be in the palette
};

}  // namespace

TEST(uiEmbeddedFiles, PicturesHaveTheirSizeAndColourType)
{
    const Rgb grey{192, 192, 192}, black{0, 0, 0}, white{255, 255, 255};
    const Picture pictures[] = {
        {"toolbar.png", 9 * 17, 16, 6, {}},
        {"lamp_red.png", 16, 16, 3, {{255, 0, 0}, black, white, grey}},
        {"lamp_darkgreen.png", 16, 16, 3, {{0, 128, 0}, black, white, grey}},
        {"lamp_brightgreen.png", 16, 16, 3, {{0, 255, 0}, black, white, grey}},
        {"lamp_yellow.png", 16, 16, 3, {{255, 255, 0}, black, white, grey}},
        {"qvx16.png", 16, 16, 6, {}},
        {"qvx.png", 32, 32, 6, {}},
        {"qvx48.png", 48, 48, 6, {}},
        {"qvx64.png", 64, 64, 6, {}},
        {"qvx128.png", 128, 128, 6, {}},
        {"qvx256.png", 256, 256, 6, {}},
        {"tarnwell.png", 337, 260, 3, {}},
    };
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        const EmbeddedFile* f = FindEmbeddedFile(p.name);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, p.name);
        // 8 bytes of signature, 12 of chunk frame and 13 of data make 33, which covers every fixed
        // offset read below.
        ASSERT_GE(f->size, 33u);  // signature and IHDR
        EXPECT_EQ(std::memcmp(f->data, signature, sizeof signature), 0);
        EXPECT_EQ(std::memcmp(f->data + 12, "IHDR", 4), 0);
        // The header data begins at 16, after the signature, the chunk's length and its type;
        // width and height take four bytes each.
        EXPECT_EQ(Be32(f->data + 16), p.width);
        EXPECT_EQ(Be32(f->data + 20), p.height);
        EXPECT_EQ(f->data[24], 8);  // bits a sample
        EXPECT_EQ(f->data[25], p.colourType);
        const std::vector<Rgb> palette = Palette(*f);
        if (p.colourType == 3) {
            EXPECT_FALSE(palette.empty());
            // Samples of 8 bits can select no more than 256 colours.
            EXPECT_LE(palette.size(), 256u);
        }
        for (const Rgb& c : p.colours)
            EXPECT_NE(std::find(palette.begin(), palette.end(), c), palette.end())
                << int{c[0]} << "," << int{c[1]} << "," << int{c[2]};
        // The whole file is there: it ends with the IEND chunk.
        EXPECT_EQ(std::memcmp(f->data + f->size - 8, "IEND", 4), 0);
    }
}

TEST(uiEmbeddedFiles, WarningSoundIs84msOf16BitMonoAt22050Hz)
{
    const EmbeddedFile* f = FindEmbeddedFile("warning.wav");
    ASSERT_NE(f, nullptr);
    // 1852 samples of two bytes are 3704 bytes, and 1852 / 22050 is about 0.084 seconds.
    const std::uint32_t dataSize = 1852 * 2;
    ASSERT_EQ(f->size, 44 + dataSize);
    const unsigned char* h = f->data;
    EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
    // The RIFF size leaves out its own tag and size field: 3748 - 8 = 3740.
    EXPECT_EQ(Le(h + 4, 4), f->size - 8);
    EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le(h + 16, 4), 16u);      // fmt chunk size
    EXPECT_EQ(Le(h + 20, 2), 1u);       // PCM
    EXPECT_EQ(Le(h + 22, 2), 1u);       // channels
    EXPECT_EQ(Le(h + 24, 4), 22050u);   // samples a second
    // Derived from the other fields: 22050 samples times a block of 2 bytes.
    EXPECT_EQ(Le(h + 28, 4), 44100u);   // bytes a second
    EXPECT_EQ(Le(h + 32, 2), 2u);       // block align
    EXPECT_EQ(Le(h + 34, 2), 16u);      // bits a sample
    EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
    EXPECT_EQ(Le(h + 40, 4), dataSize);
}

TEST(uiEmbeddedFiles, UnknownOrPartialNamesAreNotFound)
{
    // The match is on the whole name, with case, extension and trailing spaces counting, and no
    // folder in front.
    for (const char* name : {"", "nothing.png", "toolbar", "toolbar.png ", "res/toolbar.png", "TOOLBAR.PNG"}) {
        // The quotes make the trailing space visible in a failure message.
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(FindEmbeddedFile(name), nullptr);
    }
}
