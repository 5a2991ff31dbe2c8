// The pictures and the sound built into the program, found by their
// resource identifiers.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

#include <cstddef>
#include <span>

// A bitmap resource (lamps, company picture); an empty bitmap if unknown.
wxBitmap LoadResBitmap(int id);

// Image n (from 0) of the toolbar strip, 17 x 16 pixels.
wxBitmap LoadToolbarImage(int index);

// The program's icon in all its sizes.
wxIconBundle LoadAppIcons();

// The bytes of a wave resource (a complete .wav file); empty if unknown.
std::span<const unsigned char> LoadResWave(int id);
