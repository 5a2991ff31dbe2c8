// The C library's formatting in its default C locale, whatever locale the
// program runs in: the report's and the command line's numbers and dates.
#pragma once

#include <wx/string.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <locale.h>

// Owns a "C" locale object and formats through it without changing the locale of the process. If
// newlocale fails, both methods fall back to the locale in force.
class CLocale {
public:
    CLocale() : m_locale(newlocale(LC_ALL_MASK, "C", locale_t(0))) {}
    ~CLocale()
    {
        if (m_locale)
            freelocale(m_locale);
    }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

    wxString Time(const wxString& format, const std::tm& time) const
    {
        // strftime returns 0 when the text does not fit, which gives an empty string.
        char text[128];
        const std::size_t length = m_locale ? strftime_l(text, sizeof text, format.utf8_str(), &time, m_locale)
                                            : std::strftime(text, sizeof text, format.utf8_str(), &time);
        return wxString::FromUTF8(text, length);
    }

    // The attribute counts the hidden this pointer as argument 1, so the format is 2.
    wxString Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)))
    {
        char text[512];
        // uselocale switches the calling thread only; the old locale is put back before returning.
        // Text beyond 511 bytes is cut.
        const locale_t previous = m_locale ? uselocale(m_locale) : locale_t(0);
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (previous)
            uselocale(previous);
        return wxString::FromUTF8(text);
    }

private:
    locale_t m_locale;
};
