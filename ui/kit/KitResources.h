// What the kit shows that belongs to the program using it: the texts of its
// messages and switches, its dialog templates, pictures and sound. The
// program hands them over once at start, before its first window or command
// line; the kit itself names no program and holds none of its resources.
#pragma once

#include "platform/DialogTemplate.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <span>

// A picture of the program by its number: the file built into the program
// and the same picture at twice the size (or nullptr).
struct KitPicture {
    int id;
    const char* file;
    const char* doubleScale;
};

struct KitResources {
    // The caption of every message box.
    wxString appName;
    // What --version prints after the program's name.
    wxString version;

    // The data exchange's messages; %1 and %2 stand for the numbers.
    wxString parseInt;         // not an integer
    wxString parseUInt;        // not a positive integer
    wxString parseByte;        // not an integer of 0..255
    wxString parseReal;        // not a number
    wxString parseIntRange;    // %1 .. %2
    wxString parseStringSize;  // more than %1 characters

    // The file dialog: filter ("Name (*.ext)|*.ext", in the classic form),
    // the extension added to a name typed without one, the titles and the
    // two questions (%1 the file's name).
    wxString fileFilter;
    wxString fileExtension;
    wxString openTitle;
    wxString saveTitle;
    wxString askToReplace;
    wxString askToCreate;

    // The command line: usage (%1 the program), one line on the program,
    // the switches, the hint after a wrong line (%1), a word too many (%1),
    // a print or PDF switch without its file (%1).
    wxString usage;
    wxString summary;
    wxString help;
    wxString tryHelp;
    wxString extraWord;
    wxString noFile;

    // A text of the program's string table by its number.
    std::function<wxString(int id)> text;
    // The dialog template of a number, or nullptr.
    std::function<const DialogTemplate*(int id)> dialogTemplate;
    // The bytes of a file built into the program, by name; empty if none.
    std::function<std::span<const unsigned char>(const char* name)> file;

    // The pictures by number, the wave sounds by number, the program's icon
    // in its sizes (file names), the toolbar strips with their cell sizes.
    std::span<const KitPicture> pictures;
    std::span<const KitPicture> waves;
    std::span<const char* const> iconFiles;
    const char* toolbar = nullptr;
    const char* toolbar2x = nullptr;
    const char* toolbarLarge = nullptr;
    const char* toolbarLarge2x = nullptr;
    wxSize toolbarCell{16, 16};
    wxSize toolbarLargeCell{24, 24};
    // The sound a page plays with its range warnings.
    int warningWave = 0;
};

// Hands the kit the program's resources; the kit keeps a copy.
void SetKitResources(KitResources resources);

// What the program handed over (all empty before it did).
const KitResources& Kit();

// The program's dialog template of that number, or nullptr.
const DialogTemplate* FindKitTemplate(int id);

// A text with %1 and %2 replaced, as the framework's messages are formatted.
wxString FormatKitText(const wxString& pattern, const wxString& arg1, const wxString& arg2 = wxString());
