// A file named outside the file dialog (the command line): its kind by extension, and the
// document's directory, name and kind set from it.
#pragma once

#include <string>

enum class FileKind { Voc, Wav, Snd };

// "voc", "wav" or "snd", in any case; false for anything else.
bool ParseKind(const std::string& text, FileKind* kind);
// The kind the last extension of the path's file name names; false when it names none.
bool KindFromExtension(const std::string& path, FileKind* kind);
// szFilePath (up to and with the last '/', else empty), szFileName, bVocFile and bWavFile.
void NameDocumentFile(const std::string& path, FileKind kind);
