// Raw data resources looked up by name and type: the built-in sound and the help pages.
#include "resources/embedded.h"
#include "platform/resources.h"

#include <strings.h>

RawResource FindRawResource(const char* name, const char* type)
{
    if (name && type)
        for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
            const EmbeddedFile& f = kEmbeddedFiles[i];
            if (::strcasecmp(name, f.name) == 0 && ::strcasecmp(type, f.type) == 0)
                return {f.bytes, f.size};
        }
    return {nullptr, 0};
}

std::vector<const char*> RawResourceNames(const char* type)
{
    std::vector<const char*> names;
    for (std::size_t i = 0; type && i < kEmbeddedFileCount; ++i)
        if (::strcasecmp(type, kEmbeddedFiles[i].type) == 0)
            names.push_back(kEmbeddedFiles[i].name);
    return names;
}
