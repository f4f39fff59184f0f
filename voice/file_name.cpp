// File kinds by extension and the document's file name from a path.
#include "voice/file_name.h"

#include "include/brelm31.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

// Tells a file's kind from its extension, ignoring case, and splits a path at the last '/' into
// the document's directory and name. NameDocumentFile takes the kind from its caller and does not
// compare it with the extension.
bool ParseKind(const std::string& text, FileKind* kind)
{
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative char values.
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

bool KindFromExtension(const std::string& path, FileKind* kind)
{
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "a.voc/take" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return ParseKind(path.substr(dot + 1), kind);
}

void NameDocumentFile(const std::string& path, FileKind kind)
{
    auto slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::snprintf(szFilePath, FILE_NAME_MAX, "%s", dir.c_str());
    std::snprintf(szFileName, FILE_NAME_MAX, "%s", name.c_str());
    // For Snd both flags end up 0.
    bVocFile = kind == FileKind::Voc;
    bWavFile = kind == FileKind::Wav;
}
