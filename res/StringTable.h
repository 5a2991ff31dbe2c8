// The program's string table: every text the program shows, found by its
// numeric identifier (res/Resource.h).
#pragma once

#include <wx/string.h>

// The text of a string, or nullptr when the table has none of that number.
const char* FindResString(int id);

// The text of a string as a wxString (UTF-8); empty when there is none.
wxString ResString(int id);

// Splits a command prompt ("status bar text\ntooltip") into its two parts.
wxString PromptStatusText(int commandId);
wxString PromptTooltip(int commandId);

// A string with %1, %2 ... replaced by the arguments, as the framework's
// messages are formatted.
wxString FormatResString(int id, const wxString& arg1, const wxString& arg2 = wxString());
