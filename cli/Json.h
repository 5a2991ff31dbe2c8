// A few helpers to write JSON by hand: strings escaped, objects in order,
// numbers in the C locale's form whatever the program's locale, and NaN or
// infinity (which JSON cannot hold) as null.
#pragma once

#include <wx/string.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

inline std::string JsonString(const wxString& text)
{
    std::string out = "\"";
    // Unsigned bytes keep the parts of UTF-8 characters, 0x80 and up, from testing below 0x20;
    // they pass through whole.
    for (const unsigned char c : std::string(text.utf8_str())) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// The shortest text that reads back as the same value; null when it is not
// a finite number.
inline std::string JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// A float as the shortest text that reads back as the same float.
inline std::string JsonFloat(float value)
{
    if (!std::isfinite(value))
        return "null";
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// What a non-finite number was, for the status beside its null.
inline const char* NonFiniteWord(double value)
{
    return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
}

// "key": value, with a comma before every member but the first.
class JsonObject {
public:
    JsonObject& Raw(const char* key, const std::string& value)
    {
        m_text += (m_text.size() > 1 ? "," : "") + JsonString(key) + ":" + value;
        return *this;
    }
    JsonObject& String(const char* key, const wxString& value) { return Raw(key, JsonString(value)); }
    JsonObject& Number(const char* key, long long value) { return Raw(key, std::to_string(value)); }
    JsonObject& Bool(const char* key, bool value) { return Raw(key, value ? "true" : "false"); }
    JsonObject& Null(const char* key) { return Raw(key, "null"); }
    // A number; a non-finite one as null with "KEY_status" naming it.
    JsonObject& Real(const char* key, double value)
    {
        Raw(key, JsonNumber(value));
        if (!std::isfinite(value))
            String((std::string(key) + "_status").c_str(), NonFiniteWord(value));
        return *this;
    }
    JsonObject& Float(const char* key, float value)
    {
        Raw(key, JsonFloat(value));
        if (!std::isfinite(value))
            String((std::string(key) + "_status").c_str(), NonFiniteWord(value));
        return *this;
    }
    std::string Text() const { return m_text + "}"; }

private:
    std::string m_text = "{";
};
