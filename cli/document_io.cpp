// Loading and saving for tavro-cli: file names and kinds into the document state, then the routines.
#include "cli/commands.h"

#include "voice/image.h"
#include "voice/load.h"
#include "voice/save.h"

#include <cstdio>

// Hands back the usage exit status, so a caller can report and leave in one return statement.
int UsageError(const std::string& text, const char* usage)
{
    std::fprintf(stderr, "tavro-cli: %s\nusage: %s\n", text.c_str(), usage);
    return EXIT_USAGE;
}

bool KindFor(const std::string& path, const std::string& option, FileKind* kind)
{
    // An empty option counts as not given, and only then does the extension decide.
    return option.empty() ? KindFromExtension(path, kind) : ParseKind(option, kind);
}

const char* KindName(FileKind kind)
{
    switch (kind) {
    case FileKind::Voc: return "voc";
    case FileKind::Wav: return "wav";
    default: return "snd";
    }
}

bool LoadDocument(const std::string& path, FileKind kind)
{
    NameDocumentFile(path, kind);
    return LoadVoiceFile() != 0;
}

bool SaveDocument(const std::string& path, FileKind kind)
{
    // The load and write routines take no path, so the output's name and kind must replace the
    // input's before writing.
    NameDocumentFile(path, kind);
    SetDataPointer(0);
    return WriteVoiceData() != 0;
}
