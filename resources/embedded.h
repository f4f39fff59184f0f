// Files compiled into the program as byte arrays (the built-in sound, the help pages).
#pragma once

#include <cstddef>

struct EmbeddedFile {
    const char* name;
    const char* type;
    const unsigned char* bytes;
    std::size_t size;
};
extern const EmbeddedFile EMBEDDED_FILES[];
extern const std::size_t EMBEDDED_FILE_COUNT;
