#include "ui/kit/PictureLoaderWarmUp.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <cstring>

namespace {

void ReadOneSvg()
{
    // A picture made as GTK makes its symbolic ones (a style sheet that
    // recolours, round the theme's picture included as data), read as GTK
    // reads them (from a stream whose type is guessed): the loader module,
    // its library and the type guess's tables are all set up here.
    // gdk-pixbuf loads its modules under a lock of its own and the SVG
    // module is safe for threads: the main thread meeting the same loader
    // meanwhile waits at most for the module's load.
    static const char kPicture[] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xi=\"http://www.w3.org/2001/XInclude\" width=\"16\" height=\"16\">\n"
        "<style type=\"text/css\">rect,circle,path { fill: #2e3436 !important; }\n"
        ".warning { fill: #f57900 !important; }</style>\n"
        "<xi:include href=\"data:text/xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRo"
        "PSIxNiIgaGVpZ2h0PSIxNiI+PHBhdGggY2xhc3M9Indhcm5pbmciIHN0eWxlPSJmaWxsOiMwMDAiIGQ9Ik0yIDhsNCA0IDgtOHoi"
        "Lz48L3N2Zz4=\"/>\n"
        "</svg>";
    GInputStream* stream = g_memory_input_stream_new_from_data(kPicture, std::strlen(kPicture), nullptr);
    if (GdkPixbuf* picture = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr))
        g_object_unref(picture);
    g_object_unref(stream);
}

}  // namespace

CPictureLoaderWarmUp::CPictureLoaderWarmUp() : m_thread(ReadOneSvg) {}

CPictureLoaderWarmUp::~CPictureLoaderWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
