/*
 * Looks up embedded files by resource identifier or strip position and turns them into wx bitmaps,
 * icons and raw wave bytes. The picture loaders share LoadPng, and a lookup or decode that fails
 * ends in an empty object, not an error, so callers have to test what they get.
 */
#include "ui/kit/ResourceImages.h"

#include "res/EmbeddedFiles.h"
#include "res/Resource.h"
#include "res/Templates.h"

#include <wx/image.h>
#include <wx/mstream.h>

namespace {

struct NamedResource {
    int id;
    const char* file;
};

constexpr NamedResource kBitmaps[] = {
    {IDB_LAMP_RED, "lamp_red.png"},
    {IDB_TARNWELL, "tarnwell.png"},
    {IDB_LAMP_DARKGREEN, "lamp_darkgreen.png"},
    {IDB_LAMP_BRIGHTGREEN, "lamp_brightgreen.png"},
    {IDB_LAMP_YELLOW, "lamp_yellow.png"},
    {IDR_MAINFRAME, "qvx.png"},
};

wxImage LoadPng(const char* file)
{
    const EmbeddedFile* embedded = FindEmbeddedFile(file);
    if (!embedded)
        return wxImage();
    // wxImage decodes PNG only once a handler is registered; testing first keeps later calls from
    // adding another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(embedded->data, embedded->size);
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

}  // namespace

wxBitmap LoadResBitmap(int id)
{
    for (const NamedResource& resource : kBitmaps)
        if (resource.id == id) {
            const wxImage image = LoadPng(resource.file);
            return image.IsOk() ? wxBitmap(image) : wxBitmap();
        }
    return wxBitmap();
}

wxBitmap LoadToolbarImage(int index)
{
    // Decoded on the first call and kept, even if loading failed.
    static const wxImage strip = LoadPng("toolbar.png");
    const wxRect cell(index * TOOLBAR_IMAGE_WIDTH, 0, TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_HEIGHT);
    // GetRight is the last column inside the cell: with 17-pixel images, index 2 covers columns 34
    // to 50 and needs a strip at least 51 wide.
    if (!strip.IsOk() || index < 0 || cell.GetRight() >= strip.GetWidth())
        return wxBitmap();
    return wxBitmap(strip.GetSubImage(cell));
}

wxIconBundle LoadAppIcons()
{
    wxIconBundle icons;
    // The same set the desktop's icon theme gets, so the window manager
    // never has to scale one.
    for (const char* file : {"qvx16.png", "qvx.png", "qvx48.png", "qvx64.png", "qvx128.png", "qvx256.png"}) {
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
    if (id != IDR_WAVE_WARNING)
        return {};
    const EmbeddedFile* embedded = FindEmbeddedFile("warning.wav");
    if (!embedded)
        return {};
    return {embedded->data, embedded->size};
}
