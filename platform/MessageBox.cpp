#include "platform/MessageBox.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {
std::mutex g_handlerMutex;
MessageBoxHandler g_handler;
thread_local MessageBoxHandler t_handler;

int DefaultAnswer(unsigned type)
{
    // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124: the low nibble gives 4, the default bit
    // is set, and the answer is IDNO.
    const unsigned buttons = type & 0xF;
    const bool second = (type & MB_DEFBUTTON2) != 0;
    switch (buttons) {
    case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
    case MB_YESNO: return second ? IDNO : IDYES;
    case MB_YESNOCANCEL: return second ? IDNO : IDYES;
    default: return IDOK;
    }
}
}  // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    if (t_handler)
        return t_handler(text, caption, type);
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_handler;
    }
    if (handler)
        return handler(text, caption, type);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DefaultAnswer(type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return std::exchange(g_handler, std::move(handler));
}

MessageBoxHandler SetThreadMessageBoxHandler(MessageBoxHandler handler)
{
    return std::exchange(t_handler, std::move(handler));
}

std::string SystemErrorText(int err)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}
