// The toolkit's SVG picture loader, made ready on a thread of its own while
// the first window is being made. GTK's theme draws check marks and arrows
// from SVG pictures; the first one drawn would otherwise load the loader and
// its library (dynamic linking and the library's own set-up) in the middle
// of the window's first paint.
#pragma once

#include <thread>

class CPictureLoaderWarmUp {
public:
    // Starts loading at once.
    CPictureLoaderWarmUp();
    // Waits for the loading to end.
    ~CPictureLoaderWarmUp();

    CPictureLoaderWarmUp(const CPictureLoaderWarmUp&) = delete;
    CPictureLoaderWarmUp& operator=(const CPictureLoaderWarmUp&) = delete;

private:
    std::thread m_thread;
};
