// Raw data resources looked up by name and type: the built-in sound and the help pages.
#include "platform/resources.h"
#include "resources/embedded.h"

#include <strings.h>

RawResource FindRawResource(const char* name, const char* type)
{
    if (name && type)
        for (std::size_t i = 0; i < EMBEDDED_FILE_COUNT; ++i) {
            const EmbeddedFile& f = EMBEDDED_FILES[i];
            if (::strcasecmp(name, f.name) == 0 && ::strcasecmp(type, f.type) == 0)
                return {f.bytes, f.size};
        }
    return {nullptr, 0};
}

std::vector<const char*> RawResourceNames(const char* type)
{
    std::vector<const char*> names;
    for (std::size_t i = 0; type && i < EMBEDDED_FILE_COUNT; ++i)
        if (::strcasecmp(type, EMBEDDED_FILES[i].type) == 0)
            names.push_back(EMBEDDED_FILES[i].name);
    return names;
}
