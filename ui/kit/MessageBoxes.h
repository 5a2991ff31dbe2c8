// The program's message boxes: every box carries the application name as
// its caption and goes through the one message-box function of platform/,
// which tests replace. InstallMessageDialogs makes that function show real
// dialogs.
#pragma once

#include "platform/MessageBox.h"

#include <wx/string.h>

// Shows a box with the application name as caption; returns the answer.
// A number names a text of the program's string table.
int AfxMessageBox(const wxString& text, unsigned type = MB_OK);
int AfxMessageBox(int stringId, unsigned type = MB_OK);

// Turns the box function into modal dialogs on the active window.
void InstallMessageDialogs();

// The text as a GTK label shows it: each Windows line end ("\r\r\n",
// "\r\n" or a lone "\r") becomes one "\n".
wxString ToNativeLineEnds(const wxString& text);

// How many modal dialogs are open now: message boxes, the program's dialogs
// and the framework's (file, print), counted as they open and close.
int OpenModalDialogs();
