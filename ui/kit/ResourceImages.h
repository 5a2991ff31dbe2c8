// The pictures and the sounds built into the program, found by the numbers
// of the table it handed the kit (KitResources.h).
#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/iconbndl.h>

#include <cstddef>
#include <span>

// A bitmap resource (lamps, company picture); an empty bitmap if unknown.
wxBitmap LoadResBitmap(int id);

// The same picture with its double-scale version where there is one, so
// that a screen drawing at twice the size shows it sharp.
wxBitmapBundle LoadResBitmapBundle(int id);

// Image n (from 0) of the toolbar strip, a cell of the table's size and
// twice that at double scale; large, the pictures drawn for 24-pixel buttons.
wxBitmapBundle LoadToolbarImage(int index, bool large = false);

// The program's icon in all its sizes, 16 to 256 pixels.
wxIconBundle LoadAppIcons();

// The bytes of a wave resource (a complete .wav file); empty if unknown.
std::span<const unsigned char> LoadResWave(int id);
