/*
 * Turns the numbers and file names of the table behind Kit() into wx bitmaps, bundles, icons and
 * sound bytes. A number is looked up in the table, Kit().file gives the bytes for the file name
 * found, and LoadPng decodes them; sounds are handed out undecoded. An unknown number or a file
 * without bytes gives an empty result, not an error. The toolbar strips are decoded once and kept,
 * while other pictures are decoded anew at each call.
 */
#include "ui/kit/ResourceImages.h"

#include "ui/kit/KitResources.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace {

wxImage LoadPng(const char* file)
{
    const std::span<const unsigned char> bytes =
        file && Kit().file ? Kit().file(file) : std::span<const unsigned char>();
    if (bytes.empty())
        return wxImage();
    // wxImage reads PNG only once a handler is registered. The check keeps later calls from adding
    // a second one; wxImage owns the handler and deletes it.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

// The first entry with the number wins. The result points into the table itself, so it is valid
// only as long as the table's storage.
const KitPicture* FindIn(std::span<const KitPicture> pictures, int id)
{
    for (const KitPicture& picture : pictures)
        if (picture.id == id)
            return &picture;
    return nullptr;
}

const KitPicture* FindBitmap(int id)
{
    return FindIn(Kit().pictures, id);
}

// The cell of a strip of equal pictures side by side, or an empty image.
wxImage StripCell(const wxImage& strip, int index, int width, int height)
{
    // GetRight() is the last column inside the cell: with 16-pixel cells, index 3 covers columns
    // 48 to 63, which a strip 64 wide still holds.
    const wxRect cell(index * width, 0, width, height);
    if (!strip.IsOk() || index < 0 || cell.GetRight() >= strip.GetWidth() || height > strip.GetHeight())
        return wxImage();
    return strip.GetSubImage(cell);
}

wxBitmapBundle BundleOf(const wxImage& single, const wxImage& twice)
{
    if (!single.IsOk())
        return wxBitmapBundle();
    if (!twice.IsOk())
        return wxBitmapBundle::FromBitmap(wxBitmap(single));
    return wxBitmapBundle::FromBitmaps(wxBitmap(single), wxBitmap(twice));
}

}  // namespace

wxBitmap LoadResBitmap(int id)
{
    const KitPicture* resource = FindBitmap(id);
    const wxImage image = resource ? LoadPng(resource->file) : wxImage();
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxBitmapBundle LoadResBitmapBundle(int id)
{
    const KitPicture* resource = FindBitmap(id);
    if (!resource)
        return wxBitmapBundle();
    return BundleOf(LoadPng(resource->file), resource->doubleScale ? LoadPng(resource->doubleScale) : wxImage());
}

wxBitmapBundle LoadToolbarImage(int index, bool large)
{
    // Filled at the first call, whatever its index, so the kit's table must be in place by then: a
    // strip that came out empty would stay empty. The large strips wait for the first large
    // request.
    static const wxImage strip = LoadPng(Kit().toolbar);
    static const wxImage strip2x = LoadPng(Kit().toolbar2x);
    if (large) {
        static const wxImage strip24 = LoadPng(Kit().toolbarLarge);
        static const wxImage strip24x2 = LoadPng(Kit().toolbarLarge2x);
        const wxSize cell = Kit().toolbarLargeCell;
        return BundleOf(StripCell(strip24, index, cell.x, cell.y), StripCell(strip24x2, index, 2 * cell.x, 2 * cell.y));
    }
    const wxSize cell = Kit().toolbarCell;
    return BundleOf(StripCell(strip, index, cell.x, cell.y), StripCell(strip2x, index, 2 * cell.x, 2 * cell.y));
}

wxIconBundle LoadAppIcons()
{
    wxIconBundle icons;
    // The same set the desktop's icon theme gets, so the window manager
    // never has to scale one.
    for (const char* file : Kit().iconFiles) {
        const wxImage image = LoadPng(file);
        if (image.IsOk()) {
            wxIcon icon;
            icon.CopyFromBitmap(wxBitmap(image));
            icons.AddIcon(icon);
        }
    }
    return icons;
}

std::span<const unsigned char> LoadResWave(int id)
{
    const KitPicture* wave = FindIn(Kit().waves, id);
    // The span views the bytes Kit().file returns; no copy is made here.
    return wave && Kit().file ? Kit().file(wave->file) : std::span<const unsigned char>();
}
