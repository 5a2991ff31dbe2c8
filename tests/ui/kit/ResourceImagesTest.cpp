// The pictures as the windows load them: transparent where nothing is
// drawn, so no square of another background shows round a lamp, and with
// a picture of twice the size for screens that draw at double scale.
#include "res/Resource.h"
#include "ui/kit/PictureLoaderWarmUp.h"
#include "ui/kit/ResourceImages.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <string>

namespace {

// Alpha of a corner pixel and of the middle one.
void ExpectTransparentCornersAndSolidMiddle(const wxBitmap& bitmap, const std::string& what)
{
    ASSERT_TRUE(bitmap.IsOk()) << what;
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.HasAlpha()) << what;
    const int w = image.GetWidth(), h = image.GetHeight();
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
        EXPECT_EQ(image.GetAlpha(x, y), 0) << what << " corner " << x << "," << y;
    EXPECT_EQ(image.GetAlpha(w / 2, h / 2), 255) << what << " middle";
}

TEST(ResourceImages, LampsAreRoundOnATransparentGroundAtBothScales)
{
    for (int id : {IDB_LAMP_RED, IDB_LAMP_DARKGREEN, IDB_LAMP_BRIGHTGREEN, IDB_LAMP_YELLOW}) {
        const wxBitmapBundle lamp = LoadResBitmapBundle(id);
        ASSERT_TRUE(lamp.IsOk()) << id;
        EXPECT_EQ(lamp.GetDefaultSize(), wxSize(16, 16)) << id;
        ExpectTransparentCornersAndSolidMiddle(lamp.GetBitmap(wxSize(16, 16)), "lamp " + std::to_string(id));
        const wxBitmap twice = lamp.GetBitmap(wxSize(32, 32));
        EXPECT_EQ(twice.GetSize(), wxSize(32, 32)) << id;
        ExpectTransparentCornersAndSolidMiddle(twice, "lamp " + std::to_string(id) + " at 2x");
    }
}

TEST(ResourceImages, ToolbarPicturesCompanyPictureAndIconComeAtDoubleScaleToo)
{
    // The 16-pixel set and the one drawn for 24-pixel buttons.
    for (const bool large : {false, true}) {
        const wxSize single = large ? wxSize(26, 24) : wxSize(17, 16);
        for (int index = 0; index < 9; ++index) {
            const wxBitmapBundle button = LoadToolbarImage(index, large);
            ASSERT_TRUE(button.IsOk()) << index << " large " << large;
            EXPECT_EQ(button.GetDefaultSize(), single) << index;
            const wxImage twice = button.GetBitmap(2 * single).ConvertToImage();
            EXPECT_EQ(twice.GetSize(), 2 * single) << index;
            // Drawn, not just a corner of the strip: some pixels are opaque.
            int opaque = 0;
            for (int y = 0; y < twice.GetHeight(); ++y)
                for (int x = 0; x < twice.GetWidth(); ++x)
                    opaque += twice.GetAlpha(x, y) == 255;
            EXPECT_GT(opaque, 100) << index << " large " << large;
        }
        EXPECT_FALSE(LoadToolbarImage(9, large).IsOk());
    }

    const wxBitmapBundle company = LoadResBitmapBundle(IDB_TARNWELL);
    EXPECT_EQ(company.GetDefaultSize(), wxSize(337, 260));
    EXPECT_EQ(company.GetBitmap(wxSize(674, 520)).GetSize(), wxSize(674, 520));

    const wxIconBundle icons = LoadAppIcons();
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_EQ(icons.GetIcon(size, wxIconBundle::FALLBACK_NONE).GetWidth(), size) << size;
}

// The main thread reading an SVG picture while the start-up thread makes the
// loader ready gets its picture (the two meet at gdk-pixbuf's module lock).
TEST(ResourceImages, SvgPictureReadsWhileTheLoaderIsMadeReady)
{
    static const char kSquare[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"10\">"
                                  "<rect width=\"12\" height=\"10\" fill=\"#000\"/></svg>";
    CPictureLoaderWarmUp warmUp;
    GInputStream* stream = g_memory_input_stream_new_from_data(kSquare, std::strlen(kSquare), nullptr);
    GdkPixbuf* picture = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    g_object_unref(stream);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 12);
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 10);
    const guchar* middle = gdk_pixbuf_get_pixels(picture) + 5 * gdk_pixbuf_get_rowstride(picture) +
                           6 * gdk_pixbuf_get_n_channels(picture);
    EXPECT_EQ(middle[0], 0);
    g_object_unref(picture);
}

}  // namespace
