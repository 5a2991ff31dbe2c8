// Opening a document with the desktop's handler (xdg-open) or with a named
// program, always with an argument vector and never through a shell, so no
// character of a file name or parameter can change what runs.
#pragma once

#include <functional>

#include <wx/arrstr.h>
#include <wx/string.h>

// The argument vector for performing action on file: "open" (or nothing)
// asks xdg-open; any other action names the program to run. Parameters are
// split like a command line (quotes group words, nothing is expanded) and
// go before the file.
wxArrayString ShellCommandLine(const wxString& action, const wxString& file, const wxString& parameters);

// Starts the command in directory (empty: the current one) and returns at
// once; done(true) is called when it ended with status 0, done(false) when
// it could not be started or failed.
void ShellOpenAsync(const wxArrayString& argv, const wxString& directory, std::function<void(bool ok)> done);
