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
    const char* doubleScale;  // the same picture at twice the size, or nullptr
};

constexpr NamedResource kBitmaps[] = {
    {IDB_LAMP_RED, "lamp_red.png", "lamp_red@2x.png"},
    {IDB_TARNWELL, "tarnwell.png", "tarnwell@2x.png"},
    {IDB_LAMP_DARKGREEN, "lamp_darkgreen.png", "lamp_darkgreen@2x.png"},
    {IDB_LAMP_BRIGHTGREEN, "lamp_brightgreen.png", "lamp_brightgreen@2x.png"},
    {IDB_LAMP_YELLOW, "lamp_yellow.png", "lamp_yellow@2x.png"},
    {IDR_MAINFRAME, "qvx.png", "qvx64.png"},
};

wxImage LoadPng(const char* file)
{
    const EmbeddedFile* embedded = FindEmbeddedFile(file);
    if (!embedded)
        return wxImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(embedded->data, embedded->size);
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}

const NamedResource* FindBitmap(int id)
{
    for (const NamedResource& resource : kBitmaps)
        if (resource.id == id)
            return &resource;
    return nullptr;
}

// The cell of a strip of equal pictures side by side, or an empty image.
wxImage StripCell(const wxImage& strip, int index, int width, int height)
{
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
    const NamedResource* resource = FindBitmap(id);
    const wxImage image = resource ? LoadPng(resource->file) : wxImage();
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxBitmapBundle LoadResBitmapBundle(int id)
{
    const NamedResource* resource = FindBitmap(id);
    if (!resource)
        return wxBitmapBundle();
    return BundleOf(LoadPng(resource->file), resource->doubleScale ? LoadPng(resource->doubleScale) : wxImage());
}

wxBitmapBundle LoadToolbarImage(int index, bool large)
{
    static const wxImage strip = LoadPng("toolbar.png");
    static const wxImage strip2x = LoadPng("toolbar@2x.png");
    if (large) {
        static const wxImage strip24 = LoadPng("toolbar24.png");
        static const wxImage strip24x2 = LoadPng("toolbar24@2x.png");
        return BundleOf(StripCell(strip24, index, TOOLBAR_LARGE_IMAGE_WIDTH, TOOLBAR_LARGE_IMAGE_HEIGHT),
                        StripCell(strip24x2, index, 2 * TOOLBAR_LARGE_IMAGE_WIDTH, 2 * TOOLBAR_LARGE_IMAGE_HEIGHT));
    }
    return BundleOf(StripCell(strip, index, TOOLBAR_IMAGE_WIDTH, TOOLBAR_IMAGE_HEIGHT),
                    StripCell(strip2x, index, 2 * TOOLBAR_IMAGE_WIDTH, 2 * TOOLBAR_IMAGE_HEIGHT));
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
