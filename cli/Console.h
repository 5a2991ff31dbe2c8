// The command line's standard output and error, shared by the threads of a
// bench of ports: every write is whole (a line or a port's block is never
// cut into by another thread's), and on a terminal one progress line stands
// below the messages, cleared before a message and drawn again after it.
#pragma once

#include <wx/string.h>

#include <mutex>
#include <string>

namespace console {

// Standard output: the text as it is, flushed.
void Output(const std::string& text);
// A message on standard error, each of its lines after `prefix` ("COM3: ").
void Error(const wxString& text, const wxString& prefix = wxString());
// The progress line, when standard error is a terminal and it is wanted.
void EnableProgress(bool enabled);
void Progress(const wxString& line);
void ClearProgress();
// Held while a question is asked on the terminal, so that nothing else is
// written between the question and its answer.
std::unique_lock<std::mutex> Hold();

}  // namespace console
