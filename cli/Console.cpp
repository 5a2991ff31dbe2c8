/*
 * Writes standard output and error under one lock, with a single progress line kept below the
 * messages. Output and Error erase a drawn line, write, then redraw it from the stored text. Clear
 * and Draw take no lock themselves, so their callers must already hold g_lock.
 */
#include "cli/Console.h"

#include <wx/tokenzr.h>

#include <cstdio>
#include <unistd.h>

namespace console {

namespace {

std::mutex g_lock;
bool g_progressWanted = false;
bool g_progressShown = false;
wxString g_progressLine;

void Clear()
{
    if (!g_progressShown)
        return;
    std::fputs("\r\033[K", stderr);
    g_progressShown = false;
}

void Draw()
{
    if (!g_progressWanted || g_progressLine.empty())
        return;
    // Erasing after the text removes the tail of a longer earlier line.
    std::fprintf(stderr, "\r%s\033[K", g_progressLine.utf8_str().data());
    std::fflush(stderr);
    g_progressShown = true;
}

// Separate from g_lock, which is not recursive, so a thread holding this one can still call Output
// or Error.
std::mutex g_questionLock;

}  // namespace

void Output(const std::string& text)
{
    const std::lock_guard lock(g_lock);
    // On a terminal the output and the progress line share the screen.
    const bool redraw = g_progressShown;
    Clear();
    // The erase must reach the terminal before text sent through the other stream.
    std::fflush(stderr);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    if (redraw)
        Draw();
}

void Error(const wxString& text, const wxString& prefix)
{
    std::string block;
    // Blank lines count as tokens: "a\n\nb" with prefix "COM3: " gives "COM3: a", "COM3:" and
    // "COM3: b".
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        // A blank line of a message keeps the port, without a trailing blank.
        wxString shown = prefix + line;
        shown.Trim(true);
        block += shown.utf8_string() + "\n";
    }
    const std::lock_guard lock(g_lock);
    const bool redraw = g_progressShown;
    Clear();
    std::fputs(block.c_str(), stderr);
    std::fflush(stderr);
    if (redraw)
        Draw();
}

void EnableProgress(bool enabled)
{
    const std::lock_guard lock(g_lock);
    g_progressWanted = enabled && isatty(STDERR_FILENO);
}

void Progress(const wxString& line)
{
    const std::lock_guard lock(g_lock);
    g_progressLine = line;
    Draw();
}

void ClearProgress()
{
    const std::lock_guard lock(g_lock);
    g_progressLine.clear();
    Clear();
    std::fflush(stderr);
}

std::unique_lock<std::mutex> Hold()
{
    return std::unique_lock(g_questionLock);
}

}  // namespace console
