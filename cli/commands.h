// The commands of tavro-cli and what they share: kinds, loading and saving, exit codes.
#pragma once

#include "include/brelm31.h"
#include "voice/file_name.h"

#include <string>
#include <vector>

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_MESSAGE = 1;  // a routine showed its message
inline constexpr int EXIT_USAGE = 2;

struct Args {
    std::vector<std::string> words;  // everything after the command name
};

// A usage error: the text and the usage line on standard error; returns EXIT_USAGE.
int UsageError(const std::string& text, const char* usage);

// The kind that --type/--from/--to named, or else the file name's extension.
bool KindFor(const std::string& path, const std::string& option, FileKind* kind);
const char* KindName(FileKind kind);

// Loads `path` as `kind` into the document; false after the routine showed its message.
bool LoadDocument(const std::string& path, FileKind kind);
// Saves the document to `path` as `kind`; false after the routine showed its message.
bool SaveDocument(const std::string& path, FileKind kind);

int RunList(const Args& args);
int RunConvert(const Args& args);
// Editing commands: load IN, work on block N, save OUT.
int RunPack4(const Args& args);
int RunUnpack4(const Args& args);
int RunSilencePack(const Args& args);
int RunReverse(const Args& args);
int RunAmplify(const Args& args);
int RunEcho(const Args& args);
int RunFilter(const Args& args);
int RunFadeIn(const Args& args);
int RunFadeOut(const Args& args);
int RunInsert(const Args& args);
int RunDelete(const Args& args);
