// Loading and saving for tavro-cli: file names and kinds into the document state, then the routines.
#include "cli/commands.h"

#include "voice/image.h"
#include "voice/load.h"
#include "voice/save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
void SetFileName(const std::string& path)
{
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::snprintf(szFilePath, FILE_NAME_MAX, "%s", dir.c_str());
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", name.c_str());
}

void SetKind(FileKind kind)
{
    bVocFile = kind == FileKind::Voc;
    bWavFile = kind == FileKind::Wav;
}
}  // namespace

int UsageError(const std::string& text, const char* usage)
{
    std::fprintf(stderr, "tavro-cli: %s\nusage: %s\n", text.c_str(), usage);
    return EXIT_USAGE;
}

bool ParseKind(const std::string& text, FileKind* kind)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "voc")
        *kind = FileKind::Voc;
    else if (lower == "wav")
        *kind = FileKind::Wav;
    else if (lower == "snd")
        *kind = FileKind::Snd;
    else
        return false;
    return true;
}

bool KindFor(const std::string& path, const std::string& option, FileKind* kind)
{
    if (!option.empty())
        return ParseKind(option, kind);
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return ParseKind(path.substr(dot + 1), kind);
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
    SetFileName(path);
    SetKind(kind);
    if (!ReadVoiceData())
        return false;
    SetDataPointer(0);
    if (!SetPointers())
        return false;
    bDataFileLoaded = 1;
    bDataSaved = 1;
    std::snprintf(szLastFile, FILE_NAME_MAX, "%s", szFileName);
    return true;
}

bool SaveDocument(const std::string& path, FileKind kind)
{
    SetFileName(path);
    SetKind(kind);
    SetDataPointer(0);
    return WriteVoiceData() != 0;
}
