// Files built into the program (pictures, the warning sound): found by name.
#pragma once
#include <cstddef>
#include <string_view>
struct EmbeddedFile {
    const char* name;            // file name without folder, e.g. "toolbar.png"
    const unsigned char* data;
    std::size_t size;
};
// The embedded file of that name, or nullptr.
const EmbeddedFile* FindEmbeddedFile(std::string_view name);
