// A few helpers to write JSON by hand: strings escaped, objects in order.
#pragma once

#include <wx/string.h>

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

// "key": value, with a comma before every member but the first.
class JsonObject {
public:
    // The value goes in unescaped, so it must already be JSON: a number, true, null, or a finished
    // array or object.
    JsonObject& Raw(const char* key, const std::string& value)
    {
        m_text += (m_text.size() > 1 ? "," : "") + JsonString(key) + ":" + value;
        return *this;
    }
    JsonObject& String(const char* key, const wxString& value) { return Raw(key, JsonString(value)); }
    JsonObject& Number(const char* key, long long value) { return Raw(key, std::to_string(value)); }
    // The brace goes on a copy, so members can still be added afterwards.
    std::string Text() const { return m_text + "}"; }

private:
    std::string m_text = "{";
};
